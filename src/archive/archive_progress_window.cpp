/*
 * Turns a job's progress calls into updates of two separate windows. The calls about the whole run
 * act on the progress form inside queued GUI calls and do nothing when there is no form. The calls
 * about a single file leave the form alone and send a message, mostly paired with a status line,
 * to receiver_.
 */
#include "archive/archive_progress_window.h"

#include "dialogs/message_form.h"
#include "dialogs/run_windows.h"


namespace archive {

Tmessage_frm *ProgressWindow::window() const
{
    return windows_ ? windows_->progress.data() : nullptr;
}

// The window is touched on the GUI thread only: a job on a worker thread
// queues its calls there, in order.
void ProgressWindow::begin(const QString &heading, int count)
{
    // The queued call holds this, so the ProgressWindow must outlive it; heading and count are
    // copies. The form is looked up when the call runs, not when it is queued.
    platform::run_on_gui_queued([this, heading, count] {
        Tmessage_frm *w = window();
        if (!w)
            return;
        w->set_texts(heading, QString());
        w->show();
        w->set_range(count);
        w->set_position(0);
        w->start(false);
    });
}

void ProgressWindow::line(const QString &text, bool step)
{
    platform::run_on_gui_queued([this, text, step] {
        Tmessage_frm *w = window();
        if (!w)
            return;
        if (step)
            w->step();
        w->add_line(text, true);
    });
}

void ProgressWindow::set_visible(bool on)
{
    platform::run_on_gui_queued([this, on] {
        if (Tmessage_frm *w = window())
            w->setVisible(on);
    });
}

void ProgressWindow::end()
{
    // The form is only stopped and hidden, so a later begin can show it again with new texts and
    // the bar back at 0.
    platform::run_on_gui_queued([this] {
        if (Tmessage_frm *w = window()) {
            w->stop();
            w->hide();
        }
    });
}

// From a worker thread the messages and lines are queued behind the
// window's calls, and the job does not wait for them.
void ProgressWindow::send(unsigned msg) const
{
    if (platform::is_gui_thread())
        platform::send_message(receiver_, msg, 0, 0);
    else
        platform::post_message(receiver_, msg, 0, 0);
}

void ProgressWindow::send_line(const QString &text) const
{
    // Captures copies of both handles and the UTF-8 bytes instead of this, so the line does not
    // depend on this object's lifetime.
    platform::run_on_gui_queued(
        [receiver = receiver_, sender = sender_, bytes = text.toUtf8()] { platform::send_copydata(receiver, sender, bytes); });
}

void ProgressWindow::file_started(Direction way, const QString &source)
{
    const bool packing = way == Direction::Compress;
    send_line((packing ? QStringLiteral("S#Compressing ") : QStringLiteral("S#Decompressing ")) + source);
    send(packing ? platform::WM_COMPRESSING : platform::WM_DECOMPRESSING);
}

void ProgressWindow::file_done(Direction way, const QString &source)
{
    send(platform::WM_COMPRESS_DONE);
    send_line((way == Direction::Compress ? QStringLiteral("S#Compressed Ok.  ") : QStringLiteral("S#Decompressed Ok.  "))
              + source);
}

void ProgressWindow::file_failed(Direction way)
{
    // No status line goes with it: the file's name and the reason travel in the job's boxes.
    send(way == Direction::Compress ? platform::WM_COMPRESS_FAILED : platform::WM_DECOMPRESS_FAILED);
}

}  // namespace archive
