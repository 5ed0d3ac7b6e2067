#pragma once

// Writing a whole file so that a reader sees either the old file or the
// complete new one: the bytes go to an unnamed file beside the target (see
// platform/plain/output_file.h; mode 0600), are flushed to the disk, take
// their final mode and replace the target; the folder is flushed too. A
// failure removes only the new file and leaves the target as it was.

#include "platform/plain/status.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace platform {

struct AtomicWrite {
    bool created = false;  // the new file could be made (when a later step failed)
};
// Writes bytes as path with the permission bits mode; the folder is created
// when missing. A failure carries the system's message.
Result<AtomicWrite> write_file_atomically(const QString &path, const QByteArray &bytes, mode_t mode = 0600);

// The permission bits of the file at path, or fallback when there is none.
mode_t file_mode_or(const QString &path, mode_t fallback);

}  // namespace platform
