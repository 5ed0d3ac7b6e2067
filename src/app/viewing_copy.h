#pragma once

// Plaintext copies made in the program's temporary folder so that a viewer
// can open a decrypted file. Each copy gets a name of its own, beginning
// with "~@~" so that the sweep at the end of the run wipes what is left, and
// is created exclusively, readable by its owner only.

#include <QByteArray>
#include <QString>

namespace app {

// Creates a new, empty copy for a file named name in folder (ending with
// "/"): folder + "~@~!" + a unique tag + "_" + name. The path, or "" with
// *error set when no such file could be made.
QString create_viewing_copy(const QString &folder, const QString &name, QString *error = nullptr);

// Creates a copy and writes bytes into it, flushed to the disk. The path, or
// "" with *error set (nothing is left behind then).
QString write_viewing_copy(const QString &folder, const QString &name, const QByteArray &bytes,
                           QString *error = nullptr);

// Wipes a copy that no viewer took; a copy that cannot be wiped is removed.
void discard_viewing_copy(const QString &path);

}  // namespace app
