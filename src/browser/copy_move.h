#pragma once

// Copying and moving one file with its questions and the progress grid's
// commands, and the name rules of renaming and of new folders.
//
// A copy is written under a temporary name beside its destination and
// renamed into place only when it is complete, flushed and of the source's
// size; a failure removes only that temporary file, so an existing
// destination is never left half-written. A move wipes its source only
// after the copy is in place and checked.

#include "engine/delete_dir_unit.h"

#include <QString>

#include <functional>

namespace platform {
class OutputFileOps;
class Prompter;
}

namespace browser {

// The counts the progress grid gets while size bytes are copied: a count
// is due at every chunk boundary from boundary every + 1 on, then at every
// every-th one ("I" + the boundary's number).
class ProgressPacer {
public:
    explicit ProgressPacer(qint64 size);
    qint64 chunk() const { return chunk_; }
    int every() const { return every_; }
    // The byte count at which the next count is due (-1 when none is).
    qint64 next_position() const;
    // The count due at next_position(); moves on to the following one.
    int take_count();

private:
    qint64 size_;
    qint64 chunk_;
    int every_;
    qint64 boundary_;  // the next boundary that sends
};

// Where a copy reports: the progress grid's commands ("C", "L" + caption,
// "I" + count, "X") and showing the grid.
struct CopyProgress {
    std::function<void(const QString &command)> send;
    std::function<void()> show;
    // The progress window's status line (the move's wipe step).
    std::function<void(const QString &text)> status;
};

enum CopyMode { CopyModeCopy = 1, CopyModeMove = 2 };

// 0 copied; 1 nothing done (a question declined, or refused: the same
// file, a missing source, a source that is not a regular file); -1 a file
// could not be opened or created, or reading failed; -2 writing failed.
// A failed copy has already removed what it wrote and left a file that was
// at Destination as it was: the caller must not delete Destination. The
// copy goes through outputs (not owned; none: the real file operations), as
// with move_file.
int copy_file_with_progress(platform::Prompter &prompter, const CopyProgress &progress, const QString &Source,
                            const QString &Destination, int Mode, platform::OutputFileOps *outputs = nullptr);

// 0 moved; 1 nothing done; -1 the copy failed (the source is untouched);
// -10 the copy is in place but the source could not be wiped (or changed
// while it was copied, or the copy could not be checked). The source is
// wiped as wipe says.
int move_file(platform::Prompter &prompter, const CopyProgress &progress, const engine::WipeRun &wipe,
              const QString &Source, const QString &Destination, platform::OutputFileOps *outputs = nullptr);

// ---- names ----------------------------------------------------------------

// Whether name can be one component of a path: not empty, no "/" or NUL,
// not "." or "..".
bool is_single_name(const QString &name);

// Renames path within its own folder to new_name, never replacing an
// existing file. 0 renamed; 1 new_name is not a single name; EEXIST when it
// is taken; another errno value when the rename failed.
int rename_in_place(const QString &path, const QString &new_name);

}  // namespace browser
