#include "archive/archive_progress_window.h"

#include "settings/message_form.h"
#include "settings/run_windows.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace archive {

void ProgressWindow::begin(const QString &heading, int count)
{
    Tmessage_frm *w = windows_.progress;
    if (!w)
        return;
    w->lbl_heading->setText(heading);
    w->m1->clear();
    w->show();
    w->pb1->setRange(0, count);
    w->pb1->setValue(0);
    w->start(false);
}

void ProgressWindow::line(const QString &text, bool step)
{
    Tmessage_frm *w = windows_.progress;
    if (!w)
        return;
    w->m1->appendPlainText(text);
    if (step)
        w->pb1->setValue(w->pb1->value() + 1);
    w->m1->repaint();
}

void ProgressWindow::set_visible(bool on)
{
    if (Tmessage_frm *w = windows_.progress)
        w->setVisible(on);
}

void ProgressWindow::end()
{
    if (Tmessage_frm *w = windows_.progress) {
        w->stop();
        w->hide();
    }
}

}  // namespace archive
