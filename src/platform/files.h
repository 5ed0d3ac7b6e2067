#pragma once

// Files on Linux in the shapes the program expects of the platform:
// exclusive temporary files, attribute words, drive kinds and free space.

#include "platform/plain/status.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace platform {

// Attribute bits as the program uses them.
constexpr quint32 FILE_ATTRIBUTE_READONLY = 1;
constexpr quint32 FILE_ATTRIBUTE_HIDDEN = 2;
constexpr quint32 FILE_ATTRIBUTE_SYSTEM = 4;
constexpr quint32 FILE_ATTRIBUTE_DIRECTORY = 16;
constexpr quint32 FILE_ATTRIBUTE_ARCHIVE = 32;
constexpr quint32 INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Read-only is the owner's missing write bit; hidden is a leading "." in the
// name; system and archive are always clear. INVALID_FILE_ATTRIBUTES when the
// path cannot be read (symbolic links are not followed).
quint32 get_file_attributes(const QString &path);
// Applies the read-only bit (sets or clears the owner's write bit); the other
// bits cannot be changed and are ignored. false when the change fails.
bool set_file_attributes(const QString &path, quint32 attributes);

// Creates a new empty file in folder, exclusively (O_EXCL) with mode 0600,
// named prefix (its first three characters) + four hex digits + ".tmp", and
// returns its full path; a failure carries the system's message.
Result<QString> create_unique_temp_file(const QString &folder, const QString &prefix);

// The system's message for errno.
QString system_error_text(int error_number);

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

// The kind of the volume that holds path (by its file-system type and
// device); NoRootDir when the path does not exist.
DriveType drive_type(const QString &path);

struct DiskFree {
    quint64 sectors_per_cluster = 0;
    quint64 bytes_per_sector = 0;
    quint64 free_clusters = 0;
    quint64 total_clusters = 0;
    bool ok = false;
};
// The volume's figures (statvfs, 64-bit): a sector is the file system's
// fragment size (f_frsize) and a cluster is one sector, so clusters times
// bytes per sector gives the size in bytes. Free clusters are the ones this
// user may fill (f_bavail).
DiskFree disk_free_space(const QString &path);

struct Volume {
    QString root;          // mount point, ending with "/"
    QString name;          // a display name
    DriveType type = DriveType::Unknown;
};
// The mounted volumes a person would see (real file systems, no pseudo ones,
// nothing under /proc, /sys, /dev or /run but removable media in /run/media,
// no single files bound into place), in mount order.
QList<Volume> mounted_volumes();

// ---- the pieces of drive_type, for tests and for callers that list mounts

// The kind of a volume by its file-system type: tmpfs and ramfs RamDisk,
// iso9660 and udf CdRom, network file systems Remote, otherwise Removable when
// its block device is removable and Fixed when not; Unknown for an empty type.
DriveType classify_volume(const QString &fs_type, bool removable_device);
// proc, sysfs, cgroup and the like: mounts that hold no user files.
bool is_pseudo_file_system(const QString &fs_type);
// Whether the block device "major:minor" is removable, by the "removable"
// flag of its disk under sys_root ("/sys/dev/block/<major:minor>").
bool is_removable_block_device(const QString &major_minor,
                               const QString &sys_root = QStringLiteral("/sys"));

struct MountEntry {
    QString device_number;  // "major:minor"
    QString mount_point;    // as mounted, no trailing "/" except for the root
    QString fs_type;
    QString source;         // the device or share
};
// The lines of /proc/self/mountinfo, in order.
QList<MountEntry> parse_mountinfo(const QByteArray &text);
QList<MountEntry> mount_table();

}  // namespace platform
