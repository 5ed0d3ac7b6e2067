/*
 * Checks the log's row store by itself, then the window that shows it. The first test feeds
 * LogRows a table of path and status pairs; the others share a fixture that gives each test a
 * fresh window and a scripted prompter. Rows go in through into_memo and are read back through the
 * table's model, while message boxes are read from the prompter's record.
 */
#include "platform/prompter.h"
#include "dialogs/log_form.h"
#include "dialogs/log_rows.h"
#include "support/controls.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using settings::LogRows;

// One non-empty cell in either column is enough for has_items, so a status without a path counts,
// while two rows of empty cells do not. The status is compared exactly for has_nonok_items: "OK",
// "ok" and an empty status pass, but "Ok" and "ok " with its trailing blank count as not OK.
TEST(LogRows, ItemsAndNonOkItems)
{
    struct Row {
        const char *text, *status;
    };
    struct Case {
        const char *name;
        std::vector<Row> rows;
        bool items, nonok;
    } cases[] = {
        {"empty", {}, false, false},
        {"ok and OK", {{"/a", "OK"}, {"/b", "ok"}}, true, false},
        {"Skipped", {{"/a", "OK"}, {"/b", "Skipped"}}, true, true},
        {"ERROR", {{"/a", "ERROR"}}, true, true},
        {"Ok is not ok", {{"/a", "Ok"}}, true, true},
        {"empty status", {{"/a", ""}}, true, false},
        {"status only", {{"", "Password?"}}, true, true},
        {"all empty cells", {{"", ""}, {"", ""}}, false, false},
        {"ok with a blank", {{"/a", "ok "}}, true, true},
    };
    for (const Case &c : cases) {
        LogRows log;
        for (const Row &r : c.rows)
            log.into_memo(r.text, r.status);
        EXPECT_EQ(log.has_items(), c.items) << c.name;
        EXPECT_EQ(log.has_nonok_items(), c.nonok) << c.name;
        log.clear();
        EXPECT_FALSE(log.has_items()) << c.name;
        EXPECT_FALSE(log.has_nonok_items()) << c.name;
    }
}

class LogWindow : public ::testing::Test {
protected:
    platform::ScriptedPrompter prompter;
    Tlog_frm log{prompter};
    QAbstractItemModel *grid() const { return control<QTableView>(&log, "sg1")->model(); }
};

TEST_F(LogWindow, RowsEndWithOneEmptyRow)
{
    EXPECT_EQ(log.windowTitle(), "Log");
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(grid()->columnCount(), 2);

    log.into_memo("/home/u/a.txt", "OK");
    log.into_memo("/home/u/b.txt", "ERROR");
    // The grid holds one row more than was written: two entries give three rows, and a cleared log
    // goes back to one.
    ASSERT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(grid()->index(0, 0).data().toString(), "/home/u/a.txt");
    EXPECT_EQ(grid()->index(1, 1).data().toString(), "ERROR");
    EXPECT_EQ(grid()->index(2, 0).data().toString(), "");
    EXPECT_EQ(grid()->index(2, 1).data().toString(), "");
    EXPECT_EQ(grid()->headerData(0, Qt::Horizontal).toString(), "");
    EXPECT_TRUE(log.has_items());
    EXPECT_TRUE(log.has_nonok_items());

    log.clear_memo();
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_FALSE(log.has_items());
    EXPECT_FALSE(log.has_nonok_items());
    EXPECT_TRUE(log.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(LogWindow, ColumnsAndHeading)
{
    EXPECT_EQ(control<QTableView>(&log, "sg1")->columnWidth(0), 330);
    EXPECT_EQ(control<QTableView>(&log, "sg1")->columnWidth(1), 120);
    log.set_heading("Encryption Log.");
    EXPECT_EQ(control<QLabel>(&log, "Label1")->text(), "Encryption Log.");
}

TEST_F(LogWindow, DoubleClickShowsTheFullTextOfTheCell)
{
    log.into_memo("a rather long path that does not fit", "Skipped");
    log.show();
    const QModelIndex cell = grid()->index(0, 1);
    const QPoint at = control<QTableView>(&log, "sg1")->visualRect(cell).center();
    // The view reports a double click on the item that was pressed last, so a plain click first
    // makes this cell the pressed one.
    QTest::mouseClick(control<QTableView>(&log, "sg1")->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(control<QTableView>(&log, "sg1")->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked().back().text.toStdString(), "Full text of line is:\rSkipped");
    EXPECT_EQ(prompter.asked().back().box, platform::BoxKind::Information);
}

TEST_F(LogWindow, EscapeAndCloseButtonClose)
{
    log.show();
    // The key goes to the table rather than to the window, so closing has to work while a child
    // widget has the focus.
    QTest::keyClick(control<QTableView>(&log, "sg1"), Qt::Key_Escape);
    EXPECT_FALSE(log.isVisible());
    log.show();
    QTest::mouseClick(control<QPushButton>(&log, "close_btn"), Qt::LeftButton);
    EXPECT_FALSE(log.isVisible());
}

TEST_F(LogWindow, CannotBeMadeNarrowerThan450)
{
    // Qt bounds resize by the minimum size, so asking for 300 yields 450.
    log.resize(300, 200);
    EXPECT_EQ(log.width(), 450);
}

}  // namespace
