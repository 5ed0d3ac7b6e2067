// The ID3v1 tag reader over the end of a file held in memory.

#include "viewers/id3_tag.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Id3Fields fields;
    if (parse_id3_tag(reinterpret_cast<const char *>(data), size, fields) && fields.found) {
        if (fields.title.size() > 30 || fields.artist.size() > 30 || fields.album.size() > 30
            || fields.year.size() > 4 || fields.comment.size() > 30)
            __builtin_trap();
    }
    return 0;
}
