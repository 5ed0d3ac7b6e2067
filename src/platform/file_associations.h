#pragma once

// The program's file types on this desktop, for the current user: a
// shared-mime-info package for ".mvn", ".mvo" and ".cmp", an icon for each
// type (and for the program) taken from the resource bundle, a desktop entry
// that opens such a file with the program, and the program as the types'
// default application in mimeapps.list. Removal takes away only what these
// routines wrote; files of the same names written by someone else are never
// replaced or removed.

#include "platform/plain/status.h"

#include <QString>
#include <QStringList>

namespace platform {

class OutputFileOps;

struct FileTypeIcons {
    int mvn = 1;
    int mvo = 2;
    int cmp = 4;
};

// The mime types, in the order ".mvn", ".mvo", ".cmp".
QStringList program_mime_types();
// The desktop entry's name ("morvane.desktop").
QString program_desktop_id();

// Writes (or rewrites) every file and refreshes the desktop's databases.
// program is the program's full path; resource_bundle the bundle holding the
// icons as ":/icons/<index>". A failure carries its message (files written
// before it stay). Both write their files through outputs (none: the real
// file operations).
Status install_file_types(const QString &program, const QString &resource_bundle, const FileTypeIcons &icons,
                          OutputFileOps *outputs = nullptr);
// Removes what install_file_types wrote. Missing files are no failure.
Status remove_file_types(OutputFileOps *outputs = nullptr);

// ---- shared by the writers of the desktop's files

// Writes path through a temporary name unless it is a file that does not
// carry marker (then a failure); the file goes through outputs (none: the
// real file operations).
Status write_owned_file(const QString &path, const QByteArray &bytes, int mode, const QString &marker,
                        OutputFileOps *outputs = nullptr);
// Removes path when it carries marker; a failure only when that removal failed.
Status remove_owned_file(const QString &path, const QString &marker);

}  // namespace platform
