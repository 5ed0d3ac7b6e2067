/*
 * Tests the byte viewer, which shows a file in pages of 16384 bytes laid out 32 to a row, either
 * as hex or as characters. Most tests load a scratch file into the form, work its buttons, box or
 * keys, and then read the page model or the labels. Further tests cover who removes the file, the
 * cursors taken from a host, and the message shown when a file cannot be opened.
 */
#include "platform/prompter.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "viewers/file_viewers.h"
#include "viewers/view_bytes_form.h"

#include "settings/program_settings.h"
#include "support/run_settings.h"
#include "viewer_host_stand_in.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using test_support::ScratchDir;

// Bytes whose value tells their place: i % 251.
QByteArray counting(qsizetype size)
{
    // A page is not a multiple of 251 bytes, so pages start with different values: byte 16384
    // holds 69, not 0. Showing the first page again in place of the second would therefore be
    // noticed.
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(i % 251);
    return b;
}

// One file size and the page to look at in it. The page counts from 0 but the label from 1, so
// page 1 of 16385 bytes reads "Page: [2]  of total: [2]" and shows a single byte.
struct PageCase {
    const char *name;
    qsizetype size;
    bool hex;
    qint64 page;           // the page looked at
    QString label;
    qsizetype bytes_shown;  // cells filled on that page
    bool prev, next;
};

class BytePages : public ::testing::TestWithParam<PageCase> {};

TEST_P(BytePages, ShowPageByPage)
{
    test_support::RunSettings run_settings;
    platform::ScriptedPrompter prompter;
    const PageCase &c = GetParam();
    ScratchDir dir;
    const QByteArray bytes = counting(c.size);
    Tview_bytes_frm viewer(run_settings, prompter);
    // Set before the file is loaded, so the first page is already built in the wanted form.
    if (c.hex)
        control<QCheckBox>(&viewer, "cb_hex")->click();
    ASSERT_TRUE(viewer.load_file(dir.write("data.bin", bytes)));
    EXPECT_EQ(control<QLabel>(&viewer, "sb1_name")->text(), "data.bin");
    // A click on a disabled button does nothing, so a button disabled too early leaves the label
    // on an earlier page.
    for (qint64 p = 0; p < c.page; ++p)
        control<QToolButton>(&viewer, "next_btn")->click();

    EXPECT_EQ(control<QLabel>(&viewer, "lbl_where")->text(), c.label);
    EXPECT_EQ(control<QToolButton>(&viewer, "prev_btn")->isEnabled(), c.prev);
    EXPECT_EQ(control<QToolButton>(&viewer, "next_btn")->isEnabled(), c.next);
    const viewers::BytePageModel &m = viewer.page_model();
    const qsizetype first = c.page * viewers::kBytePageSize;
    // Looks at both sides of the border between filled and blank cells, and at the page's ends. An
    // empty page makes the third index -1, which is skipped. A full page makes the fourth 16384,
    // which is row 512, one past the last, and the model must answer that with an empty string.
    for (qsizetype i : {qsizetype(0), qsizetype(1), c.bytes_shown - 1, c.bytes_shown, qsizetype(viewers::kBytePageSize - 1)}) {
        if (i < 0)
            continue;
        const int column = int(i % 32), row = int(i / 32);
        // The cast keeps bytes above 127 from turning negative where char is signed. The bound
        // also keeps at() inside the array, as blank cells have no byte behind them.
        const QString want = i < c.bytes_shown ? viewers::byte_cell(static_cast<unsigned char>(bytes.at(first + i)), c.hex)
                                               : QString();
        EXPECT_EQ(m.cell(column, row), want) << "cell " << i;
    }
}

