/*
 * Reads the list of entries of an archive without unpacking the members. read_archive_prefix
 * checks the fixed bytes at the start, read_archive_index inflates the header behind them, and
 * parse_archive_header splits that into names and sizes. list_archive_bytes runs these steps in
 * order on bytes in memory, while read_archive_index itself takes a region callback and so does
 * not depend on where the bytes are kept.
 */
#include "archive/archive_index.h"

#include "archive/compressed_file.h"
#include "engine/container/container_io.h"
#include "engine/container/little_endian.h"
#include "engine/engine_paths.h"
#include "platform/status_text.h"

#include <algorithm>
#include <utility>

namespace archive {

namespace {

using container::get_le32;

// Largest decompressed header accepted.
constexpr std::int64_t header_limit = std::int64_t(256) << 20;

}  // namespace

// The header is a 4-byte count followed, for each entry, by a 4-byte name length, the name and a
// 4-byte packed size. One entry named "a" thus takes 4 + 4 + 1 + 4 = 13 bytes. A negative
// members_room turns off the check against the archive's end.
platform::Result<ArchiveIndex> parse_archive_header(const std::vector<unsigned char> &bytes,
                                                    std::int64_t members_room)
{
    const auto refuse = [](const char *why) -> platform::Result<ArchiveIndex> {
        return {{}, platform::Status::failure(why)};
    };
    const std::size_t total = bytes.size();
    if (total < 4)
        return refuse("the header is shorter than its entry count");
    // The count is tested before reserve uses it, so a damaged count cannot ask for huge lists: a
    // header of 20 bytes allows at most (20 - 4) / 8 = 2 entries.
    const std::int32_t count = get_le32(bytes.data());
    // Every entry takes at least its two 4-byte fields.
    if (count < 0 || std::int64_t(count) > std::int64_t(total - 4) / 8)
        return refuse("the entry count does not fit the header");
    std::size_t pos = 4;
    std::int64_t packed_total = 0;
    platform::Result<ArchiveIndex> index;
    QStringList &names = index.value.names;
    QStringList &sizes = index.value.sizes;
    names.reserve(count);
    sizes.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) {
        // pos never passes total, so this unsigned subtraction cannot wrap.
        if (total - pos < 4)
            return refuse("the header ends inside an entry");
        const std::int32_t length = get_le32(bytes.data() + pos);
        pos += 4;
        // The order matters: the last subtraction is valid only once length is known to fit. With
        // 10 bytes left, a length of 6 passes, leaving exactly the 4 bytes of the size field, and
        // 7 is refused.
        if (length < 0 || std::size_t(length) > total - pos || total - pos - std::size_t(length) < 4)
            return refuse("a name length does not fit the header");
        names.append(engine::stored_name_text(
            std::string(reinterpret_cast<const char *>(bytes.data() + pos), std::size_t(length))));
        pos += std::size_t(length);
        const std::int32_t packed = get_le32(bytes.data() + pos);
        pos += 4;
        if (packed < 4)
            return refuse("a member size is not possible");
        packed_total += packed;
        if (members_room >= 0 && packed_total > members_room)
            return refuse("the members go past the end of the archive");
        sizes.append(QString::number(packed));
    }
    return index;
}

int read_archive_prefix(const unsigned char *prefix, std::int64_t got, ArchivePrefix &out)
{
    if (got < 5 || (prefix[0] != 'm' && prefix[0] != 's'))
        return RA_NOT_ARCHIVE;
    // Set before the second length test, so a file cut off after 5 to 44 bytes still reports these
    // two values along with the error code.
    out.has_magic = true;
    out.is_protected = prefix[2] == '2';
    if (got < 45)
        return RA_NOT_ARCHIVE;
    out.check = QString::fromLatin1(reinterpret_cast<const char *>(prefix + 5), 40);
    return 0;
}

platform::Result<ArchiveIndex> read_archive_index(const unsigned char *prefix, std::int64_t got,
                                                  std::int64_t file_size, const ArchiveRegion &region)
{
    if (got < prefix_size)
        return {{}, platform::Status::failure("the archive ends inside its header size")};
    const std::int32_t header_size = get_le32(prefix + 45);
    // Keeps the region asked for below inside the file: with 100 bytes after the prefix, a header
    // size of 100 passes and 101 does not.
    if (header_size < 4 || header_size > file_size - prefix_size)
        return {{}, platform::Status::failure("the header size does not fit the archive")};
    std::vector<unsigned char> header;
    try {
        const std::unique_ptr<TCX_stream> reader = region(prefix_size, header_size);
        const Inflation inflation = inflate_compressed(*reader, header, header_limit);
        if (!inflation.outcome.ok())
            return {{}, platform::failure(inflation.outcome.boxes.value(0).text)};
    } catch (const container::ReadError &e) {
        return {{}, platform::Status::failure(e.what())};
    }
    // Members past the end (an archive cut short) are listed; extraction
    // stops at the first of them.
    platform::Result<ArchiveIndex> index = parse_archive_header(header, -1);
    // The members start right after the header as stored, so its compressed size counts here, not
    // the inflated one.
    if (index)
        index.value.members_begin = prefix_size + std::int64_t(header_size);
    return index;
}

platform::Result<ArchiveListing> list_archive_bytes(const unsigned char *data, std::size_t size)
{
    platform::Result<ArchiveListing> listed;
    const std::int64_t file_size = std::int64_t(size);
    const std::int64_t got = std::min<std::int64_t>(file_size, prefix_size);
    if (read_archive_prefix(data, got, listed.value.prefix) != 0) {
        listed.value.code = RA_NOT_ARCHIVE;
        listed.status = platform::Status::failure("the bytes are no archive");
        return listed;
    }
    // The callback refers to this function's arguments and copies no bytes itself; it is used only
    // during the read_archive_index call below.
    auto region = [&](std::int64_t offset, std::int64_t length) -> std::unique_ptr<TCX_stream> {
        return std::make_unique<container::MemoryReader>(data, size, offset, length);
    };
    platform::Result<ArchiveIndex> index = read_archive_index(data, got, file_size, region);
    if (!index) {
        // A code of its own lets the caller tell a damaged header from bytes that are no archive;
        // the prefix read above stays filled in.
        listed.value.code = RA_HEADER;
        listed.status = std::move(index.status);
        return listed;
    }
    listed.value.index = std::move(index.value);
    return listed;
}

}  // namespace archive
