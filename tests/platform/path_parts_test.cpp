// The plain path parts that the container code and the extractor stub use.

#include "platform/plain/path_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(PlainPathParts, FolderAndFileName)
{
    const struct {
        const char *path;
        const char *folder;
        const char *name;
    } cases[] = {
        {"/home/a/Report.TXT", "/home/a/", "Report.TXT"},
        {"/file", "/", "file"},
        {"/home/a/", "/home/a/", ""},
        {"plain.txt", "./", "plain.txt"},
        {"", "./", ""},
        {"dir/sub/x y (1).mvn", "dir/sub/", "x y (1).mvn"},
        {"/a\\b/c\\d", "/a\\b/", "c\\d"},  // only "/" separates
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::folder_of(c.path), c.folder) << c.path;
        EXPECT_EQ(platform::file_name_of(c.path), c.name) << c.path;
    }
}

}  // namespace
