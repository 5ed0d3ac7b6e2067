/*
 * Answers questions about files and volumes with POSIX calls and the kernel's mount table. A drive
 * kind comes from a chain: the path is made canonical, matched to the mount that holds it, and
 * that mount is judged by its file-system type and, if that does not settle it, by the removable
 * flag in sysfs. The volume list applies the same judgement to the mounts that remain after
 * filtering. The mount table is not cached, so each question reads it afresh. Failures come back
 * as special values or as a Result with the system's message.
 */
#include "platform/files.h"

#include "platform/status_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Where the result is used as a temporary, its constData() lives only until the end of that full
// expression.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// The last name of a path, trailing slashes ignored.
QString last_name(const QString &path)
{
    QString p = path;
    // The size check keeps a lone slash from being emptied. For it the function returns an empty
    // string, while /mnt/usb/ gives usb.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// Undoes the octal escapes (\040 for a space, ...) of the mount table.
QString unescape_mount_field(const QByteArray &field)
{
    // Bytes are collected first and decoded at the end, because one non-ASCII character may span
    // several bytes.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // For \040 the digits are read as octal, giving 32, a space, and i skips them. A backslash
        // whose next three characters do not parse as octal is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out.append(static_cast<char>(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

// A file that cannot be opened reads as empty, which the callers take as no mounts or as not
// removable.
QByteArray read_small_file(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

QString system_error_text(int error_number)
{
    return QString::fromStdString(std::error_code(error_number, std::generic_category()).message());
}

quint32 get_file_attributes(const QString &path)
{
    // lstat reports on a link itself, so a dangling link still has attributes.
    struct stat st;
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    quint32 attrs = 0;
    if (S_ISDIR(st.st_mode))
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    // Only the owner's bit counts: mode 0464 is read-only here although the group may write.
    if ((st.st_mode & S_IWUSR) == 0)
        attrs |= FILE_ATTRIBUTE_READONLY;
    const QString name = last_name(path);
    if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String(".."))
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    return attrs;
}

bool set_file_attributes(const QString &path, quint32 attributes)
{
    struct stat st;
    const QByteArray p = native(path);
    if (path.isEmpty() || ::lstat(p.constData(), &st) != 0)
        return false;
    // A symbolic link has no mode of its own; changing it would change its
    // target.
    if (S_ISLNK(st.st_mode))
        return false;
    // The owner's write bit is the only one that changes: with read-only 0644 becomes 0444,
    // without it 0444 becomes 0644. Group and other write bits stay as they are.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR);
    else
        mode |= S_IWUSR;
    // Without a chmod here, a file of another user whose bit already fits counts as success.
    if (mode == (st.st_mode & 07777))
        return true;
    return ::chmod(p.constData(), mode) == 0;
}

Result<QString> create_unique_temp_file(const QString &folder, const QString &prefix)
{
    // Checked after shortening, since only these characters enter the name; a slash among them
    // would move the file to another folder.
    const QString pre = prefix.left(3);
    if (pre.contains(QLatin1Char('/')) || pre == QLatin1String(".") || pre == QLatin1String(".."))
        return {{}, failure(system_error_text(EINVAL))};
    // An empty folder stands for the current directory, so the returned path then begins with ./
    // and is relative.
    QString dir = folder.isEmpty() ? QStringLiteral("./") : folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Start at a random number so that concurrent callers rarely collide, and
    // walk on from there until an unused name is found.
    quint32 n = QRandomGenerator::global()->bounded(1u, 0x10000u);
    // 0xFFFF tries visit each number from 1 to 0xFFFF once. Prefix abc and number 26 give
    // abc001A.tmp.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        const QString path =
            dir + pre + QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral(".tmp");
        // O_CREAT with O_EXCL makes the test for the name and its creation one step, so an
        // existing file or link is never opened.
        const int fd = ::open(native(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::close(fd) != 0) {
                // unlink may overwrite errno, so the error of close is saved first.
                const int e = errno;
                ::unlink(native(path).constData());
                return {{}, failure(system_error_text(e))};
            }
            return {path, {}};
        }
        // Only a taken name is worth another try; a missing folder would fail for each number
        // alike.
        if (errno != EEXIST)
            return {{}, failure(system_error_text(errno))};
        n = n % 0xFFFF + 1;  // 1 .. 0xFFFF
    }
    return {{}, failure(system_error_text(EEXIST))};
}

// The file-system type is asked before the device flag, so a disc in a removable drive stays
// CdRom. The flag matters only for types outside the three sets.
DriveType classify_volume(const QString &fs_type, bool removable_device)
{
    const QString t = fs_type.toLower();
    static const QSet<QString> ram = {QStringLiteral("tmpfs"), QStringLiteral("ramfs")};
    static const QSet<QString> cd = {QStringLiteral("iso9660"), QStringLiteral("udf")};
    static const QSet<QString> remote = {
        QStringLiteral("nfs"),  QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb"),  QStringLiteral("smb3"),       QStringLiteral("smbfs"),
        QStringLiteral("sshfs"), QStringLiteral("fuse.sshfs")};
    if (t.isEmpty())
        return DriveType::Unknown;
    if (ram.contains(t))
        return DriveType::RamDisk;
    if (cd.contains(t))
        return DriveType::CdRom;
    if (remote.contains(t))
        return DriveType::Remote;
    if (removable_device)
        return DriveType::Removable;
    return DriveType::Fixed;
}

bool is_pseudo_file_system(const QString &fs_type)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),      QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),  QStringLiteral("debugfs"),    QStringLiteral("tracefs"),
        QStringLiteral("configfs"),    QStringLiteral("pstore"),     QStringLiteral("bpf"),
        QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"),  QStringLiteral("fusectl"),
        QStringLiteral("autofs"),      QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
        QStringLiteral("nsfs"),        QStringLiteral("rpc_pipefs"), QStringLiteral("selinuxfs"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.portal")};
    return pseudo.contains(fs_type.toLower());
}

