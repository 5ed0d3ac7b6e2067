#include "browser/copy_move.h"

#include "engine/container/container_io.h"
#include "engine/delete_dir_unit.h"
#include "engine/wipe_core.h"
#include "platform/prompter.h"
#include "utilities/some_utility_functions.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace browser {

// ---- pacing ------------------------------------------------------------------

ProgressPacer::ProgressPacer(qint64 size) : size_(size)
{
    chunk_ = size / 400;
    if (chunk_ == 0)
        chunk_ = 1;
    double f = 10000000.0 / double(size < 1 ? 1 : size);
    if (f < 1)
        f = 1;
    if (f > 20)
        f = 20;
    every_ = int(f);
    boundary_ = qint64(every_) + 1;
}

qint64 ProgressPacer::next_position() const
{
    const qint64 pos = boundary_ * chunk_;
    return pos <= size_ ? pos : -1;
}

int ProgressPacer::take_count()
{
    const int count = int(boundary_);
    boundary_ += every_;
    return count;
}

// ---- copy and move -------------------------------------------------------------

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

void send(const CopyProgress &p, const QString &command)
{
    if (p.send)
        p.send(command);
}

// The facts of the source as it was read.
struct SourceFacts {
    container::FileIdentity id;
    qint64 size = 0;
    struct timespec mtime {};
    nlink_t links = 1;
};

// The copy itself: 0, -1 or -2 as copy_file_with_progress; facts and the
// copy's identity describe what was done.
int copy_bytes(const CopyProgress &progress, const QString &source, const QString &destination, int mode,
               SourceFacts *facts, container::FileIdentity *copy_id)
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return -1;
    container::File in_file(in);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    container::AtomicOutput out;
    std::string error;
    if (!out.open(native(destination).toStdString(), &error, container::Placement::replace))
        return -1;
    if (progress.process_messages)
        progress.process_messages();

    const qint64 size = qint64(st.st_size);
    send(progress, QStringLiteral("C"));
    send(progress, QStringLiteral("LCopying file now."));
    if (mode == CopyModeCopy)
        send(progress, QStringLiteral("LCopying file now."));
    else if (mode == CopyModeMove)
        send(progress, QStringLiteral("LMoving file now."));
    if (progress.show)
        progress.show();

    int result = 0;
    ProgressPacer pacer(size);
    std::vector<char> buffer(std::size_t(1) << 20);
    qint64 copied = 0;
    try {
        container::FdReader reader(in, 0, size);
        while (copied < size) {
            qint64 want = std::min<qint64>(qint64(buffer.size()), size - copied);
            const qint64 due = pacer.next_position();
            if (due > copied)
                want = std::min(want, due - copied);
            const std::size_t got = reader.Read(buffer.data(), std::size_t(want));
            if (got == 0) {
                result = -1;  // the source ended early
                break;
            }
            try {
                out.stream().Write(buffer.data(), got);
            } catch (const container::WriteError &) {
                result = -2;
                break;
            }
            copied += qint64(got);
            while (pacer.next_position() >= 0 && pacer.next_position() <= copied)
                send(progress, QStringLiteral("I") + QString::number(pacer.take_count()));
        }
    } catch (const container::ReadError &) {
        result = -1;
    }
    if (result == 0) {
        send(progress, QStringLiteral("I400"));
        if (copy_id)
            *copy_id = container::identity_of(out.fd());
        if (!out.commit(size, st.st_mode & 07777, &error))
            result = -2;
    }
    if (result != 0)
        out.discard();
    send(progress, QStringLiteral("X"));
    if (facts) {
        facts->id = container::identity_of(in);
        facts->size = size;
        facts->mtime = st.st_mtim;
        facts->links = st.st_nlink;
    }
    return result;
}

