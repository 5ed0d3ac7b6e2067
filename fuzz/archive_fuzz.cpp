// The ".cmp" archive reader: its prefix and compressed header from memory,
// then every member's compressed file over its own bytes, and where
// extraction would put each member's name, with and without its folders:
// never outside the chosen folder.

#include "fuzz_common.h"

#include "archive/archive_index.h"
#include "archive/big_archive_ops.h"
#include "archive/compressed_file.h"
#include "engine/container/container_io.h"

#include <QDir>
#include <QTemporaryDir>

#include <vector>

namespace {

// The folder extracted into: a scratch folder with a subfolder and a link
// out of it, so that names meet both.
const QString &destination()
{
    static QTemporaryDir scratch;
    static const QString dest = [] {
        const QString d = scratch.path() + QStringLiteral("/out");
        QDir().mkpath(d + QStringLiteral("/sub"));
        QFile::link(scratch.path(), d + QStringLiteral("/up"));
        return d;
    }();
    return dest;
}

bool inside(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/')) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// A member's place is inside the destination by its name, and, where its
// folder exists, once links are followed.
bool placed_inside(const QString &folder, const QString &target)
{
    static const QString real_destination = QDir(destination()).canonicalPath();
    if (!inside(target, destination()))
        return false;
    const QString real_folder = QDir(folder).canonicalPath();
    return real_folder.isEmpty() || real_folder == real_destination || inside(real_folder, real_destination);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const platform::Result<archive::ArchiveListing> listed = archive::list_archive_bytes(data, size);
    if (!listed)
        return 0;
    const QStringList &names = listed.value.index.names;
    const QStringList &sizes = listed.value.index.sizes;
    std::int64_t offset = listed.value.index.members_begin;
    if (names.size() != sizes.size())
        __builtin_trap();
    for (const QString &name : names) {
        for (const bool restore_paths : {false, true}) {
            const platform::Result<archive::EntryTarget> placed =
                archive::entry_target(name, destination(), restore_paths);
            if (!placed)
                continue;
            if (!placed_inside(placed.value.folder, placed.value.target))
                __builtin_trap();  // a member named outside the chosen folder
        }
    }
    for (const QString &text : sizes) {
        const std::int64_t packed = text.toLongLong();
        if (offset >= std::int64_t(size))
            break;
        try {
            container::MemoryReader member(data, size, offset, packed);
            std::vector<unsigned char> out;
            archive::inflate_compressed(member, out, std::int64_t(1) << 24);
        } catch (const std::exception &) {
        }
        offset += packed;
    }
    return 0;
}
