#include "app/lock_check.h"

#include "engine/enc_decr.h"
#include "platform/prompter.h"
#include "utilities/globals.h"

#include <QFile>
#include <QInputDialog>
#include <QLineEdit>

namespace app {

namespace {

constexpr qint64 kSignatureOffset = 3333;
constexpr qint64 kSignatureLength = 40;

StartLockCheck &installed()
{
    static StartLockCheck check;
    return check;
}

QByteArray stored_signature()
{
    QFile f(lock_file_name());
    if (!f.open(QIODevice::ReadOnly) || !f.seek(kSignatureOffset))
        return {};
    const QByteArray s = f.read(kSignatureLength);
    return s.size() == kSignatureLength ? s : QByteArray();
}

LockCheckResult default_check(QWidget *owner)
{
    if (!QFile::exists(lock_file_name()))
        return LockCheckResult::MissingFile;
    QVariantMap args;
    args.insert(QStringLiteral("text"), QStringLiteral("Enter password here:"));
    const QVariant reply = platform::prompter().ask(QStringLiteral("lock_password"), args, [owner]() -> QVariant {
        bool ok = false;
        const QString typed = QInputDialog::getText(
            owner, QStringLiteral("Supervisor Password"),
            QStringLiteral("Application lock is enabled. In order to start the program, you must enter the correct password.\n\nEnter password here:"),
            QLineEdit::Password, QString(), &ok);
        return ok ? QVariant(typed) : QVariant();
    });
    if (!reply.isValid())
        return LockCheckResult::WrongPassword;
    QString typed = reply.toString();
    const QByteArray digest = sha1_hex_of_string(typed).toLatin1();
    typed.fill(QChar(0));
    const QByteArray stored = stored_signature();
    return !stored.isEmpty() && stored == digest ? LockCheckResult::Passed : LockCheckResult::WrongPassword;
}

}  // namespace

void set_start_lock_check(StartLockCheck check)
{
    installed() = std::move(check);
}

LockCheckResult run_start_lock_check(QWidget *owner)
{
    return installed() ? installed()(owner) : default_check(owner);
}

QString lock_file_name()
{
    return (app_dir.isEmpty() ? QStringLiteral("/") : app_dir) + QStringLiteral("raisepo.unf");
}

}  // namespace app
