#pragma once

// The parts of a path, in plain C++ (the container code and the extractor
// stub use them; the Qt side has utilities/path_parts.h). "/" is the
// separator; nothing is looked up on disk and the spelling is kept.

#include <string>

namespace platform {

// The folder part of path with its trailing "/" ("./" when path has none).
std::string folder_of(const std::string &path);
// The part of path after its last "/" (all of it when it has none, "" when
// it ends with "/").
std::string file_name_of(const std::string &path);

}  // namespace platform
