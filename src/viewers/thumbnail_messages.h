#pragma once

// The thumbnails window's box for a thumbnail whose file is gone.

#include <QString>

namespace viewers {

// The last line of the box, after an open or a popup command...
inline const QString kDeletedTail = QStringLiteral("Maybe you have deleted it or encrypted it!");
// ...and after a click on the thumbnail or a slide show start.
inline const QString kDeletedRenamedTail = QStringLiteral("Maybe you have deleted, renamed or encrypted it!");

inline QString missing_file_text(const QString &path, const QString &tail)
{
    return QStringLiteral("The file: ") + path + QStringLiteral("\r") +
           QStringLiteral("Can no longer be found in this directory.") + QStringLiteral("\r") + tail;
}

}  // namespace viewers
