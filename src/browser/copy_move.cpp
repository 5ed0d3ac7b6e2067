/*
 * Copies or moves one file after putting the needed questions to the user, and reports progress as
 * short text commands. Both entry points share one routine that checks the destination, asks,
 * checks the source and then runs the engine's copy with an observer attached. The observer turns
 * byte positions into counts by means of the pacer. A move goes on to verify the copy and only
 * then wipes the source, so each earlier exit leaves the source alone. Renaming is separate and
 * stays within one folder.
 */
#include "browser/copy_move.h"

#include "engine/file_copy.h"
#include "platform/prompter.h"
#include "settings/show_boxes.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QFile>

#include <sys/stat.h>

namespace browser {

// ---- pacing ------------------------------------------------------------------

ProgressPacer::ProgressPacer(qint64 size) : size_(size)
{
    // One chunk is a 400th of the size, but at least one byte, so that boundaries always advance
    // even for tiny or empty files.
    chunk_ = size / 400;
    if (chunk_ == 0)
        chunk_ = 1;
    // Small files report at wider steps. A size of 1,000,000 gives chunk 2500 and a step of 10, so
    // the first boundary is 11, at byte 27,500, and the next is 21. From 10,000,000 bytes up the
    // step is 1, and at 500,000 bytes or fewer it is held at 20.
    double f = 10000000.0 / double(size < 1 ? 1 : size);
    if (f < 1)
        f = 1;
    if (f > 20)
        f = 20;
    every_ = int(f);
    boundary_ = qint64(every_) + 1;
}

// A boundary beyond the end of the file is never due. An empty file has chunk 1 and first boundary
// 21, so it gets -1 at once.
qint64 ProgressPacer::next_position() const
{
    const qint64 pos = boundary_ * chunk_;
    return pos <= size_ ? pos : -1;
}

// Call it only while next_position() is not -1, as it advances without checking the size.
int ProgressPacer::take_count()
{
    const int count = int(boundary_);
    boundary_ += every_;
    return count;
}

// ---- copy and move -------------------------------------------------------------

namespace {

void send(const CopyProgress &p, const QString &command)
{
    if (p.send)
        p.send(command);
}

// Turns the copy's advance into the progress grid's commands.
class GridReport : public engine::CopyObserver {
public:
    GridReport(const CopyProgress &progress, int mode) : progress_(progress), mode_(mode) {}

