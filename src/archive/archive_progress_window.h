#pragma once

// The archive jobs' progress as the program shows it: the progress window
// (heading, file lines, bar; its Stop button stays off), the main window's
// status lines and "Working..." messages for each compressed file, sent to
// the main window's handle with a sender handle (the compressor frame's).
// A job on a worker thread reaches the window and the main window through
// queued calls and posted messages.

#include "archive/archive_job.h"
#include "platform/window_messages.h"

class Tmessage_frm;

namespace settings {
struct RunWindows;
}

namespace archive {

class ProgressWindow : public ArchiveProgress {
public:
    // The progress window is read from windows (not owned, may be null: no
    // progress window) at each call.
    explicit ProgressWindow(const settings::RunWindows *windows = nullptr, platform::WindowHandle sender = 0)
        : windows_(windows), sender_(sender)
    {
    }

    // Where the status lines and messages go (0, the default: nowhere).
    void set_receiver(platform::WindowHandle receiver) { receiver_ = receiver; }

    void begin(const QString &heading, int count) override;
    void line(const QString &text, bool step) override;
    void set_visible(bool on) override;
    void end() override;
    // "S#Compressing " / "S#Decompressing " + source, then WM_COMPRESSING or
    // WM_DECOMPRESSING.
    void file_started(Direction way, const QString &source) override;
    // WM_COMPRESS_DONE, then "S#Compressed Ok.  " / "S#Decompressed Ok.  " + source.
    void file_done(Direction way, const QString &source) override;
    // WM_COMPRESS_FAILED or WM_DECOMPRESS_FAILED.
    void file_failed(Direction way) override;

private:
    void send(unsigned msg) const;
    void send_line(const QString &text) const;
    Tmessage_frm *window() const;

    const settings::RunWindows *windows_;
    platform::WindowHandle sender_;
    platform::WindowHandle receiver_ = 0;
};

}  // namespace archive
