// The ".cmp" archive reader: its prefix and compressed header from memory,
// then every member's compressed file over its own bytes.

#include "fuzz_common.h"

#include "archive/archive_index.h"
#include "archive/compressed_file.h"
#include "engine/container/container_io.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList names, sizes;
    archive::ArchivePrefix prefix;
    std::int64_t offset = 0;
    QString why;
    if (archive::list_archive_bytes(data, size, names, sizes, prefix, offset, &why) != 0)
        return 0;
    if (names.size() != sizes.size())
        __builtin_trap();
    for (const QString &text : sizes) {
        const std::int64_t packed = text.toLongLong();
        if (offset >= std::int64_t(size))
            break;
        try {
            container::MemoryReader member(data, size, offset, packed);
            std::vector<unsigned char> out;
            std::string error;
            archive::inflate_compressed(member, out, std::int64_t(1) << 24, &error);
        } catch (const std::exception &) {
        }
        offset += packed;
    }
    return 0;
}
