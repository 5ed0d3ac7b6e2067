/*
 * Checks the platform file functions against the real file system: temporary file creation,
 * attributes mapped to and from POSIX modes, drive classification, free space and the list of
 * mounted volumes. Tests that need files build them in their own scratch folder, then compare what
 * the platform call reports with lstat, QDir, QFileInfo or QStorageInfo. Drive classification is
 * also fed fixed inputs, namely a table of type names, a miniature sysfs tree and a mount table
 * text, so those results do not depend on the machine. Where the machine does decide the answer,
 * the tests assert only what must hold on it. Scratch paths end in a slash, and several tests
 * build or trim paths on that basis.
 */
#include "platform/files.h"

#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask drops the
// file type bits: a regular file with st_mode 0100644 gives 0644. A path that cannot be read gives
// 0, which no test here expects as a mode.
mode_t mode_of(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// ASSERT_EQ needs a function returning void and leaves only this helper, so after a failed chmod
// the calling test is marked failed but keeps running. Unlike the mode given at file creation,
// chmod ignores the umask, which makes the starting modes exact.
void set_mode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

}  // namespace

// ---- temporary files

TEST(TempFile, NameModeAndContent)
{
    test_support::ScratchDir dir;
    // The prefix passed below has four characters, "~@~!", but the name may keep only three,
    // followed by four uppercase hex digits and ".tmp".
    const QRegularExpression pattern(QStringLiteral("^~@~[0-9A-F]{4}\\.tmp$"));
    QSet<QString> names;
    for (int i = 0; i < 40; ++i) {
        const platform::Result<QString> made = create_unique_temp_file(dir.path(), QStringLiteral("~@~!"));
        const QString &path = made.value;
        ASSERT_FALSE(path.isEmpty()) << made.status.error();
        EXPECT_TRUE(made.ok());
        EXPECT_TRUE(made.status.error().empty());
        const QFileInfo info(path);
        // absolutePath() returns no trailing slash while the scratch path has one, so it is added
        // before comparing.
        EXPECT_EQ(info.absolutePath() + QLatin1Char('/'), dir.path());
        EXPECT_TRUE(pattern.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(mode_of(path), mode_t(0600));
        names.insert(path);
    }
    // The set drops duplicates, so a repeated name would leave fewer than 40. The files are not
    // removed between calls, which means each call has to avoid the names already taken.
    EXPECT_EQ(names.size(), 40);
}

TEST(TempFile, ConcurrentCallersGetDistinctFiles)
{
    test_support::ScratchDir dir;
    constexpr int kThreads = 6, kEach = 40;
    // Sized before the threads start and never resized after, so each thread appends to its own
    // element without a lock.
    std::vector<QStringList> made(kThreads);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run. The rest is
    // captured by reference and outlives the threads, which are joined below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                made[t] << create_unique_temp_file(dir.path(), QStringLiteral("~@~")).value;
        });
    // Joining must come before made is read, and a std::thread destroyed while still joinable
    // would terminate the program.
    for (auto &th : threads)
        th.join();
    QSet<QString> all;
    for (const QStringList &list : made)
        for (const QString &p : list) {
            EXPECT_FALSE(p.isEmpty());
            all.insert(p);
        }
    // 6 threads times 40 files is 240 distinct names. The folder count on the next line also shows
    // that no surplus file was left behind by a name collision.
    EXPECT_EQ(all.size(), kThreads * kEach);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), kThreads * kEach);
}

TEST(TempFile, PrefixIsCutToThreeCharactersAndTheFolderMayLackItsSlash)
{
    test_support::ScratchDir dir;
    struct Case {
        QString prefix;
        QString expected_start;
    };
    const Case cases[] = {{"abcdef", "abc"}, {"ab", "ab"}, {"", ""}};
    for (const Case &c : cases) {
        QString folder = dir.path();
        folder.chop(1);
        const platform::Result<QString> made = create_unique_temp_file(folder, c.prefix);
        const QString &path = made.value;
        ASSERT_FALSE(path.isEmpty()) << made.status.error();
        const QString name = QFileInfo(path).fileName();
        // The 8 is four hex digits plus ".tmp". "abcdef" gives 3 + 8 = 11 characters, and an empty
        // prefix gives just 8.
        EXPECT_EQ(name.size(), c.expected_start.size() + 8) << name.toStdString();
        EXPECT_TRUE(name.startsWith(c.expected_start));
        EXPECT_EQ(QFileInfo(path).absolutePath() + QLatin1Char('/'), dir.path());
    }
}

