#pragma once

// What the encryption and decryption workers share: their identity in the
// running-threads and wait windows, the status line published on the GUI
// thread, and the silent wipe.

#include "engine/container/container_io.h"
#include "engine/status_output.h"
#include "platform/window_messages.h"
#include "platform/worker_thread.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace engine {

class FileWorker : public platform::WorkerThread {
public:
    // The worker's result code (read on the GUI thread after the body).
    int result() const { return result_; }
    // The output path (set by the body).
    QString output_name() const { return output_name_; }
    // The text that lists this worker in the running-threads window.
    QString thread_list_entry() const { return list_tag_ + path_; }
    // Called on the GUI thread when the worker ends, before its done
    // message, with the paths it may have made or removed (its input and
    // its output).
    // Status lines are queued to the window thread and the worker goes on;
    // with waits on, each line has been shown before the worker takes its
    // next step (a point where the caller can look at the files).
    void set_waits_for_status(bool waits) { waits_for_status_ = waits; }

    void set_on_files_changed(std::function<void(const QStringList &)> handler)
    {
        on_files_changed_ = std::move(handler);
    }

protected:
    // operation: "Encrypting. File: " or "Decrypting. File: "; list_tag:
    // "[E]" or "[D]"; wipe_start: the wipe's first status line.
    FileWorker(const QString &file_name, const QString &input, const QString &output_name,
               platform::WindowHandle main_wnd, platform::WindowHandle wait_wnd,
               platform::WindowHandle threads_wnd, int wipe_passes, bool report,
               StatusSink into_m3, QString operation, QString list_tag, QString wipe_start);

    // Publishes text as the status line: on the GUI thread, into the status
    // memo (text + "#") and to the wait window ("2[" + text + "]", the
    // operation line and, for a known size, the size line).
    void set_status(const QString &text);
    // The silent wipe with this worker's passes: 0 wiped, -1 not wiped.
    // Raises engine::WipeError where the wipe cannot open, flush or close.
    int wipe_file(const QString &path);
    // wipe_file when path still leads to the file read, as it was read
    // (same device and inode, size and modification time); otherwise the
    // file is left alone, with a status line, and the result is -1.
    int wipe_unchanged(const QString &path, const container::FileState &state);
    // Sends "1" + the entry to the running-threads window when reporting.
    void list_thread();
    // The end handler's common part: done_msg to the main window,
    // WM_CLOSE_WAIT to the wait window, the result line, and "2" + the entry
    // to the running-threads window when reporting.
    void finish(unsigned done_msg, const QString &result_line);
    void post_failed(unsigned msg);

    QString path_;         // the file as named by the creator
    QString name_;         // its file-name part
    QString input_;
    QString input_name_;
    QString output_name_;
    platform::WindowHandle main_wnd_;
    platform::WindowHandle wait_wnd_;
    platform::WindowHandle threads_wnd_;
    int wipe_passes_;
    bool report_;
    int result_ = 0;
    qint64 size_ = 0;

private:
    void send_text(platform::WindowHandle target, const QString &text);

    StatusSink into_m3_;
    std::function<void(const QStringList &)> on_files_changed_;
    QString operation_;
    QString list_tag_;
    QString wipe_start_;
    QString status_;
    bool waits_for_status_ = false;
};

}  // namespace engine
