/*
 * Turns a mail into an argument list for xdg-email, runs that program and translates its exit code
 * into an outcome. Both forms of send_mail_via_desktop go through the same two steps:
 * mail_arguments checks everything that can be known beforehand, and take_xdg_email_code judges
 * the run afterwards. They differ in whether the run is waited for, and so in whether one outcome
 * carries both steps or two outcomes carry one each.
 */
#include "archive/mail_sender.h"

#include "platform/process.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace archive {

// Both tools have to be found before the question is put: xdg-email does the sending, xdg-mime
// names the handler of mailto addresses. A missing tool counts as "no mail program" (2), not as a
// failed query (-2).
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
    // Exit code 0 alone is not enough: output of nothing but white space means that no handler is
    // set. The condition groups as (code is 0 and a handler was named) ? 1 : 2.
    return code == 0 && !handler.trimmed().isEmpty() ? 1 : 2;
}

QStringList xdg_email_arguments(const QStringList &recipients, const QString &subject, const QString &body,
                                const QStringList &attachments, QString *refused)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    // Attachment paths are made absolute, so they stay right whatever working directory the
    // receiving program has.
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
            // An empty list can stand for a refusal because a usable result holds at least the
            // five entries args starts with. One bad address refuses the whole mail, and refused
            // gets it untrimmed.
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

// The checks before xdg-email runs: its arguments, or none with the refusal
// in outcome (which also names the attachments left out).
std::optional<QStringList> mail_arguments(const QStringList &recipients, const QString &subject, const QString &body,
                                          const QStringList &attachments, engine::Outcome &outcome)
{
    // A failed query (-2) ends here just like a missing program (2).
    if (has_default_mail_program() != 1) {
        outcome.fail(
            QStringLiteral("You can only send mail from within the MVN application if a default mail program is set "
                           "on this desktop.\rSee the help file for more information.\rThe automatic \"mail send\" "
                           "function was aborted. \r"),
            platform::BoxKind::Information);
        return std::nullopt;
    }
    // A missing attachment does not stop the mail: it adds a warning and the rest go on. isFile is
    // also false for a folder, so folders are left out too.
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
    if (args.isEmpty()) {
        outcome.fail(mail_fields_warning(), platform::BoxKind::Warning);
        return std::nullopt;
    }
    return args;
}

// Adds what xdg-email's exit code says to outcome.
void take_xdg_email_code(int code, engine::Outcome &outcome)
{
    // A negative code means the program did not start, a positive one that it ran and declined.
    // Zero adds nothing, which leaves the outcome as the checks made it.
    if (code < 0)
        outcome.fail(QStringLiteral("The email could not be sent.\rThe desktop's mail program could not be "
                                    "started (xdg-email)."),
                     platform::BoxKind::Warning);
    else if (code != 0)
        outcome.fail(QStringLiteral("The email could not be sent.\rThe desktop's mail program did not take it "
                                    "(xdg-email ended with code %1).")
                         .arg(code),
                     platform::BoxKind::Warning);
}

}  // namespace

engine::Outcome send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                                      const QStringList &attachments)
{
    engine::Outcome outcome;
    const std::optional<QStringList> args = mail_arguments(recipients, subject, body, attachments, outcome);
    // The same outcome passes through both steps, so attachment warnings stand ahead of a failure
    // of the run.
    if (args)
        take_xdg_email_code(platform::run_program(QStringLiteral("xdg-email"), *args), outcome);
    return outcome;
}

engine::Outcome send_mail_via_desktop(const QStringList &recipients, const QString &subject, const QString &body,
                                      const QStringList &attachments, QObject *context, MailSent done)
{
    engine::Outcome checked;
    const std::optional<QStringList> args = mail_arguments(recipients, subject, body, attachments, checked);
    if (!args)
        return checked;
    // The callback fills a fresh outcome, since checked has gone back to the caller by then. done
    // is captured by value because this function returns before the program ends.
    platform::run_program_async(QStringLiteral("xdg-email"), *args, context, [done](int code, const QByteArray &) {
        engine::Outcome sent;
        take_xdg_email_code(code, sent);
        done(sent);
    });
    return checked;
}

}  // namespace archive
