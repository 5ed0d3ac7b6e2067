#pragma once

// What the encryption and decryption workers share: their identity in the
// running-threads and wait windows, the status lines, the silent wipe and
// the signals that carry their reports.
//
// A worker knows no window. Its reports go out as signals; the creator
// connects them to the windows that hear them before it calls announce().
// Signals emitted by the body come from the worker thread (a connection to
// a window is queued); the end signals come from the GUI thread, after the
// body has returned and after every signal the body emitted has been
// delivered through the GUI thread's queue. So status lines come before
// the done signal, and the end after every line.

#include "engine/container/container_io.h"
#include "engine/password_bytes.h"
#include "platform/worker_thread.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace engine {

class WipeFileOps;

// text, followed by ": " + cause when there is one.
inline QString with_cause(const QString &text, const QString &cause)
{
    return cause.isEmpty() ? text : text + QStringLiteral(": ") + cause;
}

// The system's words at the end of a write error ("write: No space left on
// device" gives "No space left on device").
inline QString system_cause(const char *what)
{
    const QString text = QString::fromLocal8Bit(what);
    const qsizetype cut = text.lastIndexOf(QStringLiteral(": "));
    return cut < 0 ? text : text.mid(cut + 2);
}

class FileWorker : public platform::WorkerThread {
    Q_OBJECT
public:
    // The output path (set by the body).
    QString output_name() const { return output_name_; }
    // The text that lists this worker in the running-threads window.
    QString thread_list_entry() const { return list_tag_ + path_; }
    // Called on the GUI thread when the worker ends, before its done
    // signal, with the paths it may have made or removed (its input and
    // its output).
    void set_on_files_changed(std::function<void(const QStringList &)> handler)
    {
        on_files_changed_ = std::move(handler);
    }
    // The file operations of this worker's wipes (not owned; none: the real
    // ones). Set before the worker starts.
    void set_wipe_ops(WipeFileOps *ops) { wipe_ops_ = ops; }
    // The file operations of its output (not owned; none: the real ones).
    // Set before the worker starts.
    void set_output_ops(platform::OutputFileOps *ops) { output_ops_ = ops; }
    // Where this worker adds the times of its container pass and of its
    // output's flush (not owned; none: not timed), for benchmarks. Set
    // before the worker starts; read once it has ended.
    void set_pass_times(container::PassTimes *times) { pass_times_ = times; }

    // Call once the signals are connected. false when no thread could be
    // made: the thread-failed signal has been emitted, the worker never runs
    // and the creator deletes it. Otherwise lists the worker in the
    // running-threads window (when reporting) and returns true.
    bool announce();

signals:
    // A status line for the status memo: the status followed by "#".
    void status_line(const QString &line);
    // A text command for the wait window: "2[" status "]", "1" the
    // operation line and, for a known size, "3 Size: " the size.
    void wait_text(const QString &command);
    // The wait window's WM_CLOSE_WAIT.
    void close_wait();
    // A text command for the running-threads window ("1" or "2" followed by
    // the entry); only when reporting.
    void threads_text(const QString &command);
    // The result line for the main window (its WM_COPYDATA).
    void result_text(const QString &line);

protected:
    // operation: "Encrypting. File: " or "Decrypting. File: "; list_tag:
    // "[E]" or "[D]"; wipe_start: the wipe's first status line.
    FileWorker(const QString &file_name, const QString &input, const QString &output_name,
               const PasswordBytes &password, int wipe_passes, bool report, QString operation,
               QString list_tag, QString wipe_start);

    // The thread-failed and done signals of the kind of worker.
    virtual void report_thread_failed() = 0;
    virtual void report_done() = 0;

    // Publishes text as the status line: status_line (text + "#"), then the
    // wait window's lines.
    void set_status(const QString &text);
    // The silent wipe with this worker's passes: 0 wiped, -1 not wiped.
    // Raises engine::WipeError where the wipe cannot open, flush or close.
    int wipe_file(const QString &path);
    // wipe_file when path still leads to the file read, as it was read
    // (same device and inode, size and modification time); otherwise the
    // file is left alone, with a status line, and the result is -1.
    int wipe_unchanged(const QString &path, const container::FileState &state);
    // The end handler's common part: the done signal, close_wait, the
    // result line, and "2" + the entry to the running-threads window when
    // reporting.
    void finish(const QString &result_line);

    QString path_;         // the file as named by the creator
    QString name_;         // its file-name part
    QString input_;
    QString input_name_;
    QString output_name_;
    PasswordBytes password_;
    int wipe_passes_;
    WipeFileOps *wipe_ops_ = nullptr;
    platform::OutputFileOps *output_ops_ = nullptr;
    container::PassTimes *pass_times_ = nullptr;
    bool report_;
    int result_ = 0;  // the body's result code; its line goes out in result_text
    // Why the output could not be written, in the system's words (a full
    // disk, a name too long for its folder); the result line names it.
    QString cause_;
    qint64 size_ = 0;

private:
    std::function<void(const QStringList &)> on_files_changed_;
    QString operation_;
    QString list_tag_;
    QString wipe_start_;
};

}  // namespace engine
