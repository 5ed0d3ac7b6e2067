#pragma once

// The compressor frame: a small labelled frame that the main window carries
// once. Its window handle is the sender of the compressed-file jobs' status
// lines; the archive jobs the main window runs show their progress through
// it (progress()).

#include "archive/archive_progress_window.h"
#include "platform/window_messages.h"

#include <QFrame>

#include <memory>

namespace platform {
class OutputFileOps;
class Prompter;
}

class QLabel;

class Tcompressor_frame : public QFrame {
    Q_OBJECT
public:
    // windows hold the run's progress window (and must outlive the frame).
    Tcompressor_frame(const settings::RunWindows &windows, platform::Prompter &prompter, QWidget *parent = nullptr);

    // archive::compress_file and archive::decompress_file with their boxes
    // shown: the job's CF_ or DF_ code.
    int compress_file(const QString &Source, const QString &Destination);
    int decompress_file(const QString &Source, const QString &Destination);

    // The progress window and status lines, sent with this frame's handle.
    archive::ArchiveProgress &progress() { return *progress_; }
    // The main window's handle, where the status lines and messages go.
    void set_main_window(platform::WindowHandle main) { progress_->set_receiver(main); }
    // The file operations of the jobs' outputs (not owned; by default the
    // real ones).
    void set_outputs(platform::OutputFileOps *outputs) { outputs_ = outputs; }

    platform::WindowHandle handle() const { return handle_; }

private:
    platform::Prompter &prompter_;
    QLabel *Label1 = nullptr;
    platform::WindowHandle handle_ = 0;
    std::unique_ptr<archive::ProgressWindow> progress_;
    platform::OutputFileOps *outputs_ = nullptr;
};
