/*
 * Splits a path at its last "/" by text alone: "a/b.txt" gives "a/" and "b.txt", "a/" gives "a/"
 * and "".
 */
#include "platform/plain/path_parts.h"

namespace platform {

std::string folder_of(const std::string &path)
{
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        return "./";
    return path.substr(0, cut + 1);
}

std::string file_name_of(const std::string &path)
{
    const std::size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace platform
