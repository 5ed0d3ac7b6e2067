#pragma once

// The compressor frame: a small labelled frame that the main window carries
// once. Its window handle is the sender of the compressed-file operations'
// status lines; while it exists the archive routines show their progress in
// the run's progress window (of windows, which must outlive the frame).

#include "archive/archive_progress_window.h"
#include "platform/window_messages.h"

#include <QFrame>

class QLabel;

class Tcompressor_frame : public QFrame {
    Q_OBJECT
public:
    explicit Tcompressor_frame(const settings::RunWindows &windows, QWidget *parent = nullptr);
    ~Tcompressor_frame() override;

    // See archive::compress_file and archive::decompress_file.
    int compress_file(const QString &Source, const QString &Destination);
    int decompress_file(const QString &Source, const QString &Destination);

    platform::WindowHandle handle() const { return handle_; }
    QLabel *Label1 = nullptr;

private:
    platform::WindowHandle handle_ = 0;
    archive::ProgressWindow progress_;
};
