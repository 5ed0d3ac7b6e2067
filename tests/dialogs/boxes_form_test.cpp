/*
 * Tests the progress display and the short text commands that drive it. ProgressGrid interprets a
 * command, keeps the number of filled cells and returns an effect with an optional caption; the
 * window receives the same commands as messages and carries out the effect by repainting or
 * closing. "C" empties the grid, "I" with a number fills it, "X" closes the window, and "L" sets
 * the label and closes it as well. The early tests use a bare grid, the GridWindow tests a whole
 * window.
 */
#include "platform/window_messages.h"
#include "dialogs/boxes_form.h"
#include "dialogs/text_commands.h"
#include "support/controls.h"

#include <QImage>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using settings::ProgressGrid;
using Effect = ProgressGrid::Effect;

// The arguments are column, then row, and the numbers start at 1 with 40 cells to a row: column 5
// in row 2 gives 2 * 40 + 5 + 1 = 86.
TEST(ProgressGrid, CellsFillRowByRowFromTheTopLeft)
{
    EXPECT_EQ(ProgressGrid::flag_number(0, 0), 1);
    EXPECT_EQ(ProgressGrid::flag_number(39, 0), 40);
    EXPECT_EQ(ProgressGrid::flag_number(0, 1), 41);
    EXPECT_EQ(ProgressGrid::flag_number(5, 2), 86);
    EXPECT_EQ(ProgressGrid::flag_number(39, 9), 400);
}

TEST(ProgressGrid, Commands)
{
    // The steps run in order on one grid, so each row's count depends on the rows before it.
    // "Iabc", which holds no number, lifts the fill from 10 to 100, and "I1000" stops at the 400
    // cells there are.
    struct Step {
        const char *text;
        Effect effect;
        int filled;
        bool caption_set;
        const char *caption;
    } script[] = {
        {"", Effect::None, 0, false, ""},
        {"I10", Effect::Repaint, 10, false, ""},
        {"Iabc", Effect::Repaint, 100, false, ""},
        // A smaller count after a larger one leaves the larger fill.
        {"I3", Effect::Repaint, 100, false, ""},
        {"I0", Effect::Repaint, 100, false, ""},
        {"I-5", Effect::Repaint, 100, false, ""},
        {"I", Effect::Repaint, 100, false, ""},
        {"I1000", Effect::Repaint, 400, false, ""},
        {"C", Effect::Repaint, 0, false, ""},
        {"I-5", Effect::Repaint, 0, false, ""},
        {"I0", Effect::Repaint, 0, false, ""},
        {"I400", Effect::Repaint, 400, false, ""},
        {"Q", Effect::None, 400, false, ""},
        {"i5", Effect::None, 400, false, ""},
        {"X", Effect::Close, 400, false, ""},  // the window's close empties it
        {"LCopying file now.", Effect::Close, 400, true, "Copying file now."},
        {"L", Effect::Close, 400, true, ""},
    };
    // The grid alone still holds 400 after "X" and "L", because it only asks for the close;
    // emptying belongs to the window.
    ProgressGrid grid;
    for (const Step &s : script) {
        const ProgressGrid::Result r = grid.apply(s.text);
        EXPECT_EQ(r.effect, s.effect) << s.text;
        EXPECT_EQ(grid.filled_count(), s.filled) << s.text;
        EXPECT_EQ(r.set_caption, s.caption_set) << s.text;
        EXPECT_EQ(r.caption, QString(s.caption)) << s.text;
    }
}

// Flags count from 1, so 0 and 401 lie outside the 400 cells and must read as not filled.
TEST(ProgressGrid, FillsTheFirstNFlags)
{
    ProgressGrid grid;
    grid.apply("I41");
    EXPECT_TRUE(grid.filled(1));
    EXPECT_TRUE(grid.filled(41));
    EXPECT_FALSE(grid.filled(42));
    EXPECT_FALSE(grid.filled(0));
    EXPECT_FALSE(grid.filled(401));
}

class GridWindow : public ::testing::Test {
protected:
    Tboxes_frm window;
    // Commands travel through the platform's message call to the window's handle, so the receiving
    // side is tested along with the grid.
    bool send(const char *text) { return platform::send_copydata(window.handle(), 0, text); }
    // The colour in the middle of a cell, as the window paints it.
    QColor cell_colour(int column, int row)
    {
        const QImage shot = control<QWidget>(&window, "dg1")->grab().toImage();
        // Sampling the centre keeps clear of cell borders; with a cell size of 8, column 39 is
        // read at x = 39 * 8 + 4 = 316.
        const int s = settings::ProgressGridView::cell_size;
        return shot.pixelColor(column * s + s / 2, row * s + s / 2);
    }
};

TEST_F(GridWindow, LabelClosesAndEmptiesEvenWhenShown)
{
    EXPECT_EQ(window.windowTitle(), "Progress");
    send("I250");
    window.show();
    ASSERT_TRUE(window.isVisible());
    // A label command carries the close effect too, so the window hides and loses its 250 cells
    // while the new text stays in the label.
    send("LMoving file now.");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(control<QLabel>(&window, "lin1_lbl")->text(), "Moving file now.");
    EXPECT_EQ(window.grid().filled_count(), 0);
}

TEST_F(GridWindow, CopySequence)
{
    send("C");
    // The label has to be sent before show(), since it would close a window that is already
    // visible.
    send("LCopying file now.");
    window.show();
    send("I120");
    EXPECT_EQ(window.grid().filled_count(), 120);
    EXPECT_TRUE(window.isVisible());
    send("I400");
    EXPECT_EQ(window.grid().filled_count(), 400);
    send("X");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.grid().filled_count(), 0);
}

TEST_F(GridWindow, PopupCloseAndPlainCloseEmptyTheGrid)
{
    send("I7");
    window.show();
    control<QAction>(&window, "Close1")->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.grid().filled_count(), 0);
    send("I7");
    send("LHidden.");  // a hidden grid is emptied by its close command too
    EXPECT_EQ(window.grid().filled_count(), 0);
    send("I7");
    send("X");
    EXPECT_EQ(window.grid().filled_count(), 0);
}

TEST_F(GridWindow, FilledCellsShowTheCellPicture)
{
    send("I41");  // the whole first row and the first cell of the second
    const QColor filled = cell_colour(0, 0);
    EXPECT_EQ(cell_colour(39, 0), filled);
    EXPECT_EQ(cell_colour(0, 1), filled);
    EXPECT_NE(cell_colour(1, 1), filled);
    // A cell in the last row is compared as well, to show that the fill has not run on down the
    // grid.
    EXPECT_NE(cell_colour(0, 9), filled);
    const QImage cell = settings::by_blue_bitmap().toImage();
    EXPECT_EQ(cell.size(), QSize(8, 8));
    EXPECT_EQ(filled, cell.pixelColor(4, 4));
}

}  // namespace
