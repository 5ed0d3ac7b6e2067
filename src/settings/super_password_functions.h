#pragma once

// The application lock's password file, "raisepo.unf" in the user's
// configuration folder: 16040 bytes of filler (each a value from 69 to 99)
// with the 40-digit signature of the lock password at offset 3333. The lock
// only gates the program's start; it protects no file.

#include "engine/password_bytes.h"

#include <QByteArray>
#include <QString>

namespace platform {
class OutputFileOps;
}

namespace settings {

constexpr qint64 lock_file_size = 16040;
constexpr qint64 lock_signature_offset = 3333;
constexpr qint64 lock_signature_length = 40;

// The file's bytes around signature (40 bytes), with fresh random filler.
QByteArray lock_file_bytes(const QByteArray &signature);

enum class LockWrite {
    Written,
    NoSignature,      // the password gave no signature; nothing written
    CannotCreate,     // the file could not be made; the old one is kept
    CannotFinish,     // it could not be completed, or did not read back
};

// Writes the file for password (mode 0600, through a temporary name, flushed
// and renamed into place, through outputs: none, the real file operations)
// and reads its signature back.
LockWrite write_lock_file(const engine::PasswordBytes &password, platform::OutputFileOps *outputs = nullptr);

// The warning a failed write shows (empty for Written).
QString lock_write_warning(LockWrite result);

// True when password is the lock password of the file on disk (false when
// the file cannot be read).
bool lock_password_matches(const engine::PasswordBytes &password);

}  // namespace settings

// The file's full name.
void get_lock_file_name(QString &Name);
QString lock_file_name();
// The file exists (any error gives false).
bool lock_file_exists();
// True when the lock file holds a signature that can be read (40 hex digits).
bool lock_file_readable();
// Deletes the file; true when it was deleted.
bool delete_lock_file();
// The 40 bytes at the signature's offset; empty when they cannot be read.
void read_lock_hash(QString &Hash);