bool is_removable_block_device(const QString &major_minor, const QString &sys_root)
{
    if (major_minor.isEmpty() || major_minor.startsWith(QLatin1String("0:")))
        return false;  // major 0: no block device behind the mount
    const QString link = sys_root + QStringLiteral("/dev/block/") + major_minor;
    // The entry is a link into the device tree: 8:1 may lead to a folder ending in sda/sda1. That
    // one has a partition file, so its parent sda is taken instead. An entry that does not resolve
    // counts as not removable.
    QString dir = QFileInfo(link).canonicalFilePath();
    if (dir.isEmpty())
        return false;
    // A partition has a "partition" file; the flag sits on its disk.
    if (QFileInfo::exists(dir + QStringLiteral("/partition")))
        dir = QFileInfo(dir).absolutePath();
    // The kernel ends the flag with a line break, hence the trimming.
    return read_small_file(dir + QStringLiteral("/removable")).trimmed() == "1";
}

QList<MountEntry> parse_mountinfo(const QByteArray &text)
{
    QList<MountEntry> out;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super
        const qsizetype dash = f.indexOf("-");
        // In "25 1 8:1 / / rw - ext4 /dev/sda1 rw" the dash is field 6, the type field 7 and the
        // source field 8. Optional fields push the dash to the right, so it is searched for. Empty
        // or short lines, and lines without a dash (-1), are skipped.
        if (f.size() < 7 || dash < 6 || dash + 2 >= f.size())
            continue;
        MountEntry e;
        e.device_number = QString::fromLatin1(f[2]);
        // Splitting at spaces works because the kernel escapes spaces inside names; the escapes
        // are undone only now.
        e.mount_point = unescape_mount_field(f[4]);
        e.fs_type = QString::fromLatin1(f[dash + 1]);
        e.source = unescape_mount_field(f[dash + 2]);
        out.append(e);
    }
    return out;
}

QList<MountEntry> mount_table()
{
    return parse_mountinfo(read_small_file(QStringLiteral("/proc/self/mountinfo")));
}

