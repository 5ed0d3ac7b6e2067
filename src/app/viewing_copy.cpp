/*
 * Makes uniquely named files for viewers, either empty or filled with given bytes, and disposes of
 * them. Both creating functions get their descriptor from the same helper, close it before they
 * return, and hand back only the path. A failure gives an empty path, with the system's reason in
 * error when the caller passed one.
 */
#include "app/viewing_copy.h"

#include "engine/delete_dir_unit.h"
#include "engine/wipe_core.h"
#include "settings/show_boxes.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// Bounds the retries, which happen only when a name is already taken.
constexpr int kAttempts = 64;

QString system_error(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Opens a new copy; the descriptor, or -1 with *error set.
int open_new_copy(const QString &folder, const QString &name, QString *path, QString *error)
{
    for (int i = 0; i < kAttempts; ++i) {
        // Keeps the last 10 hex digits, the low 40 bits of the random number; a small number gives
        // a shorter tag.
        const QString tag = QString::number(QRandomGenerator::system()->generate64(), 16).right(10);
        *path = folder + QStringLiteral("~@~!") + tag + QLatin1Char('_') + name;
        const QByteArray native = QFile::encodeName(*path);
        // O_EXCL makes an existing name fail with EEXIST instead of being opened, which is what
        // lets the loop try another tag.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            if (error)
                *error = system_error(errno);
            return -1;
        }
    }
    if (error)
        *error = system_error(EEXIST);
    return -1;
}

}  // namespace

QString create_viewing_copy(const QString &folder, const QString &name, QString *error)
{
    QString path;
    const int fd = open_new_copy(folder, name, &path, error);
    if (fd < 0)
        return QString();
    if (::close(fd) != 0) {
        if (error)
            *error = system_error(errno);
        // Nothing was written yet, so a plain remove is enough here.
        QFile::remove(path);
        return QString();
    }
    return path;
}

QString write_viewing_copy(const QString &folder, const QString &name, const QByteArray &bytes, QString *error)
{
    QString path;
    const int fd = open_new_copy(folder, name, &path, error);
    if (fd < 0)
        return QString();
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    bool ok = true;
    // write may take only part of the bytes: of 100, a first call taking 60 leaves 40 for the next
    // turn. Empty input skips the loop and is still flushed.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    // Kept now, since the close below may overwrite errno.
    int err = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // The descriptor is closed on failure too, but the first error is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        if (error)
            *error = system_error(err);
        // Part of the bytes may be on the disk, so the copy is wiped and not just removed.
        discard_viewing_copy(path);
        return QString();
    }
    return path;
}

void discard_viewing_copy(const QString &path)
{
    settings::show_boxes(platform::prompter(), wipe_or_remove(path));
}

}  // namespace app
