#include "archive/archive_progress_window.h"

#include "settings/main_window_link.h"
#include "settings/message_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace archive {

namespace {

void send(unsigned msg) { platform::send_message(settings::main_window_link().handle, msg, 0, 0); }

}  // namespace

void ProgressWindow::begin(const QString &heading, int count)
{
    if (!message_frm)
        return;
    message_frm->lbl_heading->setText(heading);
    message_frm->m1->clear();
    message_frm->show();
    message_frm->pb1->setRange(0, count);
    message_frm->pb1->setValue(0);
    message_frm->start(false);
}

void ProgressWindow::line(const QString &text, bool step)
{
    if (!message_frm)
        return;
    message_frm->m1->appendPlainText(text);
    if (step)
        message_frm->pb1->setValue(message_frm->pb1->value() + 1);
    message_frm->m1->repaint();
}

void ProgressWindow::set_visible(bool on)
{
    if (message_frm)
        message_frm->setVisible(on);
}

void ProgressWindow::end()
{
    if (message_frm) {
        message_frm->stop();
        message_frm->hide();
    }
}

void ProgressWindow::send_line(const QString &text) const
{
    platform::send_copydata(settings::main_window_link().handle, sender_, text.toUtf8());
}

void ProgressWindow::file_started(Direction way, const QString &source)
{
    const bool packing = way == Direction::Compress;
    send_line((packing ? QStringLiteral("S#Compressing ") : QStringLiteral("S#Decompressing ")) + source);
    platform::process_messages();  // the main window paints its status line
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
    send(way == Direction::Compress ? platform::WM_COMPRESS_FAILED : platform::WM_DECOMPRESS_FAILED);
}

void ProgressWindow::waiting() { platform::process_messages(); }

}  // namespace archive
