#pragma once

// Renaming and moving a thumbnail's file without ever replacing another
// file: a rename to a taken name is refused, a move to a folder where the
// name is taken goes to the first free name " (1)", " (2)", ... and the
// source is wiped only once its copy is complete.

#include "engine/outcome.h"

#include <QString>

namespace viewers {

// True when name can be a file name here (no "/", not empty, "." or "..").
bool plain_file_name(const QString &name);

enum class RenameResult { Done, Taken, Failed, BadName };
// Renames path to new_name in its folder; *new_path is the new full path.
RenameResult rename_keeping_others(const QString &path, const QString &new_name, QString *new_path);

// Copies path into folder (ending with "/") under its name or the first
// free one, then wipes path. 0 moved (*written the copy's path); -1 the copy
// failed (nothing changed); -10 copied but the source could not be wiped.
// boxes receives what the wipe has to say.
int move_to_folder(const QString &path, const QString &folder, QString *written, engine::Boxes &boxes);

}  // namespace viewers
