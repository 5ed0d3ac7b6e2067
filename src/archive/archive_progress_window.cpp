#include "archive/archive_progress_window.h"

#include "settings/message_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace archive {

namespace {

class MessageFormProgress : public ArchiveProgress {
public:
    void begin(const QString &heading, int count) override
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
    void line(const QString &text, bool step) override
    {
        if (!message_frm)
            return;
        message_frm->m1->appendPlainText(text);
        if (step)
            message_frm->pb1->setValue(message_frm->pb1->value() + 1);
        message_frm->m1->repaint();
    }
    void set_visible(bool on) override
    {
        if (message_frm)
            message_frm->setVisible(on);
    }
    void end() override
    {
        if (message_frm) {
            message_frm->stop();
            message_frm->hide();
        }
    }
};

}  // namespace

ArchiveProgress &progress_window()
{
    static MessageFormProgress progress;
    return progress;
}

}  // namespace archive
