/*
 * Puts up the busy state and the progress window in constructors and takes them down in
 * destructors, so an early return or an exception in the scope undoes them too.
 */
#include "app/command_windows.h"

#include "app/main_window.h"
#include "platform/window_messages.h"
#include "settings/log_form.h"
#include "settings/message_form.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace app {

BusyState::BusyState(Tcrypt_frm &w, int cursor) : w_(w)
{
    w_.wait_onoff(true, cursor);
}

BusyState::~BusyState()
{
    w_.wait_onoff(false, 5);
}

DecryptingProgress::DecryptingProgress(const QString &container)
{
    if (!message_frm)
        return;
    message_frm->lbl_heading->setText(QStringLiteral("Decrypting."));
    message_frm->m1->setPlainText(file_name_part(container));
    message_frm->start(false);
    message_frm->show();
    // Lets the window paint now, because the decryption that follows holds this same thread.
    platform::process_messages();
}

DecryptingProgress::~DecryptingProgress()
{
    if (message_frm)
        message_frm->close();
}

void log_record_mismatch(const QString &container)
{
    if (!log_frm)
        return;
    log_frm->into_memo(file_name_part(container) +
                           QStringLiteral(" Integrity Record does not match the resulting file. Code (-15)"),
                       QStringLiteral("ERROR"));
    log_frm->show();
}

QString file_name_part(const QString &path)
{
    // For "/a/b.txt" the last slash is at 2 and mid(3) gives "b.txt"; without a slash, -1 + 1 = 0
    // keeps the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace app
