#pragma once

// Copying one regular file safely, and the name rules of renaming.
//
// The copy is written under a temporary name beside its destination (mode
// 0600) and renamed into place only when it is complete, flushed and of the
// source's size; it then gets the source's permission bits. A failure
// removes only that temporary file, so a file already at the destination is
// left as it was. Two names of one file (a hard link, a symbolic link,
// another spelling) are refused before anything is written.

#include "engine/container/container_io.h"
#include "engine/delete_dir_unit.h"
#include "engine/outcome.h"

#include <QString>

namespace engine {

// Told how a copy advances. All calls come from the copying thread.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    // Both files are open; size bytes are about to be copied.
    virtual void started(qint64 /*size*/) {}
    // The next byte count after copied at which the observer wants to hear
    // of the copy (copied() is then called with exactly that count), or -1
    // when any block size will do.
    virtual qint64 next_stop(qint64 /*copied*/) { return -1; }
    // copied bytes are written (to the output's buffer).
    virtual void copied(qint64 /*copied*/) {}
};

enum class CopyStatus {
    done,
    source_unusable,   // the source could not be opened, or is no regular file
    same_file,         // the destination is the source under another name
    not_created,       // the temporary output could not be created
    read_failed,       // reading failed, or the source ended early
    write_failed,      // writing, flushing or placing the copy failed
};

struct FileCopy {
    // Done, or Failed (the caller tells the user, by status); once the copy
    // is in place, written holds the name it took (the destination, or a
    // free numbered name).
    Outcome outcome;
    CopyStatus status = CopyStatus::source_unusable;
    qint64 size = 0;
    // The source as it was read, and the copy as it was written.
    container::FileState source;
    container::FileState copy;
};

// Copies the regular file source (a symbolic link is not followed) to
// destination. Placement::replace replaces a file named destination (a link
// there is replaced, not followed); Placement::keep_others takes the first
// free numbered name instead. The copy goes through ops (none: the real file
// operations).
FileCopy copy_regular_file(const QString &source, const QString &destination,
                           container::Placement placement, CopyObserver *observer = nullptr,
                           platform::OutputFileOps *ops = nullptr);

// After a done copy: the copy is still under its name with the source's
// size, and source is still the file that was read, unchanged.
bool copy_verified(const FileCopy &copy, const QString &source);

// Removes the source of a verified move: wiped as run says, or, when other
// hard links keep its bytes, only this name removed. Failed, with what the
// wipe has to say, when it could not be removed.
Outcome remove_moved_source(const QString &source, const WipeRun &run);

// Whether name can be one component of a path: not empty, no "/" or NUL,
// not "." or "..".
bool is_single_name(const QString &name);

// Renames path to new_name in path's own folder, never replacing anything
// that has that name. 0; EINVAL when new_name is not a single name; EEXIST
// when it is taken; another errno value when the rename failed.
int rename_in_folder(const QString &path, const QString &new_name);

}  // namespace engine