// The sizes sit on the page border. A file of exactly 16384 bytes still has a second page, which
// is empty, so the total in these rows is size / 16384 + 1. The names become part of the test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BytePages,
    ::testing::Values(PageCase{"empty_chars", 0, false, 0, "Page: [1]  of total: [1]", 0, false, false},
                      PageCase{"empty_hex", 0, true, 0, "Page: [1]  of total: [1]", 0, false, false},
                      PageCase{"one_page_first", 16384, true, 0, "Page: [1]  of total: [2]", 16384, false, true},
                      PageCase{"one_page_second_is_empty", 16384, false, 1, "Page: [2]  of total: [2]", 0, true, false},
                      PageCase{"one_more_byte_hex", 16385, true, 1, "Page: [2]  of total: [2]", 1, true, false},
                      PageCase{"one_more_byte_chars", 16385, false, 1, "Page: [2]  of total: [2]", 1, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Hex cells have two upper-case digits, with a leading zero where needed. Character cells read the
// byte as Latin-1.
TEST(ByteCells, HexAndCharacters)
{
    EXPECT_EQ(viewers::byte_cell(0x0A, true), "0A");
    EXPECT_EQ(viewers::byte_cell(0xFF, true), "FF");
    EXPECT_EQ(viewers::byte_cell(0x00, true), "00");
    EXPECT_EQ(viewers::byte_cell('A', false), "A");
    EXPECT_EQ(viewers::byte_cell(0xE9, false), QStringLiteral("\u00e9"));
}

TEST(ByteViewer, HexBoxAndKeysReloadThePage)
{
    test_support::RunSettings run_settings;
    platform::ScriptedPrompter prompter;
    ScratchDir dir;
    Tview_bytes_frm viewer(run_settings, prompter);
    // 2 + 16384 bytes, so the second page holds the last two z bytes and its first cell reads 7A
    // in hex.
    ASSERT_TRUE(viewer.load_file(dir.write("d.bin", QByteArray("\x0a\xff") + QByteArray(16384, 'z'))));
    EXPECT_EQ(viewer.page_model().cell(0, 0), "\n");
    control<QCheckBox>(&viewer, "cb_hex")->click();
    EXPECT_EQ(viewer.page_model().cell(0, 0), "0A");
    EXPECT_EQ(viewer.page_model().cell(1, 0), "FF");
    viewer.show();
    // The key goes to the table, not the form, since that is where Ctrl with the page keys has to
    // work.
    QTest::keyClick(control<QTableView>(&viewer, "sg1"), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(viewer.shown_page(), 1);
    EXPECT_EQ(viewer.page_model().cell(0, 0), "7A");
    QTest::keyClick(control<QTableView>(&viewer, "sg1"), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(viewer.shown_page(), 1) << "no page past the last";
    QTest::keyClick(control<QTableView>(&viewer, "sg1"), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(viewer.shown_page(), 0);
}

// The owned copy goes at close, before the viewer is destroyed. The kept file's viewer is never
// closed, so there it is the destructor that must leave the file alone.
TEST(ByteViewer, OwnedCopyIsWipedOnEveryWayOut)
{
    test_support::RunSettings run_settings;
    platform::ScriptedPrompter prompter;
    ScratchDir dir;
    const QString copy = dir.write("~@~!a1_copy.bin", QByteArray(100, 'p'));
    {
        Tview_bytes_frm viewer(run_settings, prompter);
        ASSERT_TRUE(viewer.load_file(copy, true));
        EXPECT_EQ(control<QLabel>(&viewer, "sb1_name")->text(), "copy.bin");
        viewer.show();
        EXPECT_TRUE(QFile::exists(copy));
        viewer.close();
        EXPECT_FALSE(QFile::exists(copy));
    }
    const QString kept = dir.write("kept.bin", QByteArray(100, 'p'));
    {
        Tview_bytes_frm viewer(run_settings, prompter);
        ASSERT_TRUE(viewer.load_file(kept, false));
    }
    EXPECT_TRUE(QFile::exists(kept)) << "a file the viewer was not given to own stays";

    const QString folder = dir.path() + "folder.bin/";
    QDir().mkpath(folder);
    // A folder has no bytes to read, so load_file has to report failure by its return value.
    Tview_bytes_frm viewer(run_settings, prompter);
    EXPECT_FALSE(viewer.load_file(folder.chopped(1), false));
}

TEST(ByteViewer, ControlsTakeTheHostsArrow)
{
    test_support::RunSettings run_settings;
    platform::ScriptedPrompter prompter;
    Tview_bytes_frm viewer(run_settings, prompter);
    EXPECT_EQ(control<QTableView>(&viewer, "sg1")->cursor().shape(), Qt::ArrowCursor);
    CursorHostStandIn host(nullptr);
    viewer.set_host(&host);
    // The host is asked once, not once for each control, and its answer is then shared by the
    // controls listed below.
    EXPECT_EQ(host.asked, QList<int>{5});
    for (const char *name : {"sg1", "prev_btn", "next_btn", "lbl_where", "cb_hex"})
        EXPECT_EQ(control<QWidget>(&viewer, name)->cursor().shape(), Qt::CrossCursor) << name;
}

TEST(ByteViewer, LinkReportsAFileItCannotOpen)
{
    test_support::RunSettings run_settings;
    ScratchDir dir;
    platform::ScriptedPrompter prompter;
    viewers::FileViewers link{run_settings, prompter};
    // The path is only named and no file is created, so opening fails and the link itself reports
    // it, in one box.
    link.view_bytes(dir.file("none.bin"), false);
    EXPECT_EQ(prompter.box_texts(), QStringList{"Could not open file:" + dir.file("none.bin")});
}

}  // namespace
