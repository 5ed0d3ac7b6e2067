#pragma once

// Writing a whole file so that a reader sees either the old file or the
// complete new one: the bytes go to an unnamed file beside the target (see
// platform/plain/output_file.h; mode 0600), are flushed to the disk, take
// their final mode and replace the target; the folder is flushed too. A
// failure removes only the new file and leaves the target as it was.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace platform {

class OutputFileOps;

// Writes bytes as path with the permission bits mode; the folder is created
// when missing. false on failure, with the system's message in *error;
// *created tells whether the new file could be made at all (a later step
// failed). The file goes through ops (none: the real file operations).
bool write_file_atomically(const QString &path, const QByteArray &bytes, mode_t mode = 0600,
                           QString *error = nullptr, bool *created = nullptr, OutputFileOps *ops = nullptr);

// The permission bits of the file at path, or fallback when there is none.
mode_t file_mode_or(const QString &path, mode_t fallback);

}  // namespace platform