    // The size is known only now, so the pacer built for size 0 is replaced here, before the first
    // stop is asked for.
    void started(qint64 size) override
    {
        started_ = true;
        pacer_ = ProgressPacer(size);
        send(progress_, QStringLiteral("C"));
        send(progress_, QStringLiteral("LCopying file now."));
        if (mode_ == CopyModeCopy)
            send(progress_, QStringLiteral("LCopying file now."));
        else if (mode_ == CopyModeMove)
            send(progress_, QStringLiteral("LMoving file now."));
        if (progress_.show)
            progress_.show();
    }
    qint64 next_stop(qint64) override { return pacer_.next_position(); }
    void copied(qint64 copied) override
    {
        // One advance can pass several boundaries, and each gets its own command. For 1,000,000
        // bytes, a first report of 60,000 copied sends I11 and I21, then stops because 31 lies at
        // 77,500.
        for (qint64 due = pacer_.next_position(); due >= 0 && due <= copied; due = pacer_.next_position())
            send(progress_, QStringLiteral("I") + QString::number(pacer_.take_count()));
    }
    bool was_started() const { return started_; }

private:
    // Held by reference, so the callbacks must outlive the report; it lives only inside one copy
    // call.
    const CopyProgress &progress_;
    int mode_;
    ProgressPacer pacer_{0};
    bool started_ = false;
};

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Whether the two names lead to one file (same device and inode): the same
// name, another spelling of it, a hard or a symbolic link.
bool one_file(const QString &a, const QString &b)
{
    // Equal spellings count as one file even if nothing exists there. Otherwise both must be
    // reachable, and a failed stat means "different", which is the normal case for a new
    // destination.
    if (a == b)
        return true;
    struct stat sa {}, sb {};
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

const QString same_destination_text = QStringLiteral(
    "You tried to copy the file to the same destination folder as it was originally located in !\rThis operation "
    "would not actually accomplish much.\rSo, it was not executed.");

// Returns early with 1 for each refusal, before the engine is called, so nothing has been written
// by then. The engine's result is left in *copy, which a move needs for its verification.
int copy_with_questions(platform::Prompter &ask, const CopyProgress &progress, const QString &source,
                        const QString &destination, int mode, engine::FileCopy *copy,
                        platform::OutputFileOps *outputs)
{
    QString type_text;
    // A destination without a folder part is itself passed to the drive check.
    const QString folder = utilities::folder_part(destination);
    if (!get_drive_type(folder.isEmpty() ? destination : folder, type_text) &&
        !ask.confirm(QStringLiteral("The destination does not seem to be possible to written to.\rDestination media type is: ") +
                     type_text + QStringLiteral("\rDo you want to try anyway (not recomended)")))
        return 1;
    // Comes before the overwrite question, so the user is never offered to overwrite a file with
    // itself.
    if (one_file(source, destination)) {
        ask.information(same_destination_text);
        return 1;
    }
    struct stat st {};
    // lstat does not follow links, so even a link that leads nowhere counts as an existing
    // destination and is asked about.
    if (::lstat(native(destination).constData(), &st) == 0 &&
        !ask.confirm(QStringLiteral("The destination file exits.\rFile:") + destination +
                     QStringLiteral("\r\rDo you want to overwrite it?")))
        return 1;
    // Asked after the questions: the source may have gone meanwhile.
    if (::lstat(native(source).constData(), &st) != 0) {
        ask.information(QStringLiteral("The original file:\r") + source +
                        QStringLiteral("\r\ryou have requested to copy does Not exist. \rThis copy operation will not be performed."));
        return 1;
    }
    // The status comes from lstat, so a symbolic link is turned down here even when it points to a
    // regular file.
    if (!S_ISREG(st.st_mode)) {
        ask.information(QStringLiteral("The file:\r") + source +
                        QStringLiteral("\r\ris not a regular file (a folder, a link or a device).\rThis copy operation will not be performed."));
        return 1;
    }

    GridReport report(progress, mode);
    *copy = engine::copy_regular_file(source, destination, container::Placement::replace, &report, outputs);
    int result = 0;
    switch (copy->status) {
    case engine::CopyStatus::done:
        // The paced counts can stop short of the end: with a step of 10 the last one is 391, as
        // 401 lies past the file. This brings the grid to 400.
        send(progress, QStringLiteral("I400"));
        break;
    // The engine makes its own check for one file, and its finding gets the same message and
    // result as the check above.
    case engine::CopyStatus::same_file:
        ask.information(same_destination_text);
        result = 1;
        break;
    case engine::CopyStatus::source_unusable:
    case engine::CopyStatus::not_created:
    case engine::CopyStatus::read_failed:
        result = -1;
        break;
    case engine::CopyStatus::write_failed:
        result = -2;
        break;
    }
    // "X" is sent after failures too, but only if the observer's start had sent the opening "C".
    if (report.was_started())
        send(progress, QStringLiteral("X"));
    return result;
}

}  // namespace

int copy_file_with_progress(platform::Prompter &prompter, const CopyProgress &progress, const QString &Source,
                            const QString &Destination, int Mode, platform::OutputFileOps *outputs)
{
    engine::FileCopy copy;
    return copy_with_questions(prompter, progress, Source, Destination, Mode, &copy, outputs);
}

int move_file(platform::Prompter &prompter, const CopyProgress &progress, const engine::WipeRun &wipe, const QString &Source,
              const QString &Destination, platform::OutputFileOps *outputs)
{
    engine::FileCopy copy;
    const int r = copy_with_questions(prompter, progress, Source, Destination, CopyModeMove, &copy, outputs);
    // Both kinds of copy failure, -1 and -2, become -1 for a move.
    if (r < 0)
        return -1;
    // What remains is 1, a refusal or a declined question, and the source must stay.
    if (r != 0)
        return r;
    // The copy must be in place and the source still the file that was read.
    if (!engine::copy_verified(copy, Source))
        return -10;
    if (progress.status)
        progress.status(QStringLiteral("Wiping the source file."));
    // The boxes from the removal are shown whether it succeeded or not; only then is the outcome
    // turned into 0 or -10.
    const engine::Outcome removed = engine::remove_moved_source(Source, wipe);
    settings::show_boxes(prompter, removed.boxes);
    return removed.ok() ? 0 : -10;
}

// ---- names -------------------------------------------------------------------------

bool is_single_name(const QString &name)
{
    return engine::is_single_name(name);
}

int rename_in_place(const QString &path, const QString &new_name)
{
    // Checked first because a name with "/" in it could lead out of the folder.
    if (!is_single_name(new_name))
        return 1;
    return engine::rename_in_folder(path, new_name);
}

}  // namespace browser
