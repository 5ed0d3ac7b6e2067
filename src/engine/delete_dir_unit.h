#pragma once

// The interactive secure wipe and the wipe of a folder's files. Main thread
// only: progress goes to the caller's status memo writer; the boxes that
// report failures come back in the outcome, for the caller to show. The wipe
// runs no event loop; a window that wants to stay live while a large file
// is wiped hands in a progress call.

#include "engine/outcome.h"
#include "engine/status_output.h"

#include <QString>

#include <functional>

namespace engine {
using WipeProgress = std::function<void()>;
class WipeFileOps;
// What an interactive wipe takes from its caller: the passes (the main
// window's wipe setting), the status memo's writer (may be empty),
// progress, called after every block written (may be empty), and the file
// operations (none: the real ones).
struct WipeRun {
    int passes = 1;
    StatusSink memo;
    WipeProgress progress;
    WipeFileOps *ops = nullptr;
};

// The interactive code for a file that could not be reopened for its final
// record.
inline constexpr int wipe_not_reopened = -14;

// What an interactive wipe ended with.
struct FileWipe {
    // Done, or Failed with the boxes that report the failure (a file that
    // could not be reopened has none).
    Outcome outcome;
    // 0 wiped; -1 no regular file of that name; -5 attributes not cleared;
    // -6 not opened for a pass; -7 the file has other hard links (nothing
    // done); -10 a record not written; -11 the final flush or close failed;
    // -12 not renamed (deleted under its own name); -13 not deleted;
    // wipe_not_reopened.
    int code = 0;
    // Why the file could not be reopened (wipe_not_reopened), for a memo.
    QString reopen_error;
};
}  // namespace engine

// Wipes path with run.passes passes (see wipe_core.h).
engine::FileWipe wipe_file(const QString &path, const engine::WipeRun &run);

// Wipes a plaintext copy that is no longer needed: nothing when path is
// empty or missing; a copy whose wipe fails or raises is removed unwiped.
// Returns the wipe's boxes, for a caller that shows them.
engine::Boxes wipe_or_remove(const QString &path, const engine::WipeRun &run);

// mask_path is a folder (ending with "/") followed by a mask, e.g. the
// temporary folder + "~@~*.*". Wipes every regular file of the folder whose
// name matches the mask and searches matching subfolders with the same mask;
// names that begin with "." are skipped, symbolic links are neither wiped
// nor followed, folders are kept. A mask ending in ".*" also matches names
// without a dot. A file whose wipe fails or raises is removed unwiped and
// the sweep goes on. Done, with the boxes of the wipes, or Failed without a
// box when the folder does not exist.
engine::Outcome wipe_dir_files(const QString &mask_path, const engine::WipeRun &run);
