#include "platform/atomic_file.h"

#include "platform/files.h"
#include "platform/plain/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool write_all(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

bool write_file_atomically(const QString &path, const QByteArray &bytes, mode_t mode, QString *error,
                           bool *created, OutputFileOps *ops)
{
    if (created)
        *created = false;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    OutputFile out(ops);
    if (const Status created_file = out.create(QFile::encodeName(folder).toStdString() + "/"); !created_file) {
        if (error)
            *error = QString::fromLocal8Bit(created_file.error().c_str());
        return false;
    }
    if (created)
        *created = true;
    if (!write_all(out.fd(), bytes) || ::fchmod(out.fd(), mode) != 0) {
        const int e = errno;
        out.discard(false);
        if (error)
            *error = system_error_text(e);
        return false;
    }
    if (const Status named = out.name(QFile::encodeName(path).toStdString(), OutputPlacement::replace); !named) {
        if (error)
            *error = QString::fromLocal8Bit(named.error().c_str());
        return false;
    }
    return true;
}

mode_t file_mode_or(const QString &path, mode_t fallback)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : fallback;
}

}  // namespace platform