int copy_with_questions(const CopyProgress &progress, const QString &source, const QString &destination, int mode,
                        SourceFacts *facts, container::FileIdentity *copy_id)
{
    platform::Prompter &ask = platform::prompter();
    QString type_text;
    const QString folder = destination.left(destination.lastIndexOf(QLatin1Char('/')) + 1);
    if (!get_drive_type(folder.isEmpty() ? destination : folder, type_text) &&
        !ask.confirm(QStringLiteral("The destination does not seem to be possible to written to.\rDestination media type is: ") +
                     type_text + QStringLiteral("\rDo you want to try anyway (not recomended)")))
        return 1;

    struct stat src {}, dst {};
    const bool source_there = ::lstat(native(source).constData(), &src) == 0;
    const bool destination_there = ::lstat(native(destination).constData(), &dst) == 0;
    struct stat dst_target {};
    const bool same_file = source == destination ||
                           (source_there && destination_there &&
                            ::stat(native(destination).constData(), &dst_target) == 0 &&
                            dst_target.st_dev == src.st_dev && dst_target.st_ino == src.st_ino);
    if (same_file) {
        ask.information(QStringLiteral(
            "You tried to copy the file to the same destination folder as it was originally located in !\rThis operation would not actually accomplish much.\rSo, it was not executed."));
        return 1;
    }
    if (destination_there &&
        !ask.confirm(QStringLiteral("The destination file exits.\rFile:") + destination +
                     QStringLiteral("\r\rDo you want to overwrite it?")))
        return 1;
    if (!source_there) {
        ask.information(QStringLiteral("The original file:\r") + source +
                        QStringLiteral("\r\ryou have requested to copy does Not exist. \rThis copy operation will not be performed."));
        return 1;
    }
    if (!S_ISREG(src.st_mode)) {
        ask.information(QStringLiteral("The file:\r") + source +
                        QStringLiteral("\r\ris not a regular file (a folder, a link or a device).\rThis copy operation will not be performed."));
        return 1;
    }
    return copy_bytes(progress, source, destination, mode, facts, copy_id);
}

}  // namespace

int copy_file_with_progress(const CopyProgress &progress, const QString &Source, const QString &Destination, int Mode)
{
    return copy_with_questions(progress, Source, Destination, Mode, nullptr, nullptr);
}

int move_file(const CopyProgress &progress, const QString &Source, const QString &Destination)
{
    SourceFacts facts;
    container::FileIdentity copy_id;
    int r = copy_with_questions(progress, Source, Destination, CopyModeMove, &facts, &copy_id);
    if (r < 0)
        return -1;
    if (r != 0)
        return r;

    // The copy must be the file just written, whole, under its name.
    struct stat dst {};
    if (!container::path_names(native(Destination).toStdString(), copy_id) ||
        ::lstat(native(Destination).constData(), &dst) != 0 || qint64(dst.st_size) != facts.size)
        return -10;
    // The source must still be the file that was read.
    struct stat src {};
    if (!container::path_names(native(Source).toStdString(), facts.id) ||
        ::lstat(native(Source).constData(), &src) != 0 || qint64(src.st_size) != facts.size ||
        src.st_mtim.tv_sec != facts.mtime.tv_sec || src.st_mtim.tv_nsec != facts.mtime.tv_nsec)
        return -10;

    if (progress.status)
        progress.status(QStringLiteral("Wiping the source file."));
    if (src.st_nlink > 1) {
        // Other names share the bytes: only this name goes.
        return ::unlink(native(Source).constData()) == 0 ? 0 : -10;
    }
    engine::Boxes boxes;
    try {
        if (wipe_file(Source, boxes) < 0)
            r = -10;
    } catch (const std::exception &) {
        r = -10;
    }
    for (const engine::Box &box : boxes)
        platform::prompter().message_box(box.kind, platform::Buttons::Ok, box.text);
    return r;
}

// ---- names -------------------------------------------------------------------------

bool is_single_name(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

int rename_in_place(const QString &path, const QString &new_name)
{
    if (!is_single_name(new_name))
        return 1;
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    return container::rename_no_replace(native(path).toStdString(), native(folder + new_name).toStdString());
}

}  // namespace browser
