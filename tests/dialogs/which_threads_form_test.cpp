/*
 * Checks the list of running workers and the window that shows it. A text command's first
 * character says what to do and the rest names the entry; the list changes its entries and its
 * count and answers with an effect, which the window turns into showing, hiding or closing.
 * Entries and count are kept apart, because an entry removed by hand leaves the screen while its
 * worker still runs.
 */
#include "platform/window_messages.h"
#include "dialogs/text_commands.h"
#include "dialogs/which_threads_form.h"
#include "support/controls.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using settings::ThreadList;
using Effect = ThreadList::Effect;

// One step of the script: the command, the effect it must give, and the entries and count that
// must hold after it.
struct Command {
    const char *text;
    Effect effect;
    QStringList entries;
    int running;
};

TEST(ThreadList, Commands)
{
    // The rows run in order on one list, each starting from what the row before left, so moving or
    // adding a row changes what later rows must expect. "C" closes at count 0 but does nothing at
    // 3, whereas "X" closes at 2 and leaves the entries alone.
    const Command script[] = {
        {"", Effect::None, {}, 0},
        {"C", Effect::Close, {}, 0},
        {"1[E]/home/u/a.txt", Effect::Show, {"[E]/home/u/a.txt"}, 1},
        {"1[D]/home/u/B.mvn", Effect::Show, {"[E]/home/u/a.txt", "[D]/home/u/B.mvn"}, 2},
        {"1[E]/home/u/a.txt", Effect::Show, {"[E]/home/u/a.txt", "[D]/home/u/B.mvn", "[E]/home/u/a.txt"}, 3},
        {"C", Effect::None, {"[E]/home/u/a.txt", "[D]/home/u/B.mvn", "[E]/home/u/a.txt"}, 3},
        // Two identical entries: only the first goes.
        {"2[E]/home/u/a.txt", Effect::Show, {"[D]/home/u/B.mvn", "[E]/home/u/a.txt"}, 2},
        // Exact comparison: another case is another entry.
        {"2[D]/home/u/b.mvn", Effect::Show, {"[D]/home/u/B.mvn", "[E]/home/u/a.txt"}, 2},
        {"Zwhatever", Effect::None, {"[D]/home/u/B.mvn", "[E]/home/u/a.txt"}, 2},
        {"x", Effect::None, {"[D]/home/u/B.mvn", "[E]/home/u/a.txt"}, 2},
        {"X", Effect::Close, {"[D]/home/u/B.mvn", "[E]/home/u/a.txt"}, 2},
        {"2[D]/home/u/B.mvn", Effect::Show, {"[E]/home/u/a.txt"}, 1},
        {"2[E]/home/u/a.txt", Effect::Hide, {}, 0},
        // Not listed: nothing removed; the list is empty, so it hides.
        {"2[E]/nowhere", Effect::Hide, {}, 0},
        {"1", Effect::Show, {""}, 1},
        {"2", Effect::Hide, {}, 0},
    };
    ThreadList list;
    int step = 0;
    for (const Command &c : script) {
        // Names the failing row by its position, since several rows carry the same text.
        SCOPED_TRACE(step++);
        EXPECT_EQ(list.apply(c.text), c.effect) << c.text;
        EXPECT_EQ(list.entries(), c.entries) << c.text;
        EXPECT_EQ(list.running(), c.running) << c.text;
    }
}

TEST(ThreadList, AnEntryRemovedByHandStillCountsUntilItsWorkerEnds)
{
    ThreadList list;
    list.apply("1[E]/a");
    list.apply("1[E]/b");
    list.remove_by_hand(0);
    EXPECT_EQ(list.entries(), QStringList{"[E]/b"});
    EXPECT_EQ(list.running(), 2);
    // The status line counts the listed entries, here 1, and not the running workers, here 2.
    EXPECT_EQ(list.status_text(), "Threads: 1");
    list.apply("2[E]/a");  // its worker ends: it is no longer shown anyway
    // An end for an entry removed by hand still lowers the count, here from 2 to 1. In the script
    // above, the end of an entry that had never been listed left the count as it was.
    EXPECT_EQ(list.running(), 1);
    // Positions outside the list are ignored; the one entry left is at 0.
    list.remove_by_hand(5);  // nothing there
    list.remove_by_hand(-1);
    EXPECT_EQ(list.entries(), QStringList{"[E]/b"});
}

class ThreadsWindow : public ::testing::Test {
protected:
    // Declared before the window, so it is destroyed after it and outlives the window that was
    // given its address.
    QWidget main;
    Twhich_threads_frm window;
    void SetUp() override { window.set_main_window(&main); }
    bool send(const QByteArray &text) { return platform::send_copydata(window.handle(), 0, text); }
};

TEST_F(ThreadsWindow, CommandsShowHideAndCount)
{
    EXPECT_EQ(window.windowTitle(), "Flying Threads.");
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(send("1[E]/home/u/a.txt"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.status_text(), "Threads: 1");
    EXPECT_EQ(control<QListWidget>(&window, "lb1")->count(), 1);
    EXPECT_EQ(window.count(), 1);

    send("Q");
    EXPECT_EQ(window.status_text(), "Threads: 1");
    send("2[E]/home/u/a.txt");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.status_text(), "Threads: 0");
    EXPECT_EQ(window.count(), 0);
}

TEST_F(ThreadsWindow, NotShownWhileTheMainWindowIsMinimized)
{
    // The entry is taken in and counted, but the window stays hidden so as not to appear without
    // its main window.
    main.showMinimized();
    send("1[D]/f.mvn");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.count(), 1);
    main.showNormal();
    // With the main window back, the next entry brings the window up.
    send("1[D]/g.mvn");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ThreadsWindow, CloseCommands)
{
    send("1[E]/a");
    send("C");
    EXPECT_TRUE(window.isVisible());
    // Unlike "C", this hides the window although a worker still runs, and the entry stays counted.
    send("X");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.count(), 1);
    send("2[E]/a");
    send("1[E]/b");
    send("2[E]/b");
    send("C");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ThreadsWindow, DoubleClickRemovesTheEntryButNotTheCount)
{
    send("1[E]/a");
    send("1[E]/b");
    control<QListWidget>(&window, "lb1")->setCurrentRow(0);
    QListWidgetItem *item = control<QListWidget>(&window, "lb1")->item(0);
    // Worked out before the clicks, because the item goes away with the entry.
    const QPoint at = control<QListWidget>(&window, "lb1")->visualItemRect(item).center();
    // Mouse events of a list widget arrive at its viewport, and the item's rectangle is in
    // viewport coordinates.
    QTest::mouseClick(control<QListWidget>(&window, "lb1")->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(control<QListWidget>(&window, "lb1")->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(control<QListWidget>(&window, "lb1")->count(), 1);
    EXPECT_EQ(control<QListWidget>(&window, "lb1")->item(0)->text(), "[E]/b");
    EXPECT_EQ(window.count(), 2);  // the close guard still sees both workers
}

}  // namespace