namespace {

// The mount that holds an existing canonical path: the last entry with the
// longest mount point above it (later mounts hide earlier ones).
const MountEntry *mount_of(const QList<MountEntry> &mounts, const QString &canonical)
{
    const MountEntry *best = nullptr;
    qsizetype best_len = -1;
    for (const MountEntry &m : mounts) {
        const QString &mp = m.mount_point;
        // The added slash keeps /home from claiming /homework. The root needs its own test because
        // it already ends with a slash.
        const bool above = mp == QLatin1String("/") || canonical == mp
                           || canonical.startsWith(mp + QLatin1Char('/'));
        // With >= a later entry of equal length wins. best points into mounts, so the caller's
        // list must outlive the result.
        if (above && mp.size() >= best_len) {
            best = &m;
            best_len = mp.size();
        }
    }
    return best;
}

// Mounts that the system keeps for itself (cgroup folders, the shared
// memory folder, per-user runtime folders); removable media under /run/media
// are still volumes.
bool is_system_mount_point(const QString &mp)
{
    static const QString system_roots[] = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                           QStringLiteral("/dev"), QStringLiteral("/run")};
    if (mp.startsWith(QLatin1String("/run/media/")))
        return false;
    for (const QString &root : system_roots)
        if (mp == root || mp.startsWith(root + QLatin1Char('/')))
            return true;
    return false;
}

// Pseudo types are sorted out first, because classify_volume does not know them and would call
// proc Fixed.
DriveType type_of(const MountEntry &m)
{
    if (is_pseudo_file_system(m.fs_type))
        return DriveType::Unknown;
    return classify_volume(m.fs_type, is_removable_block_device(m.device_number));
}

}  // namespace

DriveType drive_type(const QString &path)
{
    if (path.isEmpty())
        return DriveType::NoRootDir;
    // Links are resolved here, so a link is judged by the volume of its target.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return DriveType::NoRootDir;
    const QList<MountEntry> mounts = mount_table();
    const MountEntry *m = mount_of(mounts, canonical);
    return m ? type_of(*m) : DriveType::Unknown;
}

DiskFree disk_free_space(const QString &path)
{
    // Returned with ok false and all figures zero when statvfs fails.
    DiskFree d;
    struct statvfs s;
    if (path.isEmpty() || ::statvfs(native(path).constData(), &s) != 0)
        return d;
    // statvfs counts blocks in units of f_frsize, so 1000 free clusters of 4096 bytes are 4096000
    // bytes.
    d.bytes_per_sector = s.f_frsize;
    d.sectors_per_cluster = 1;
    d.free_clusters = s.f_bavail;
    d.total_clusters = s.f_blocks;
    d.ok = true;
    return d;
}

QList<Volume> mounted_volumes()
{
    const QList<MountEntry> mounts = mount_table();
    QList<Volume> out;
    QSet<QString> seen;
    // Walk backwards: a later mount on the same point hides the earlier one.
    for (qsizetype i = mounts.size() - 1; i >= 0; --i) {
        const MountEntry &m = mounts[i];
        if (is_pseudo_file_system(m.fs_type) || is_system_mount_point(m.mount_point)
            || seen.contains(m.mount_point))
            continue;
        // Marked before the folder test, so a file bound over a point also hides the earlier
        // mounts there.
        seen.insert(m.mount_point);
        // Files bound into place (a container's /etc/hosts) are no volumes.
        if (!QFileInfo(m.mount_point).isDir())
            continue;
        Volume v;
        v.root = m.mount_point.endsWith(QLatin1Char('/')) ? m.mount_point
                                                          : m.mount_point + QLatin1Char('/');
        // last_name gives an empty string for the root, so the root is named here.
        v.name = m.mount_point == QLatin1String("/") ? QStringLiteral("/") : last_name(m.mount_point);
        v.type = type_of(m);
        // Prepending undoes the backward walk and restores mount order.
        out.prepend(v);
    }
    return out;
}

}  // namespace platform
