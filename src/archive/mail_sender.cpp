#include "archive/mail_sender.h"

#include "platform/process.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace archive {

int has_default_mail_program()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        return 2;
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return 2;
    QByteArray handler;
    const int code =
        platform::run_program(mime, {QStringLiteral("query"), QStringLiteral("default"),
                                     QStringLiteral("x-scheme-handler/mailto")},
                              &handler);
    if (code < 0)
        return -2;
    return code == 0 && !handler.trimmed().isEmpty() ? 1 : 2;
}

QStringList xdg_email_arguments(const QStringList &recipients, const QString &subject, const QString &body,
                                const QStringList &attachments, QString *refused)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    for (const QString &a : attachments)
        args << QStringLiteral("--attach") << QFileInfo(a).absoluteFilePath();
    for (const QString &r : recipients) {
        const QString address = r.trimmed();
        // An address is handed over as an address only: one that would read
        // as an option, or that holds a line break, is refused.
        if (address.isEmpty() || address.startsWith(QLatin1Char('-')) || address.contains(QLatin1Char('\n'))
            || address.contains(QLatin1Char('\r'))) {
            if (refused)
                *refused = r;
            return {};
        }
        args << address;
    }
    return args;
}

QString mail_fields_warning()
{
    return QStringLiteral("The email could not be sent.\rMake sure you have filled in the necessary fields,\rincluding "
                          "the Recipient email address.");
}

engine::Outcome send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                                      const QStringList &attachments)
{
    engine::Outcome outcome;
    if (has_default_mail_program() != 1)
        return outcome.fail(
            QStringLiteral("You can only send mail from within the MVN application if a default mail program is set "
                           "on this desktop.\rSee the help file for more information.\rThe automatic \"mail send\" "
                           "function was aborted. \r"),
            platform::BoxKind::Information);
    QStringList present;
    for (const QString &a : attachments) {
        if (QFileInfo(a).isFile())
            present.append(a);
        else
            outcome.tell(QStringLiteral("The file you requested to be attached:\r") + a
                             + QStringLiteral("Does not exist in the directory."),
                         platform::BoxKind::Warning);
    }
    QString refused;
    const QStringList args = xdg_email_arguments(recipients, subject, body, present, &refused);
    if (args.isEmpty())
        return outcome.fail(mail_fields_warning(), platform::BoxKind::Warning);
    const int code = platform::run_program(QStringLiteral("xdg-email"), args);
    if (code < 0)
        return outcome.fail(QStringLiteral("The email could not be sent.\rThe desktop's mail program could not be "
                                           "started (xdg-email)."),
                            platform::BoxKind::Warning);
    if (code != 0)
        return outcome.fail(QStringLiteral("The email could not be sent.\rThe desktop's mail program did not take "
                                           "it (xdg-email ended with code %1).")
                                .arg(code),
                            platform::BoxKind::Warning);
    return outcome;
}

}  // namespace archive
