/*
 * Replaces a file as a whole by filling an OutputFile made in the target's own folder and giving
 * it the target's name as the last step. Until then a failure leaves the target untouched.
 */
#include "platform/atomic_file.h"

#include "platform/files.h"
#include "platform/plain/output_file.h"
#include "platform/status_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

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
        // write may take fewer bytes than asked: of 10 bytes with 4 taken, p moves on 4 and the
        // loop asks for the other 6.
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

Result<AtomicWrite> write_file_atomically(const QString &path, const QByteArray &bytes, mode_t mode)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {{}, failure(QStringLiteral("cannot create the folder %1").arg(folder))};
    OutputFile out;
    if (Status created_file = out.create(QFile::encodeName(folder).toStdString() + "/"); !created_file)
        return {{}, std::move(created_file)};
    const AtomicWrite created{true};
    // The mode is set through the descriptor before the file is named, so the target does not
    // appear with a passing mode.
    if (!write_all(out.fd(), bytes) || ::fchmod(out.fd(), mode) != 0) {
        // Saved first, because discard may change errno.
        const int e = errno;
        out.discard(false);
        return {created, failure(system_error_text(e))};
    }
    if (Status named = out.name(QFile::encodeName(path).toStdString(), OutputPlacement::replace); !named)
        return {created, std::move(named)};
    return {created, {}};
}

mode_t file_mode_or(const QString &path, mode_t fallback)
{
    struct stat st {};
    // The mask drops the file type bits: 0100644 gives 0644.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : fallback;
}

}  // namespace platform
