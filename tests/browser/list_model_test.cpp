// The file list's model brings single rows up to date (a worker's finished
// files) without looking through the whole folder.

#include "browser/shelly_fame.h"

#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace {

using browser::FileListModel;

QStringList names_of(const FileListModel &m)
{
    QStringList out;
    for (const browser::ListItem &it : m.items())
        out << it.name;
    return out;
}

// A folder of others, a few of them of other sizes and times.
void fill(const test_support::ScratchDir &dir, int others)
{
    for (int i = 0; i < others; ++i)
        dir.write(QStringLiteral("other%1.dat").arg(i, 4, 10, QLatin1Char('0')), QByteArray(i % 7, 'x'));
}

struct Order {
    int column;
    bool ascending;
};

TEST(ListModelUpdates, TheWorkOfAnUpdateDoesNotGrowWithTheFolder)
{
    const Order orders[] = {{browser::ByName, true}, {browser::BySize, false}, {browser::ByDate, true}};
    for (const int others : {40, 5000}) {
        test_support::ScratchDir dir;
        fill(dir, others);
        for (const Order &order : orders) {
            SCOPED_TRACE(testing::Message() << others << " others, column " << order.column);
            for (const QString &n : {QStringLiteral("a.txt.mvn"), QStringLiteral("m.txt.mvn")})
                QFile::remove(dir.file(n));
            dir.write(QStringLiteral("m.txt"), "plain");
            FileListModel m;
            m.sort_by(order.column, order.ascending);
            ASSERT_TRUE(m.load(dir.path(), {}));

            // What a finished worker reports: a new container, its plain
            // file changed, another container gone, a name never there.
            dir.write(QStringLiteral("a.txt.mvn"), QByteArray(4000, 'c'));
            dir.write(QStringLiteral("m.txt"), QByteArray(9, 'p'));
            QFile::remove(dir.file(QStringLiteral("other0003.dat")));
            const qint64 bound = 3 * qint64(std::ceil(std::log2(others + 3))) + 4;
            for (const QString &name : {QStringLiteral("a.txt.mvn"), QStringLiteral("m.txt"),
                                        QStringLiteral("other0003.dat"), QStringLiteral("never.txt")}) {
                const qint64 before = m.rows_examined();
                m.update_entry(name, {});
                EXPECT_LE(m.rows_examined() - before, bound) << name.toStdString();
            }

            // The rows are those of a new reading, in the same order.
            FileListModel fresh;
            fresh.sort_by(order.column, order.ascending);
            ASSERT_TRUE(fresh.load(dir.path(), {}));
            EXPECT_EQ(names_of(m), names_of(fresh));
            EXPECT_EQ(m.row_of(QStringLiteral("a.txt.mvn")), fresh.row_of(QStringLiteral("a.txt.mvn")));
            EXPECT_EQ(m.row_of(QStringLiteral("other0003.dat")), -1);
            dir.write(QStringLiteral("other0003.dat"), QByteArray(3, 'x'));
        }
    }
}

TEST(ListModelUpdates, RowsAreFoundAfterANameLeftTheOrder)
{
    test_support::ScratchDir dir;
    fill(dir, 30);
    FileListModel m;
    m.set_renamer([&](int row, const QString &name) { return QFile::rename(m.path(row), dir.file(name)); });
    ASSERT_TRUE(m.load(dir.path(), {}));

    // A name edited in place keeps its row, out of the order by name.
    const int first = m.row_of(QStringLiteral("other0000.dat"));
    ASSERT_EQ(first, 0);
    ASSERT_TRUE(m.setData(m.index(first, 0), QStringLiteral("zz.dat"), Qt::EditRole));
    EXPECT_EQ(m.row_of(QStringLiteral("zz.dat")), 0);
    EXPECT_EQ(m.row_of(QStringLiteral("other0000.dat")), -1);
    EXPECT_EQ(m.row_of(QStringLiteral("other0029.dat")), 29);

    // Updates still find their rows; a new sort puts everything in order.
    dir.write(QStringLiteral("zz.dat"), "longer now");
    m.update_entry(QStringLiteral("zz.dat"), {});
    m.update_entry(QStringLiteral("other0010.dat"), {});
    EXPECT_EQ(m.rowCount(), 30);
    EXPECT_EQ(names_of(m).count(QStringLiteral("zz.dat")), 1);
    m.sort_by(browser::ByName, true);
    EXPECT_EQ(m.row_of(QStringLiteral("zz.dat")), 29);
    EXPECT_EQ(m.row_of(QStringLiteral("other0010.dat")), 9);
}

}  // namespace