TEST(TempFile, FailsWithAMessage)
{
    test_support::ScratchDir dir;
    const QString file = dir.write(QStringLiteral("plain"), "x");
    // Two ways for the folder to be unusable: it does not exist, or the path names a regular file.
    const QString folders[] = {dir.file(QStringLiteral("missing/")), file + QLatin1Char('/')};
    for (const QString &folder : folders) {
        const platform::Result<QString> made = create_unique_temp_file(folder, QStringLiteral("~@~"));
        EXPECT_TRUE(made.value.isEmpty());
        EXPECT_FALSE(made.ok());
        EXPECT_FALSE(made.status.error().empty()) << folder.toStdString();
    }
    // "a/b" is exactly three characters, so cutting the prefix does not remove the slash. Kept in
    // the name, it would point into a subfolder "a".
    const platform::Result<QString> made = create_unique_temp_file(dir.path(), QStringLiteral("a/b"));
    EXPECT_TRUE(made.value.isEmpty());
    EXPECT_FALSE(made.ok());
    EXPECT_FALSE(made.status.error().empty());
    // No failed call may leave a file behind, so only the one written by the test remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
}

// ---- attributes

TEST(Attributes, ReadFromModeAndName)
{
    test_support::ScratchDir dir;
    const QString plain = dir.write(QStringLiteral("plain.txt"), "x");
    const QString locked = dir.write(QStringLiteral("locked.txt"), "x");
    set_mode(locked, 0444);
    const QString group_only = dir.write(QStringLiteral("group.txt"), "x");
    set_mode(group_only, 0464);  // others may write, the owner may not
    const QString hidden = dir.write(QStringLiteral(".hidden"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral(".conf")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const QString link = dir.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(locked, link));

    struct Case {
        QString path;
        quint32 expected;
    };
    // Read-only follows the owner's write bit alone: 0464 lacks 0200 and counts as read-only
    // although the group bit 020 is set. Hidden follows a leading dot in the name, which must
    // still be found when the path ends in a slash, as in ".conf/".
    const Case cases[] = {
        {plain, 0},
        {locked, FILE_ATTRIBUTE_READONLY},
        {group_only, FILE_ATTRIBUTE_READONLY},
        {hidden, FILE_ATTRIBUTE_HIDDEN},
        {dir.file(QStringLiteral(".conf/")), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {dir.file(QStringLiteral("sub")), FILE_ATTRIBUTE_DIRECTORY},
        {link, 0},  // the link itself, not its read-only target
        {dir.file(QStringLiteral("missing")), INVALID_FILE_ATTRIBUTES},
        {QString(), INVALID_FILE_ATTRIBUTES},
    };
    for (const Case &c : cases)
        EXPECT_EQ(get_file_attributes(c.path), c.expected) << c.path.toStdString();
}

TEST(Attributes, SettingReadOnlyTogglesOnlyTheOwnersWriteBit)
{
    test_support::ScratchDir dir;
    struct Case {
        mode_t before;
        quint32 attributes;
        mode_t after;
    };
    // Read-only clears 0200 and its absence sets it, leaving the other bits alone: 0664 becomes
    // 0464, and 0444 becomes 0644. Hidden and archive have no mode bit, so hidden alone on 0400
    // still means "not read-only" and gives 0600.
    const Case cases[] = {
        {0664, FILE_ATTRIBUTE_READONLY, 0464},
        {0444, 0, 0644},
        {0755, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, 0555},
        {0400, FILE_ATTRIBUTE_HIDDEN, 0600},
        {0600, 0, 0600},
    };
    int i = 0;
    for (const Case &c : cases) {
        const QString f = dir.write(QStringLiteral("f%1").arg(i++), "x");
        set_mode(f, c.before);
        EXPECT_TRUE(set_file_attributes(f, c.attributes));
        // std::oct makes the starting mode readable in the failure message.
        EXPECT_EQ(mode_of(f), c.after) << std::oct << c.before;
    }
}

TEST(Attributes, LinksAndMissingFilesAreNotChanged)
{
    test_support::ScratchDir dir;
    const QString target = dir.write(QStringLiteral("target"), "x");
    set_mode(target, 0644);
    const QString link = dir.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(set_file_attributes(link, FILE_ATTRIBUTE_READONLY));
    // chmod follows links, so the target's mode is checked as well as the refusal.
    EXPECT_EQ(mode_of(target), mode_t(0644));
    EXPECT_FALSE(set_file_attributes(dir.file(QStringLiteral("missing")), 0));
}

// ---- drives

TEST(DriveKinds, ClassifiedByFileSystemType)
{
    struct Case {
        const char *fs;
        bool removable;
        DriveType expected;
    };
    // The type name outranks the removable flag: ramfs stays a RAM disk with the flag set, and udf
    // is a CD-ROM without it. An empty type is unknown.
    const Case cases[] = {
        {"tmpfs", false, DriveType::RamDisk},    {"ramfs", true, DriveType::RamDisk},
        {"iso9660", true, DriveType::CdRom},     {"udf", false, DriveType::CdRom},
        {"nfs", false, DriveType::Remote},       {"nfs4", false, DriveType::Remote},
        {"cifs", false, DriveType::Remote},      {"smb3", false, DriveType::Remote},
        {"sshfs", false, DriveType::Remote},     {"fuse.sshfs", false, DriveType::Remote},
        {"vfat", true, DriveType::Removable},    {"exfat", true, DriveType::Removable},
        {"ext4", false, DriveType::Fixed},       {"btrfs", false, DriveType::Fixed},
        {"overlay", false, DriveType::Fixed},    {"EXT4", false, DriveType::Fixed},
        {"", false, DriveType::Unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classify_volume(QString::fromLatin1(c.fs), c.removable), c.expected) << c.fs;
}

TEST(DriveKinds, RemovableFlagComesFromTheDisk)
{
    // A small copy of the /sys layout: a removable stick with a partition
    // and a fixed disk, reached through /sys/dev/block/<major:minor>.
    test_support::ScratchDir sys;
    QDir root(sys.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("devices/usb/block/sdb/sdb1")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("devices/pci/block/sda/sda2")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("dev/block")));
    sys.write(QStringLiteral("devices/usb/block/sdb/removable"), "1\n");
    // Only the whole disk has a "removable" file. For 8:17 the lookup lands in sdb1, which has a
    // "partition" file instead, so the answer must come from the parent sdb.
    sys.write(QStringLiteral("devices/usb/block/sdb/sdb1/partition"), "1\n");
    sys.write(QStringLiteral("devices/pci/block/sda/removable"), "0\n");
    sys.write(QStringLiteral("devices/pci/block/sda/sda2/partition"), "2\n");
    const std::pair<const char *, const char *> links[] = {
        {"8:16", "devices/usb/block/sdb"},
        {"8:17", "devices/usb/block/sdb/sdb1"},
        {"8:0", "devices/pci/block/sda"},
        {"8:2", "devices/pci/block/sda/sda2"},
    };
    for (const auto &[number, target] : links)
        ASSERT_TRUE(QFile::link(sys.path() + QLatin1String(target),
                                sys.path() + QStringLiteral("dev/block/") + QLatin1String(number)));
    // The root is passed without its trailing slash, like "/sys".
    QString sys_root = sys.path();
    sys_root.chop(1);

    // The last three have no link under dev/block and must read as not removable.
    const std::pair<const char *, bool> cases[] = {
        {"8:16", true}, {"8:17", true}, {"8:0", false}, {"8:2", false},
        {"8:99", false}, {"0:45", false}, {"", false},
    };
    for (const auto &[number, removable] : cases)
        EXPECT_EQ(is_removable_block_device(QLatin1String(number), sys_root), removable) << number;
}

TEST(DriveKinds, MountTableLines)
{
    // The number of optional fields before the lone "-" varies: one, two and none in these lines,
    // so type and source have to be located from the dash. The doubled backslash puts a literal
    // \040 in the text, the octal escape for a space.
    const QByteArray text =
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "30 22 0:25 / /media/My\\040Stick rw,nosuid shared:7 master:1 - vfat /dev/sdb1 rw\n"
        "31 22 0:26 / /mnt/share rw - cifs //server/share rw\n"
        "broken line\n"
        "\n";
    const QList<MountEntry> m = parse_mountinfo(text);
    // The malformed and blank lines are skipped without ending the parse. This is an ASSERT
    // because the indexing below needs three entries.
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0].mount_point, QStringLiteral("/"));
    EXPECT_EQ(m[0].fs_type, QStringLiteral("ext4"));
    EXPECT_EQ(m[0].device_number, QStringLiteral("8:2"));
    EXPECT_EQ(m[0].source, QStringLiteral("/dev/sda2"));
    EXPECT_EQ(m[1].mount_point, QStringLiteral("/media/My Stick"));
    EXPECT_EQ(m[1].fs_type, QStringLiteral("vfat"));
    EXPECT_EQ(m[2].source, QStringLiteral("//server/share"));
}

