/*
 * Copies one regular file through a container::AtomicOutput, and removes or renames files around
 * such a copy. copy_regular_file records the state of the source and of the finished copy in its
 * FileCopy. copy_verified later compares both records with what is on disk, and a move should pass
 * that check before remove_moved_source deletes the source. Failures are returned as status values
 * or errno numbers, without message boxes for the copy itself.
 */
#include "engine/file_copy.h"

#include "engine/delete_dir_unit.h"
#include "utilities/path_parts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Reads up to size bytes at offset; -1 with errno set on a read error.
ssize_t read_at(int fd, char *data, std::size_t size, qint64 offset)
{
    ssize_t n;
    // Repeats a read that a signal interrupted. A short count is passed on as it is, and 0 means
    // the end of the file; the copy loop handles both.
    do {
        n = ::pread(fd, data, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

FileCopy copy_regular_file(const QString &source, const QString &destination,
                           container::Placement placement, CopyObserver *observer, platform::OutputFileOps *ops)
{
    FileCopy result;
    result.outcome.code = Outcome::Code::Failed;
    // Not following a link, and not waiting on a pipe: only a regular file
    // is copied.
    container::File in(
        ::open(native(source).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    // The type is checked on the open descriptor, not on the path, so it holds for the very file
    // that is read below.
    if (!in.is_open() || ::fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return result;
    // Taken before the first read, so a change made to the source during the copy shows up in
    // copy_verified.
    result.source = container::state_of(in.fd());
    result.size = qint64(st.st_size);
    const std::string target = native(destination);
    // Needed only for replace; keep_others takes a free name and so cannot land on the source.
    if (placement == container::Placement::replace && container::same_file(in.fd(), target)) {
        result.status = CopyStatus::same_file;
        return result;
    }

    container::AtomicOutput out(ops);
    if (!out.open(target, placement)) {
        result.status = CopyStatus::not_created;
        return result;
    }
    if (observer)
        observer->started(result.size);

    std::vector<char> buffer(container::io_buffer_size);
    qint64 done = 0;
    // Bounded by the size at opening: bytes appended later are not copied, and an empty source
    // skips the loop and still yields an empty copy.
    while (done < result.size) {
        qint64 want = std::min<qint64>(qint64(buffer.size()), result.size - done);
        // A stop shortens the block so that copied() hears exactly that count. With a 1000-byte
        // buffer, 2500 bytes and a stop at 1500, the blocks are 1000, 500 and 1000. A stop at or
        // below done is ignored, since a read of 0 bytes would look like an early end.
        const qint64 stop = observer ? observer->next_stop(done) : -1;
        if (stop > done)
            want = std::min(want, stop - done);
        const ssize_t got = read_at(in.fd(), buffer.data(), std::size_t(want), done);
        if (got <= 0) {
            // A read error, or the source is shorter than it was.
            result.status = CopyStatus::read_failed;
            return result;
        }
        try {
            out.stream().Write(buffer.data(), std::size_t(got));
        } catch (const std::exception &) {
            result.status = CopyStatus::write_failed;
            return result;
        }
        done += got;
        if (observer)
            observer->copied(done);
    }
    try {
        out.stream().flush();
    } catch (const std::exception &) {
        result.status = CopyStatus::write_failed;
        return result;
    }
    // Recorded after the flush, because bytes still in the stream's buffer would be missing from
    // the size.
    result.copy = container::state_of(out.fd());
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
    if (!out.commit(result.size, mode_t(st.st_mode & 07777))) {
        result.status = CopyStatus::write_failed;
        return result;
    }
    result.outcome.code = Outcome::Code::Done;
    result.outcome.written.append(QFile::decodeName(QByteArray::fromStdString(out.target())));
    result.status = CopyStatus::done;
    return result;
}

bool copy_verified(const FileCopy &copy, const QString &source)
{
    return copy.outcome.ok() && copy.copy.size == copy.size
           && container::unchanged(native(copy.outcome.written.value(0)), copy.copy)
           && container::unchanged(native(source), copy.source);
}

Outcome remove_moved_source(const QString &source, const WipeRun &run)
{
    Outcome removed;
    const std::string path = native(source);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        removed.code = Outcome::Code::Failed;
        return removed;
    }
    // Other names keep the bytes anyway: only this name goes.
    if (st.st_nlink > 1) {
        // wipe_file would refuse such a file with code -7.
        if (::unlink(path.c_str()) != 0)
            removed.code = Outcome::Code::Failed;
        return removed;
    }
    return wipe_file(source, run).outcome;
}

bool is_single_name(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

int rename_in_folder(const QString &path, const QString &new_name)
{
    if (!is_single_name(new_name))
        return EINVAL;
    // The name is joined without a separator, so folder_part has to keep its closing "/".
    const QString folder = utilities::folder_part(path);
    return container::rename_no_replace(native(path), native(folder + new_name));
}

}  // namespace engine
