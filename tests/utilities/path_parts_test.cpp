/*
 * Runs one check over a table of paths: the three splitting functions get the same path and each
 * result is compared with its row. The rows fix that the slash stays with the folder, that a path
 * without a slash is all name, and that the extension comes from the name alone, so the dot in
 * "/d.X/file" gives none.
 */
#include "utilities/path_parts.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct PathCase {
    const char *name;
    QString path;
    QString folder;
    QString file_name;
    QString extension;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure instead of the bytes of the struct.
void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class PathParts : public testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitsThePathAtItsLastSlash)
{
    const PathCase &c = GetParam();
    EXPECT_EQ(utilities::folder_part(c.path), c.folder);
    EXPECT_EQ(utilities::file_name_part(c.path), c.file_name);
    EXPECT_EQ(utilities::lower_extension(c.path), c.extension);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathParts,
    testing::Values(
        PathCase{"file_in_folder", "/a/b/File.TxT", "/a/b/", "File.TxT", ".txt"},
        PathCase{"folder_with_trailing_slash", "/a/b/", "/a/b/", "", ""},
        PathCase{"no_slash", "name.Doc", "", "name.Doc", ".doc"},
        PathCase{"root", "/", "/", "", ""},
        PathCase{"empty", "", "", "", ""},
        PathCase{"dot_file", "/home/u/.bashrc", "/home/u/", ".bashrc", ".bashrc"},
        PathCase{"dot_in_folder_only", "/d.X/file", "/d.X/", "file", ""},
        PathCase{"last_dot_counts", "/x/a.tar.MVN", "/x/", "a.tar.MVN", ".mvn"},
        PathCase{"name_ends_with_dot", "/x/a.", "/x/", "a.", "."},
        PathCase{"case_kept_beyond_ascii", QStringLiteral("/x/\u00C4.\u00C4B"), "/x/",
                 QStringLiteral("\u00C4.\u00C4B"), QStringLiteral(".\u00C4b")},
        PathCase{"backslash_is_a_name_character", "/x/a\\b.C", "/x/", "a\\b.C", ".c"}),
    [](const testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

}  // namespace
