#pragma once

// Hands a mail to the desktop's mail program: "xdg-email" with the subject,
// the text, the attachments and the recipients, started with an argument
// list (never through a shell). The mail program shows the mail, which the
// user sends from there. No widgets and no boxes: the sender ends with an
// outcome whose boxes its window shows.

#include "engine/outcome.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace archive {

// 1 when the desktop has a default mail program (a handler of "mailto"
// addresses and "xdg-email" to reach it), 2 when not, -2 when asking failed.
int has_default_mail_program();

// The arguments of xdg-email for a mail, or an empty list with *refused set
// to the address that cannot be handed over (empty, or beginning with "-",
// or holding a line break).
QStringList xdg_email_arguments(const QStringList &recipients, const QString &subject, const QString &body,
                                const QStringList &attachments, QString *refused);

// Hands the mail to the mail program and waits for its answer. Done when
// it took the mail. Failed with one box when there is no default mail
// program (an information box), xdg-email cannot be started, refuses the
// mail, or an address is unusable (warnings). An attachment that does not
// exist gets its warning box, in front of the others, and is left out.
engine::Outcome send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                                      const QStringList &attachments);
// The same without waiting for the mail program (which may stay open until
// the user closes it). Returns the checks made before xdg-email starts: the
// boxes to show now (a missing attachment's warning), Failed with its box
// when the mail is refused before it starts (done is then not called).
// Otherwise done gets the mail program's outcome later, queued on context's
// thread, unless context is gone by then.
using MailSent = std::function<void(const engine::Outcome &sent)>;
engine::Outcome send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                                      const QStringList &attachments, QObject *context, MailSent done);

// The warning of a mail that could not be sent because of its fields.
QString mail_fields_warning();

}  // namespace archive
