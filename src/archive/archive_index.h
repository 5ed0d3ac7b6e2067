#pragma once

// Reading the front of a ".cmp" archive: its prefix (magic, password check,
// header size) and its compressed header, which names the entries and gives
// the size of each one's compressed file. The reader in big_archive_ops takes
// the bytes from the archive's file; list_archive_bytes from memory.

#include "platform/plain/status.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCX_stream;

namespace archive {

inline constexpr char magic_protected[] = "ms211";
inline constexpr char magic_open[] = "ms111";
inline constexpr int prefix_size = 49;  // magic, signature, header size

// Results of read_archive besides a count.
inline constexpr int RA_NOT_OPENED = -1;
inline constexpr int RA_NOT_ARCHIVE = -2;
inline constexpr int RA_HEADER = -3;
inline constexpr int RA_FOLDER = -4;
inline constexpr int RA_STOPPED = -5;
inline constexpr int RA_NOT_CLOSED = -6;

// What an archive's header lists.
struct ArchiveIndex {
    QStringList names;
    QStringList sizes;               // each entry's compressed size, in decimal
    std::int64_t members_begin = 0;  // where the first entry's compressed file starts
};

// Parses a decompressed header into names and sizes (members_begin stays 0).
// A failure when a count, length or size does not fit the bytes, or the
// packed sizes add up to more than members_room bytes (when not negative).
platform::Result<ArchiveIndex> parse_archive_header(const std::vector<unsigned char> &bytes,
                                                    std::int64_t members_room);

// What the first bytes of an archive say.
struct ArchivePrefix {
    bool has_magic = false;  // the first bytes can begin an archive
    bool is_protected = false;
    QString check;  // the 40-digit signature field
};

// Reads the first got bytes of an archive (at most prefix_size are looked
// at). 0, or RA_NOT_ARCHIVE when they are no archive's (has_magic and
// is_protected are set as soon as the magic is read).
int read_archive_prefix(const unsigned char *prefix, std::int64_t got, ArchivePrefix &out);

// Opens bytes [offset, offset + length) of the archive as a stream.
using ArchiveRegion = std::function<std::unique_ptr<TCX_stream>(std::int64_t offset, std::int64_t length)>;

// Reads the header of an archive of file_size bytes whose first got bytes
// are prefix (a prefix read_archive_prefix accepted): its size field, then
// the compressed header from region, parsed. A failure says why the header
// cannot be read.
platform::Result<ArchiveIndex> read_archive_index(const unsigned char *prefix, std::int64_t got,
                                                  std::int64_t file_size, const ArchiveRegion &region);

// A whole archive held in memory, listed as read_archive lists a file
// (without asking for its password).
struct ArchiveListing {
    int code = 0;  // 0, RA_NOT_ARCHIVE or RA_HEADER
    ArchivePrefix prefix;
    ArchiveIndex index;
};
// A failure (with the code) when the bytes are no archive or its header
// cannot be read.
platform::Result<ArchiveListing> list_archive_bytes(const unsigned char *data, std::size_t size);

}  // namespace archive
