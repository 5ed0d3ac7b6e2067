/*
 * Creates, reads and checks the file that holds the lock password's signature at a fixed offset
 * among random filler. Writing hashes the password, builds the whole file in memory, puts it in
 * place in one go and reads it back. The readers share stored_signature, which gives either the
 * full 40 bytes or nothing, so a missing or short file looks the same to them as an unreadable
 * one.
 */
#include "settings/super_password_functions.h"

#include "engine/enc_decr.h"
#include "platform/atomic_file.h"
#include "platform/registry.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>

namespace settings {

namespace {

constexpr int kFillerLow = 69;
constexpr int kFillerHigh = 99;

QByteArray stored_signature()
{
    QFile f(lock_file_name());
    if (!f.open(QIODevice::ReadOnly) || !f.seek(lock_signature_offset))
        return {};
    const QByteArray s = f.read(lock_signature_length);
    return s.size() == lock_signature_length ? s : QByteArray();
}

}  // namespace

QByteArray lock_file_bytes(const QByteArray &signature)
{
    QByteArray bytes(lock_file_size, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    // The upper bound of bounded() is exclusive, hence the + 1 that lets 99 occur.
    for (char &b : bytes)
        b = static_cast<char>(random->bounded(kFillerLow, kFillerHigh + 1));
    // The size stays 16040 only with a 40-byte signature: a longer one is cut, a shorter one would
    // shrink the file. write_lock_file checks the length first.
    bytes.replace(lock_signature_offset, lock_signature_length, signature.left(lock_signature_length));
    return bytes;
}

LockWrite write_lock_file(const engine::PasswordBytes &password, platform::OutputFileOps *outputs)
{
    const QByteArray signature = sha1_hex_of_password(password).toLatin1();
    if (signature.size() != lock_signature_length)
        return LockWrite::NoSignature;
    // For a failed write the created flag decides which of the two errors is reported.
    if (const auto written =
            platform::write_file_atomically(lock_file_name(), lock_file_bytes(signature), 0600, outputs);
        !written)
        return written.value.created ? LockWrite::CannotFinish : LockWrite::CannotCreate;
    // Success is reported only when the file on disk gives back the same signature.
    return stored_signature() == signature ? LockWrite::Written : LockWrite::CannotFinish;
}

QString lock_write_warning(LockWrite result)
{
    switch (result) {
    case LockWrite::Written: return QString();
    case LockWrite::NoSignature: return QStringLiteral("ERROR. Hash did not create result.");
    case LockWrite::CannotCreate:
        return QStringLiteral("Could not create the application lock password file.");
    case LockWrite::CannotFinish:
        return QStringLiteral("Could not Free the application lock password file.");
    }
    return QString();
}

bool lock_password_matches(const engine::PasswordBytes &password)
{
    const QByteArray stored = stored_signature();
    // The emptiness test keeps an unreadable file from equalling an empty hash. The comparison is
    // byte for byte, so the letter case of the digits counts.
    return !stored.isEmpty() && stored == sha1_hex_of_password(password).toLatin1();
}

}  // namespace settings

QString lock_file_name()
{
    return platform::config_dir() + QStringLiteral("raisepo.unf");
}

void get_lock_file_name(QString &Name)
{
    Name = lock_file_name();
}

bool lock_file_exists()
{
    return QFileInfo(lock_file_name()).isFile();
}

bool lock_file_readable()
{
    const QByteArray signature = settings::stored_signature();
    if (signature.size() != settings::lock_signature_length)
        return false;
    // The cast matters because isxdigit is undefined for negative char values.
    for (const char c : signature)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool delete_lock_file()
{
    // Also false when there was no file to delete.
    return QFile::remove(lock_file_name());
}

void read_lock_hash(QString &Hash)
{
    Hash = QString::fromLatin1(settings::stored_signature());
}
