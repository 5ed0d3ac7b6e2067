#include "archive/archive_index.h"

#include "archive/compressed_file.h"
#include "engine/container/container_io.h"
#include "engine/container/little_endian.h"
#include "engine/engine_paths.h"

#include <algorithm>

namespace archive {

namespace {

using container::get_le32;

// Largest decompressed header accepted.
constexpr std::int64_t header_limit = std::int64_t(256) << 20;

}  // namespace

bool parse_archive_header(const std::vector<unsigned char> &bytes, QStringList &Names, QStringList &Sizes,
                          std::int64_t members_room, QString *error)
{
    Names.clear();
    const std::size_t total = bytes.size();
    if (total < 4) {
        *error = QStringLiteral("the header is shorter than its entry count");
        return false;
    }
    const std::int32_t count = get_le32(bytes.data());
    // Every entry takes at least its two 4-byte fields.
    if (count < 0 || std::int64_t(count) > std::int64_t(total - 4) / 8) {
        *error = QStringLiteral("the entry count does not fit the header");
        return false;
    }
    std::size_t pos = 4;
    std::int64_t packed_total = 0;
    QStringList names;
    QStringList sizes;
    names.reserve(count);
    sizes.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) {
        if (total - pos < 4) {
            *error = QStringLiteral("the header ends inside an entry");
            return false;
        }
        const std::int32_t length = get_le32(bytes.data() + pos);
        pos += 4;
        if (length < 0 || std::size_t(length) > total - pos || total - pos - std::size_t(length) < 4) {
            *error = QStringLiteral("a name length does not fit the header");
            return false;
        }
        names.append(engine::stored_name_text(
            std::string(reinterpret_cast<const char *>(bytes.data() + pos), std::size_t(length))));
        pos += std::size_t(length);
        const std::int32_t packed = get_le32(bytes.data() + pos);
        pos += 4;
        if (packed < 4) {
            *error = QStringLiteral("a member size is not possible");
            return false;
        }
        packed_total += packed;
        if (members_room >= 0 && packed_total > members_room) {
            *error = QStringLiteral("the members go past the end of the archive");
            return false;
        }
        sizes.append(QString::number(packed));
    }
    Names = names;
    Sizes += sizes;
    return true;
}

int read_archive_prefix(const unsigned char *prefix, std::int64_t got, ArchivePrefix &out)
{
    if (got < 5 || (prefix[0] != 'm' && prefix[0] != 's'))
        return RA_NOT_ARCHIVE;
    out.has_magic = true;
    out.is_protected = prefix[2] == '2';
    if (got < 45)
        return RA_NOT_ARCHIVE;
    out.check = QString::fromLatin1(reinterpret_cast<const char *>(prefix + 5), 40);
    return 0;
}

bool read_archive_index(const unsigned char *prefix, std::int64_t got, std::int64_t file_size,
                        const ArchiveRegion &region, QStringList &Names, QStringList &Sizes,
                        std::int64_t &members_begin, QString *why)
{
    if (got < prefix_size) {
        *why = QStringLiteral("the archive ends inside its header size");
        return false;
    }
    const std::int32_t header_size = get_le32(prefix + 45);
    if (header_size < 4 || header_size > file_size - prefix_size) {
        *why = QStringLiteral("the header size does not fit the archive");
        return false;
    }
    std::vector<unsigned char> header;
    try {
        const std::unique_ptr<TCX_stream> reader = region(prefix_size, header_size);
        const Inflation inflation = inflate_compressed(*reader, header, header_limit);
        if (!inflation.outcome.ok()) {
            *why = inflation.outcome.boxes.value(0).text;
            return false;
        }
    } catch (const container::ReadError &e) {
        *why = QString::fromStdString(e.what());
        return false;
    }
    members_begin = prefix_size + std::int64_t(header_size);
    // Members past the end (an archive cut short) are listed; extraction
    // stops at the first of them.
    return parse_archive_header(header, Names, Sizes, -1, why);
}

int list_archive_bytes(const unsigned char *data, std::size_t size, QStringList &Names,
                       QStringList &Sizes, ArchivePrefix &prefix, std::int64_t &members_begin,
                       QString *why)
{
    const std::int64_t file_size = std::int64_t(size);
    const std::int64_t got = std::min<std::int64_t>(file_size, prefix_size);
    if (read_archive_prefix(data, got, prefix) != 0)
        return RA_NOT_ARCHIVE;
    auto region = [&](std::int64_t offset, std::int64_t length) -> std::unique_ptr<TCX_stream> {
        return std::make_unique<container::MemoryReader>(data, size, offset, length);
    };
    if (!read_archive_index(data, got, file_size, region, Names, Sizes, members_begin, why))
        return RA_HEADER;
    return 0;
}

}  // namespace archive
