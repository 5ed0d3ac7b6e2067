#pragma once

// Files on Linux in the shapes the program expects of the platform:
// exclusive temporary files, attribute words, drive kinds and free space.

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
// returns its full path. On failure returns an empty text and sets error to
// the system's message.
QString create_unique_temp_file(const QString &folder, const QString &prefix, QString *error);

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
// The volume's figures (statvfs): a cluster is one file-system block, a
// sector is its fragment size.
DiskFree disk_free_space(const QString &path);

struct Volume {
    QString root;          // mount point, ending with "/"
    QString name;          // a display name
    DriveType type = DriveType::Unknown;
};
// The mounted volumes a person would see (real file systems, no pseudo ones).
QList<Volume> mounted_volumes();

}  // namespace platform
