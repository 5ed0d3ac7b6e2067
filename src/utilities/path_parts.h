#pragma once

// The parts of a path. "/" is the separator; nothing is looked up on disk
// and the spelling is kept.

#include <QString>

namespace utilities {

// The folder part of path with its trailing "/" ("" when it has no "/").
QString folder_part(const QString &path);
// The part of path after its last "/" (all of it when it has none, "" when
// it ends with "/").
QString file_name_part(const QString &path);
// The extension of path's file name with its dot, ASCII letters lowered
// ("" when the name has no dot; a leading dot counts, ".bashrc" gives
// ".bashrc").
QString lower_extension(const QString &path);

}  // namespace utilities
