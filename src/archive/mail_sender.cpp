#include "archive/mail_sender.h"

#include "platform/process.h"
#include "platform/prompter.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

#include <optional>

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

namespace {

// The checks before xdg-email runs: its arguments, or none with the result
// code in result and a failure not yet told in *failure.
std::optional<QStringList> mail_arguments(const QStringList &recipients, const QString &subject, const QString &body,
                                          const QStringList &attachments, int &result, QString *failure)
{
    platform::Prompter &ask = platform::prompter();
    if (has_default_mail_program() != 1) {
        ask.information(QStringLiteral(
            "You can only send mail from within the MVN application if a default mail program is set on this "
            "desktop.\rSee the help file for more information.\rThe automatic \"mail send\" function was aborted. \r"));
        result = -1;
        return std::nullopt;
    }
    QStringList present;
    for (const QString &a : attachments) {
        if (QFileInfo(a).isFile())
            present.append(a);
        else
            ask.warning(QStringLiteral("The file you requested to be attached:\r") + a
                        + QStringLiteral("Does not exist in the directory."));
    }
    QString refused;
    const QStringList args = xdg_email_arguments(recipients, subject, body, present, &refused);
    if (args.isEmpty()) {
        result = -2;
        if (failure)
            *failure = mail_fields_warning();
        return std::nullopt;
    }
    return args;
}

// The result of xdg-email's exit code.
int xdg_email_result(int code, QString *failure)
{
    const auto fail = [failure](int result, const QString &text) {
        if (failure)
            *failure = text;
        return result;
    };
    if (code < 0)
        return fail(-1, QStringLiteral("The email could not be sent.\rThe desktop's mail program could not be "
                                       "started (xdg-email)."));
    if (code != 0)
        return fail(-2, QStringLiteral("The email could not be sent.\rThe desktop's mail program did not take it "
                                       "(xdg-email ended with code %1).")
                            .arg(code));
    return 0;
}

}  // namespace

int send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                          const QStringList &attachments, QString *failure)
{
    if (failure)
        failure->clear();
    int result = 0;
    const std::optional<QStringList> args = mail_arguments(recipients, subject, body, attachments, result, failure);
    if (!args)
        return result;
    return xdg_email_result(platform::run_program(QStringLiteral("xdg-email"), *args), failure);
}

void send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                           const QStringList &attachments, QObject *context, MailSent done)
{
    QString failure;
    int result = 0;
    const std::optional<QStringList> args = mail_arguments(recipients, subject, body, attachments, result, &failure);
    if (!args) {
        QMetaObject::invokeMethod(context, [done, result, failure] { done(result, failure); }, Qt::QueuedConnection);
        return;
    }
    platform::run_program_async(QStringLiteral("xdg-email"), *args, context, [done](int code, const QByteArray &) {
        QString failure;
        const int result = xdg_email_result(code, &failure);
        done(result, failure);
    });
}

}  // namespace archive
