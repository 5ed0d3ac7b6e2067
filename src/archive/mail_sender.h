#pragma once

// Hands a mail to the desktop's mail program: "xdg-email" with the subject,
// the text, the attachments and the recipients, started with an argument
// list (never through a shell). The mail program shows the mail, which the
// user sends from there. No widgets; boxes go through the prompter.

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

// 0 when the mail was handed to the mail program; -1 when there is no
// default mail program (after its information box) or xdg-email cannot be
// started; -2 when xdg-email refused the mail or an address is unusable.
// An attachment that does not exist gets its warning box and is left out.
// A failure not yet told to the user leaves the text of its one warning box
// in *failure (empty when the sender's own box has told it).
int send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                          const QStringList &attachments, QString *failure = nullptr);
// The same without waiting for the mail program (which may stay open until
// the user closes it): returns once xdg-email is started, or refused with
// its boxes; done gets the result and the failure text later, queued on
// context's thread, unless context is gone by then.
using MailSent = std::function<void(int result, const QString &failure)>;
void send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                           const QStringList &attachments, QObject *context, MailSent done);

// The warning of a mail that could not be sent because of its fields.
QString mail_fields_warning();

}  // namespace archive
