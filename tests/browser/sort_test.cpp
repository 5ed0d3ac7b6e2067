/*
 * Checks how folder entries are ordered and how they are read from disk. The sorting tests use
 * entries made in memory: one compares complete orders per column and direction, the other tests
 * the comparison function itself on all pairs and triples of the same sample. The reading test
 * fills a scratch folder with a hidden file, a link and two names differing in case, then reads
 * and sorts it with the same functions.
 */
#include "browser/folder_listing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "support/test_dirs.h"

#include <unistd.h>

namespace {

using browser::ListItem;

// The key is the case-folded name, so "Photo.JPG" and "photo.jpg" both get "photo.jpg" and need a
// further rule to be told apart.
ListItem item(const char *name, bool folder, qint64 size = 0, qint64 mtime = 0, const char *type = "")
{
    ListItem it;
    it.name = QString::fromUtf8(name);
    it.key = it.name.toCaseFolded();
    it.folder = folder;
    it.size = size;
    it.mtime = mtime;
    it.type = QString::fromUtf8(type);
    return it;
}

// Takes the items by value, so sorting leaves the caller's vector as it was.
QStringList names_sorted(QVector<ListItem> items, int column, bool ascending)
{
    browser::sort_items(items, column, ascending);
    QStringList out;
    for (const ListItem &i : items)
        out << i.name;
    return out;
}

QVector<ListItem> sample()
{
    // The two photo entries agree in size, time and type as well as in key, leaving just the exact
    // name to separate them. Folder B has the latest time of all, which shows that folders are
    // grouped before times are compared.
    return {item("b.txt", false, 300, 3, "Text"), item("B", true, 0, 9), item("a.txt", false, 100, 2, "Text"),
            item("A", true, 0, 1),                item("c.jpg", false, 200, 1, "JPEG"),
            item("photo.jpg", false, 5, 5, "JPEG"), item("Photo.JPG", false, 5, 5, "JPEG")};
}

TEST(SortCompare, ColumnsInBothDirections)
{
    // A descending order is the exact reverse of the ascending one, folders included, so they come
    // last. Ties fall back to the name: by type, the JPEG files come before the Text files and are
    // ordered c.jpg, Photo.JPG, photo.jpg among themselves.
    struct Row {
        int column;
        bool ascending;
        QStringList order;
    } rows[] = {
        {browser::ByName, true, {"A", "B", "a.txt", "b.txt", "c.jpg", "Photo.JPG", "photo.jpg"}},
        {browser::ByName, false, {"photo.jpg", "Photo.JPG", "c.jpg", "b.txt", "a.txt", "B", "A"}},
        {browser::BySize, true, {"A", "B", "Photo.JPG", "photo.jpg", "a.txt", "c.jpg", "b.txt"}},
        {browser::BySize, false, {"b.txt", "c.jpg", "a.txt", "photo.jpg", "Photo.JPG", "B", "A"}},
        {browser::ByType, true, {"A", "B", "c.jpg", "Photo.JPG", "photo.jpg", "a.txt", "b.txt"}},
        {browser::ByDate, true, {"A", "B", "c.jpg", "a.txt", "b.txt", "Photo.JPG", "photo.jpg"}},
        {browser::ByDate, false, {"photo.jpg", "Photo.JPG", "b.txt", "a.txt", "c.jpg", "B", "A"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.column) + (r.ascending ? " up" : " down"));
        EXPECT_EQ(names_sorted(sample(), r.column, r.ascending), r.order);
    }
}

TEST(SortCompare, IsAStrictWeakOrder)
{
    // Sorting algorithms rely on these rules; a comparison that breaks them can give a wrong order
    // or undefined behaviour.
    const QVector<ListItem> s = sample();
    for (int column = 0; column < 4; ++column)
        for (bool up : {true, false})
            for (const ListItem &a : s) {
                EXPECT_EQ(browser::shell_list_sort_compare(&a, &a, column, up), 0);
                for (const ListItem &b : s) {
                    const int ab = browser::shell_list_sort_compare(&a, &b, column, up);
                    const int ba = browser::shell_list_sort_compare(&b, &a, column, up);
                    // Demands exact negation, not just opposite signs, so results of 2 and -1
                    // would fail.
                    EXPECT_EQ(ab, -ba) << a.name.toStdString() << " " << b.name.toStdString();
                    if (&a != &b) {
                        EXPECT_NE(ab, 0);  // distinct names never tie, case twins included
                    }
                    // Transitivity: when a comes before b and b before c, a must come before c.
                    for (const ListItem &c : s)
                        if (ab < 0 && browser::shell_list_sort_compare(&b, &c, column, up) < 0) {
                            EXPECT_LT(browser::shell_list_sort_compare(&a, &c, column, up), 0);
                        }
                }
            }
    // A null on either side counts as equal, in both directions.
    ListItem a = item("x", false);
    EXPECT_EQ(browser::shell_list_sort_compare(nullptr, &a, 0, true), 0);
    EXPECT_EQ(browser::shell_list_sort_compare(&a, nullptr, 0, false), 0);
}

TEST(FolderListing, ReadsItemsWithoutFollowingLinks)
{
    test_support::ScratchDir d;
    // These are two separate files, so the scratch folder must lie on a case-sensitive file
    // system.
    d.write(QStringLiteral("Photo.JPG"), "12345");
    d.write(QStringLiteral("photo.jpg"), "1");
    d.write(QStringLiteral(".hidden"), "h");
    ASSERT_TRUE(QDir().mkdir(d.file(QStringLiteral("sub"))));
    // The target is relative and resolves against the folder that holds the link, so it points to
    // the sub made above.
    ASSERT_EQ(::symlink("sub", QFile::encodeName(d.file(QStringLiteral("link"))).constData()), 0);

    QVector<ListItem> items;
    ASSERT_TRUE(browser::read_folder(d.path(), {true, false}, items));
    browser::sort_items(items, browser::ByName, true);
    QStringList names;
    for (const ListItem &i : items)
        names << i.name;
    // The link sorts among the files, between ".hidden" and the photos, because it does not count
    // as a folder.
    EXPECT_EQ(names, (QStringList{"sub", ".hidden", "link", "Photo.JPG", "photo.jpg"}));
    EXPECT_TRUE(items[0].folder);
    EXPECT_TRUE(items[1].hidden);
    EXPECT_TRUE(items[2].link);
    EXPECT_FALSE(items[2].folder);  // a link to a folder is not a folder here
    EXPECT_EQ(items[3].size, 5);
    // The extension keeps its dot and is lowered, although the name ends in ".JPG".
    EXPECT_EQ(items[3].ext, QStringLiteral(".jpg"));

    // The same vector is passed again with its five old entries; a count of 3 shows that reading
    // replaces the contents instead of adding to them.
    ASSERT_TRUE(browser::read_folder(d.path(), {false, true}, items));
    EXPECT_EQ(items.size(), 3);  // no hidden name, no link
    EXPECT_FALSE(browser::read_folder(d.file(QStringLiteral("missing/")), {}, items));
    EXPECT_TRUE(browser::has_subfolders(d.path(), false));
    // sub is empty, so the answer is no even though the folder itself exists.
    EXPECT_FALSE(browser::has_subfolders(d.file(QStringLiteral("sub/")), true));
    EXPECT_EQ(browser::subfolders(d.path(), true), QStringList{"sub"});
    EXPECT_FALSE(browser::is_real_folder(d.file(QStringLiteral("link"))));
}

}  // namespace
