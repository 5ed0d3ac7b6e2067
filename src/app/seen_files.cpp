#include "app/seen_files.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace app {

namespace {

QString spelling_of(const QString &path)
{
    return QStringLiteral("=") + QFileInfo(path).absoluteFilePath();
}

// Device and inode of what path leads to; its spelling when it leads nowhere.
QString identity_of(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QStringLiteral("#%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    return spelling_of(path);
}

}  // namespace

bool SeenFiles::seen_before(const QString &path)
{
    const QString id = identity_of(path);
    const QString spelled = spelling_of(path);
    const bool seen = seen_.contains(id) || seen_.contains(spelled);
    seen_.insert(id);
    seen_.insert(spelled);
    return seen;
}

}  // namespace app