TEST(DriveKinds, OfPathsOnThisMachine)
{
    test_support::ScratchDir dir;
    EXPECT_EQ(drive_type(dir.file(QStringLiteral("missing/"))), DriveType::NoRootDir);
    EXPECT_EQ(drive_type(QString()), DriveType::NoRootDir);
    // The path exists, so it is not NoRootDir, yet procfs is no kind of drive.
    EXPECT_EQ(drive_type(QStringLiteral("/proc/self")), DriveType::Unknown);
    const DriveType here = drive_type(dir.path());
    EXPECT_NE(here, DriveType::NoRootDir);
    EXPECT_NE(here, DriveType::Unknown);
    // The kind follows the mount that really holds the folder.
    for (const MountEntry &m : mount_table()) {
        // Checked only where this mount is present as tmpfs, since not every machine has it.
        if (m.mount_point == QLatin1String("/dev/shm") && m.fs_type == QLatin1String("tmpfs")) {
            EXPECT_EQ(drive_type(QStringLiteral("/dev/shm/")), DriveType::RamDisk);
        }
    }
    const QStorageInfo storage(dir.path());
    if (storage.fileSystemType() == "tmpfs") {
        EXPECT_EQ(here, DriveType::RamDisk);
    }
}

TEST(DiskFree, FiguresMatchTheVolume)
{
    test_support::ScratchDir dir;
    const DiskFree d = disk_free_space(dir.path());
    ASSERT_TRUE(d.ok);
    EXPECT_GT(d.bytes_per_sector, 0u);
    EXPECT_GE(d.total_clusters, d.free_clusters);
    // Clusters times sectors per cluster times bytes per sector: 1000 clusters of 8 sectors of 512
    // bytes would be 4096000 bytes.
    const quint64 total = d.total_clusters * d.sectors_per_cluster * d.bytes_per_sector;
    const QStorageInfo storage(dir.path());
    // Only the total is compared, because free space can change between the two queries.
    EXPECT_EQ(qint64(total), storage.bytesTotal());
    EXPECT_FALSE(disk_free_space(dir.file(QStringLiteral("missing"))).ok);
}

TEST(Volumes, ListRealMountsOnly)
{
    const QList<Volume> v = mounted_volumes();
    bool has_root = false;
    for (const Volume &vol : v) {
        EXPECT_TRUE(vol.root.endsWith(QLatin1Char('/'))) << vol.root.toStdString();
        // Roots end in a slash, so this prefix catches /proc itself and everything mounted below
        // it, but not a folder such as /process/.
        EXPECT_FALSE(vol.root.startsWith(QLatin1String("/proc/")) || vol.root == QLatin1String("/proc/"));
        EXPECT_FALSE(vol.root.startsWith(QLatin1String("/sys/")));
        EXPECT_TRUE(QFileInfo(vol.root).isDir());
        EXPECT_FALSE(vol.name.isEmpty());
        if (vol.root == QLatin1String("/"))
            has_root = true;
    }
    // Without this, an empty list would pass, as the loop would check nothing.
    EXPECT_TRUE(has_root);
}
