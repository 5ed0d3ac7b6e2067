// Drive, folder and system information.

#include "utilities/path_parts.h"
#include "utilities/some_utility_functions.h"

#include "platform/files.h"
#include "platform/system_info.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <limits>

namespace utilities {

// Gives an empty string for a path that does not start with "/". Otherwise the result ends with
// "/", and the path itself need not exist: for "/mnt/disk/new/a.txt" with only "/mnt/disk"
// present, the volume holding "/mnt/disk" is returned.
QString volume_root(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    // The nearest folder that exists, then the mount point that holds it.
    QString existing = QDir::cleanPath(path);
    // Each turn drops the last part of the path. The test for "/" ends the loop, since the parent
    // of "/" is "/" again.
    while (!QFileInfo(existing).isDir() && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    const QStorageInfo storage(existing);
    QString root = storage.isValid() ? storage.rootPath() : QStringLiteral("/");
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

}  // namespace utilities

// type_text is set on every way out, also when the result is false. A CD-ROM gets its proper text
// but returns false, like an unknown type or a missing root.
bool get_drive_type(const QString &path, QString &type_text)
{
    if (!path.startsWith(QLatin1Char('/'))) {
        type_text = QStringLiteral("Path is incorrect. \rPath: [") + path + QLatin1Char(']');
        return false;
    }
    // Only the volume counts, so a path still to be made is asked about too.
    switch (platform::drive_type(utilities::volume_root(path))) {
    case platform::DriveType::NoRootDir:
        type_text = QStringLiteral("<Error- Root dir does not exist>");
        return false;
    case platform::DriveType::Removable:
        type_text = QStringLiteral("<Removable Media>");
        return true;
    case platform::DriveType::Fixed:
        type_text = QStringLiteral("<Hard Disk>");
        return true;
    case platform::DriveType::Remote:
        type_text = QStringLiteral("<Network_drive>");
        return true;
    case platform::DriveType::CdRom:
        type_text = QStringLiteral("<CD_ROM>");
        return false;
    case platform::DriveType::RamDisk:
        type_text = QStringLiteral("<Ram Disk>");
        return true;
    case platform::DriveType::Unknown:
        break;
    }
    type_text = QStringLiteral("<unknown>");
    return false;
}

namespace {

// a * b * c, or the largest 64-bit value when it does not fit.
qint64 product(quint64 a, quint64 b, quint64 c)
{
    // Worked out in 128 bits so that the value can be compared with the 64-bit limit before it is
    // narrowed.
    unsigned __int128 p = static_cast<unsigned __int128>(a) * b * c;
    const auto top = static_cast<unsigned __int128>(std::numeric_limits<qint64>::max());
    return p > top ? std::numeric_limits<qint64>::max() : qint64(p);
}

// An unsigned value above the signed range is held at the largest qint64; a plain cast would make
// it negative.
qint64 clamp64(quint64 v)
{
    return v > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                           : qint64(v);
}

}  // namespace

// Builds one text with its lines parted by "\r". A path without a volume is kept as it is, so
// get_drive_type supplies its "Path is incorrect" text and the figures stay at their defaults.
QString drive_information(const QString &path)
{
    QString root = utilities::volume_root(path);
    if (root.isEmpty())
        root = path;
    platform::DiskFree free;
    if (!root.isEmpty() && root.startsWith(QLatin1Char('/')))
        free = platform::disk_free_space(root);
    // After a failed query nothing it may have filled in is used; the figures come from a fresh
    // DiskFree.
    if (!free.ok)
        free = platform::DiskFree{};
    QString type_text;
    // The result is ignored, because the text is wanted for the types that return false too.
    get_drive_type(root, type_text);

    // Bytes are clusters x sectors per cluster x bytes per sector: 1000 clusters of 8 sectors of
    // 512 bytes make 4096000.
    const qint64 total_bytes =
        product(free.total_clusters, free.sectors_per_cluster, free.bytes_per_sector);
    const qint64 free_bytes =
        product(free.free_clusters, free.sectors_per_cluster, free.bytes_per_sector);

    const QString text =
        QStringLiteral("Drive [") + root + QStringLiteral("]") + QStringLiteral("\r\r")
        + QStringLiteral("Drive type        ") + type_text + QStringLiteral("\r")
        + QStringLiteral("Sectors/Cluster  : ")
        + int_to_str_thousands(clamp64(free.sectors_per_cluster)) + QStringLiteral("\r")
        + QStringLiteral("Bytes/Sector      : ")
        + int_to_str_thousands(clamp64(free.bytes_per_sector)) + QStringLiteral("\r")
        + QStringLiteral("Free Clusters     : ")
        + int_to_str_thousands(clamp64(free.free_clusters)) + QStringLiteral("\r")
        + QStringLiteral("Total Clusters    : ")
        + int_to_str_thousands(clamp64(free.total_clusters)) + QStringLiteral("\r")
        + QStringLiteral("Total bytes        : ") + int_to_str_thousands(total_bytes)
        + QStringLiteral("\r") + QStringLiteral("Free bytes         : ")
        + int_to_str_thousands(free_bytes);
    return text;
}

// The figures are overwritten in any case. The two texts change only when the platform reports
// something, so the caller can put fallback texts in them beforehand.
void get_system_information(qint64 &total_phys, qint64 &avail_phys, qint64 &memory_load,
                            qint64 &total_page_file, qint64 &avail_page_file,
                            qint64 &total_virtual, qint64 &avail_virtual,
                            QString &processor_text, QString &platform_text)
{
    const platform::MemoryStatus m = platform::memory_status();
    total_phys = m.total_phys;
    avail_phys = m.avail_phys;
    memory_load = m.memory_load;
    total_page_file = m.total_page_file;
    avail_page_file = m.avail_page_file;
    total_virtual = m.total_virtual;
    avail_virtual = m.avail_virtual;
    const platform::SystemInfo info = platform::system_info();
    if (!info.processor.isEmpty())
        processor_text = info.processor;
    if (!info.platform.isEmpty())
        platform_text = info.platform;
}

// The three physical memory figures of get_system_information, without asking for the processor
// and platform.
void get_memory_status(qint64 &total_phys, qint64 &avail_phys, qint64 &memory_load)
{
    const platform::MemoryStatus m = platform::memory_status();
    total_phys = m.total_phys;
    avail_phys = m.avail_phys;
    memory_load = m.memory_load;
}

void get_window_metrics(int &frame_height, int &caption_height, int &scroll_bar_width)
{
    const platform::WindowMetrics m = platform::window_metrics();
    frame_height = m.frame_height;
    caption_height = m.caption_height;
    scroll_bar_width = m.scroll_bar_width;
}

namespace {

// The entries of folder that match mask, in name order; "." and ".." are
// never among them.
QFileInfoList matching_entries(const QString &folder, const QString &mask)
{
    QFileInfoList out;
    // QDir lists everything, hidden entries included, and mask_matches does the choosing. Folders
    // pass through the mask as well, so the recursive walks below enter only folders whose own
    // names match it.
    const QFileInfoList all = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : all)
        if (utilities::mask_matches(mask, entry.fileName()))
            out.append(entry);
    return out;
}

// Folder and mask parts of a mask path ("/a/b/*.*" -> "/a/b/", "*.*").
void split_mask_path(const QString &mask_path, QString &folder, QString &mask)
{
    folder = utilities::folder_part(mask_path);
    mask = utilities::file_name_part(mask_path);
}

// Walks depth first and appends full paths, with a subfolder's files standing where its name
// sorts. folder must end with "/", since names are joined straight onto it. excluded_ext must be
// lower case already, as only the file's extension is lowered here; empty excludes nothing.
void list_files(const QString &folder, const QString &mask, bool recurse, QStringList &list,
                bool include_hidden, const QString &excluded_ext)
{
    for (const QFileInfo &entry : matching_entries(folder, mask)) {
        const QString name = entry.fileName();
        // Tested before isDir(), which follows links: a link to a parent folder would otherwise
        // send the walk round in circles.
        if (entry.isSymLink())
            continue;  // never followed, never listed
        if (entry.isDir()) {
            if (recurse)  // hidden folders are searched too
                list_files(folder + name + QLatin1Char('/'), mask, true, list, include_hidden,
                           excluded_ext);
            continue;
        }
        if (!entry.isFile())
            continue;  // sockets, pipes, devices
        if (!include_hidden && name.startsWith(QLatin1Char('.')))
            continue;
        if (!excluded_ext.isEmpty()
            && utilities::ascii_lower(utilities::extract_file_ext(name)) == excluded_ext)
            continue;
        list.append(folder + name);
    }
}

// Adds to the counters it is given and never clears them, which lets all levels of the recursion
// share one set. folder must end with "/".
void dir_statistics(const QString &folder, const QString &mask, bool recurse,
                    std::int32_t &file_count, qint64 &total_bytes, std::int32_t &image_count,
                    std::int32_t &encrypted_count, std::int32_t &folder_count)
{
    for (const QFileInfo &entry : matching_entries(folder, mask)) {
        // Unlike list_files, which searches hidden folders, this leaves out a dot folder together
        // with all it contains.
        if (entry.isSymLink() || entry.fileName().startsWith(QLatin1Char('.')))
            continue;  // dot names are neither counted nor searched
        if (entry.isDir()) {
            // A subfolder is counted even when recurse is off and its contents are not.
            ++folder_count;
            if (recurse)
                dir_statistics(folder + entry.fileName() + QLatin1Char('/'), mask, true,
                               file_count, total_bytes, image_count, encrypted_count,
                               folder_count);
            continue;
        }
        if (!entry.isFile())
            continue;
        ++file_count;
        total_bytes += entry.size();
        const QString ext = utilities::ascii_lower(utilities::extract_file_ext(entry.fileName()));
        // The two tests are independent of each other, and both compare the lower-case extension
        // with its dot.
        if (is_image_file(ext))
            ++image_count;
        if (ext == QLatin1String(".mvo") || ext == QLatin1String(".mvn"))
            ++encrypted_count;
    }
}

}  // namespace

// Files are appended to list, which is not emptied first. A folder that does not exist fails with
// an empty text, an exception during the walk with a message; in the second case the files found
// so far stay in list.
platform::Status list_files_of_dir(const QString &mask_path, bool recurse, QStringList &list,
                                   bool include_hidden, const QString &excluded_ext)
{
    QString folder, mask;
    split_mask_path(mask_path, folder, mask);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return platform::Status::failure(std::string());
    try {
        // Lowered once here, because list_files compares it with lower-case extensions at every
        // level.
        list_files(folder, mask, recurse, list, include_hidden,
                   utilities::ascii_lower(excluded_ext));
    } catch (const std::exception &) {
        return platform::Status::failure("Aborted the current operation.");
    }
    return {};
}

// Returns false with the counters untouched when the folder does not exist. Otherwise the results
// are added to what the counters hold, so the caller sets them to zero for a fresh count.
bool get_dir_statistics(const QString &mask_path, bool recurse, std::int32_t &file_count,
                        qint64 &total_bytes, std::int32_t &image_count,
                        std::int32_t &encrypted_count, std::int32_t &folder_count)
{
    QString folder, mask;
    split_mask_path(mask_path, folder, mask);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    dir_statistics(folder, mask, recurse, file_count, total_bytes, image_count, encrypted_count,
                   folder_count);
    return true;
}
