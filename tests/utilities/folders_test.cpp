/*
 * Checks list_files_of_dir and get_dir_statistics against a real directory tree that is built anew
 * before each test. The fixture writes files whose sizes are distinct powers of two, then adds
 * symbolic links and a named pipe that neither function may report. The listing tests compare full
 * paths, while the statistics tests compare counters that the function adds to. The two functions
 * differ on hidden folders: a listing goes into them, the statistics leave them out.
 */
#include "utilities/some_utility_functions.h"

#include "support/test_dirs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A tree with dot-names, links (one of them a loop back to the top), a pipe
// and files whose kinds count.
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are appended to root with no separator in between, so the path must end in a
        // slash.
        root = dir.path();
        const struct {
            const char *name;
            int size;
        } files[] = {
            {"a.txt", 1},          {"B.JPG", 2},           {".dotfile", 4},
            {"shortcut.lnk", 8},   {"sub/c.mvn", 16},      {"sub/d.MVO", 32},
            {"sub/e.lnk", 64},     {"sub/pic.gif", 128},   {"sub/deeper/f.txt", 256},
            {".hidden-dir/g.txt", 512}, {".hidden-dir/.h", 1024},
        };
        // Each size is its own bit, so a byte total tells which files were counted: 11 is 1 + 2 +
        // 8, that is a.txt, B.JPG and shortcut.lnk.
        for (const auto &f : files)
            dir.write(f.name, QByteArray(f.size, 'x'));
        QDir().mkpath(root + "empty");
        link("a.txt", "link-to-a.txt");
        link(".", "loop");
        // A relative target is resolved from the folder that holds the link, so ../.. in
        // sub/deeper leads back to root; following it would walk the same tree again.
        link("../..", "sub/deeper/back");
        link("missing", "dangling");
        link("sub", "sub-link");
        ASSERT_EQ(::mkfifo(QFile::encodeName(root + "pipe").constData(), 0600), 0);
    }

    // A failed assertion leaves only this helper, but it counts as a fatal failure of the set-up,
    // and googletest then skips the test body.
    void link(const char *target, const char *name)
    {
        ASSERT_EQ(::symlink(target, QFile::encodeName(root + name).constData()), 0) << name;
    }

    // Sorted because the order of directory entries is not fixed; the caller sorts the listing too
    // before it compares, and a file listed twice would still show.
    QStringList under_root(std::initializer_list<const char *> names) const
    {
        QStringList out;
        for (const char *n : names)
            out << root + QString::fromUtf8(n);
        out.sort();
        return out;
    }

    test_support::ScratchDir dir;
    QString root;
};

TEST_F(FolderTree, ListsRegularFilesWithoutFollowingLinks)
{
    // With include_hidden off, .dotfile and .h are dropped but .hidden-dir is still searched, so
    // g.txt stays. With the mask *.TXT the folder sub does not match, so sub/deeper/f.txt is not
    // reached.
    const struct {
        const char *name;
        const char *mask;
        bool recurse, include_hidden;
        const char *excluded;
        std::initializer_list<const char *> expected;
    } cases[] = {
        {"top only", "*.*", false, false, "", {"a.txt", "B.JPG", "shortcut.lnk"}},
        {"whole tree",
         "*.*",
         true,
         false,
         "",
         {"a.txt", "B.JPG", "shortcut.lnk", "sub/c.mvn", "sub/d.MVO", "sub/e.lnk", "sub/pic.gif",
          "sub/deeper/f.txt", ".hidden-dir/g.txt"}},
        {"with hidden files",
         "*.*",
         true,
         true,
         "",
         {"a.txt", "B.JPG", ".dotfile", "shortcut.lnk", "sub/c.mvn", "sub/d.MVO", "sub/e.lnk",
          "sub/pic.gif", "sub/deeper/f.txt", ".hidden-dir/g.txt", ".hidden-dir/.h"}},
        {"links left out everywhere",
         "*.*",
         true,
         false,
         ".lnk",
         {"a.txt", "B.JPG", "sub/c.mvn", "sub/d.MVO", "sub/pic.gif", "sub/deeper/f.txt",
          ".hidden-dir/g.txt"}},
        {"star alone", "*", false, true, "", {"a.txt", "B.JPG", ".dotfile", "shortcut.lnk"}},
        // Folders must match the mask too before they are searched.
        {"a narrower mask", "*.TXT", true, false, "", {"a.txt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list;
        EXPECT_TRUE(list_files_of_dir(root + c.mask, c.recurse, list, c.include_hidden,
                                      QString::fromUtf8(c.excluded)));
        list.sort();
        EXPECT_EQ(list, under_root(c.expected));
    }
}

TEST_F(FolderTree, ListAddsToWhatIsThereAndKeepsTheSpelling)
{
    QStringList list{"/kept"};
    EXPECT_TRUE(list_files_of_dir(root + "*.*", false, list, false, QString()));
    EXPECT_EQ(list.first(), QStringLiteral("/kept"));
    EXPECT_TRUE(list.contains(root + "B.JPG"));
}

TEST_F(FolderTree, MissingFolderGivesFalse)
{
    QStringList list;
    EXPECT_FALSE(list_files_of_dir(root + "nowhere/*.*", true, list, true, QString()));
    // A mask with no folder part is refused as well, not read as the current directory.
    EXPECT_FALSE(list_files_of_dir("*.*", true, list, true, QString()));
    EXPECT_TRUE(list.isEmpty());
    std::int32_t files = 0, images = 0, encrypted = 0, folders = 0;
    qint64 bytes = 0;
    EXPECT_FALSE(get_dir_statistics(root + "nowhere/*.*", true, files, bytes, images, encrypted,
                                    folders));
    EXPECT_EQ(files + images + encrypted + folders + bytes, 0);
}

TEST_F(FolderTree, StatisticsCountTheTree)
{
    // The whole tree holds 2047 - 4 - 512 - 1024 = 507 bytes in 8 files. Its folders are sub,
    // sub/deeper and empty; sub-link and loop are not counted. Both .mvn and .MVO count as
    // encrypted, so case does not matter.
    const struct {
        const char *name;
        bool recurse;
        std::int32_t files;
        qint64 bytes;
        std::int32_t images, encrypted, folders;
    } cases[] = {
        // ".dotfile" and ".hidden-dir" with all it holds are left out.
        {"top only", false, 3, 1 + 2 + 8, 1, 0, 2},
        {"whole tree", true, 8, 2047 - 4 - 512 - 1024, 2, 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t files = 0, images = 0, encrypted = 0, folders = 0;
        qint64 bytes = 0;
        EXPECT_TRUE(
            get_dir_statistics(root + "*.*", c.recurse, files, bytes, images, encrypted, folders));
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(images, c.images);
        EXPECT_EQ(encrypted, c.encrypted);
        EXPECT_EQ(folders, c.folders);
    }
}

TEST_F(FolderTree, StatisticsAddUpOverRuns)
{
    // Starting at 1 tells adding from overwriting: a function that reset its counters would end
    // with 8 files, not 1 + 2 * 8 = 17.
    std::int32_t files = 1, images = 1, encrypted = 1, folders = 1;
    qint64 bytes = 1;
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(get_dir_statistics(root + "*.*", true, files, bytes, images, encrypted, folders));
    EXPECT_EQ(files, 1 + 2 * 8);
    EXPECT_EQ(bytes, 1 + 2 * 507);
    EXPECT_EQ(images, 1 + 2 * 2);
    EXPECT_EQ(encrypted, 1 + 2 * 2);
    EXPECT_EQ(folders, 1 + 2 * 3);
}

}  // namespace
