#pragma once

// Renaming a thumbnail's file without ever replacing another file: a rename
// to a taken name is refused.

#include <QString>

namespace viewers {

// True when name can be a file name here (no "/", not empty, "." or "..").
bool plain_file_name(const QString &name);

enum class RenameResult { Done, Taken, Failed, BadName };
// Renames path to new_name in its folder; *new_path is the new full path.
RenameResult rename_keeping_others(const QString &path, const QString &new_name, QString *new_path);

}  // namespace viewers
