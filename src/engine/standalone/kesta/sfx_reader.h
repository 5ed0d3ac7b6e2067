#pragma once

// Reads the header and the entry table of a self-extracting file: the
// trailer at its end gives the header's offset.

#include "platform/plain/status.h"

#include <cstdint>
#include <string>
#include <vector>

class TCX_stream;

namespace kesta {

struct SfxEntry {
    std::string name;          // as stored (bytes)
    std::uint64_t offset = 0;  // of the entry's data in the file
    std::uint64_t size = 0;
};

struct SfxContents {
    std::int32_t is_protected = 0;
    std::int32_t has_encrypted = 0;
    std::string signature;  // 40 characters
    std::vector<SfxEntry> entries;
};

// Longest entry name accepted.
inline constexpr std::uint32_t max_name_length = 4096;

// Fills contents from file (the whole self-extracting file). Every field is
// checked against the file's size; the entries must end exactly where the
// trailer starts. A failure with a short reason when the file is not a whole
// self-extracting file.
platform::Status read_sfx_contents(TCX_stream &file, SfxContents &contents);

}  // namespace kesta
