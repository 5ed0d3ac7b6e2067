/*
 * Checks the list of selected files at three levels: the plain SelectedFiles model with its texts,
 * the window that shows it, and the dialog that asks whether to use the files. The window passes
 * changes on to a host, replaced here by a recorder, and refuses additions and clearing with a
 * beep while work is in progress. Dialog tests either queue an answer in the prompter or let the
 * real dialog run and click from a timer.
 */
#include "platform/prompter.h"
#include "settings/FileList_form.h"
#include "settings/list_of_selected_form.h"
#include "settings/selected_files.h"
#include "support/child_by_name.h"

#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using settings::SelectedFiles;

// One step on the list and the texts it must leave.
struct Step {
    // The operation decides which of the fields below are read; the count and the two texts are
    // checked after every step.
    enum Op { Put, Take, Clear, Lock, Unlock } op;
    QString path;             // for Put
    bool result = true;       // of Put, Clear
    QString taken;            // for Take
    int count;
    QString count_text;
    QString selection_text;
};

TEST(SelectedFiles, AddTakeClearAndLockTexts)
{
    // The steps build on each other, so their order matters. The selection text depends on the
    // last change: two files read "Selected files: [2]" after an addition but "[2] Selected
    // files." after a take. One file shows its name, and none left shows "-". Duplicates are kept,
    // and "/a/b/" gives "[]" because nothing follows its last slash.
    const Step steps[] = {
        {Step::Take, {}, true, "", 0, "File Count : [0]", "Selected files: [0]"},
        {Step::Put, "/home/Ann/A.txt", true, {}, 1, "Selected files: [1]", "[A.txt]"},
        {Step::Put, "/home/Ann/b c.doc", true, {}, 2, "Selected files: [2]", "Selected files: [2]"},
        {Step::Put, "/home/Ann/A.txt", true, {}, 3, "Selected files: [3]", "Selected files: [3]"},
        {Step::Take, {}, true, "/home/Ann/A.txt", 2, "Selected files: [2]", "[2] Selected files."},
        {Step::Lock, {}, true, {}, 2, "Selected files: [2]", "[2] Selected files."},
        {Step::Put, "/x", false, {}, 2, "Selected files: [2]", "[2] Selected files."},
        {Step::Clear, {}, false, {}, 2, "Selected files: [2]", "[2] Selected files."},
        {Step::Take, {}, true, "/home/Ann/b c.doc", 1, "Selected files: [1]", "[A.txt]"},
        {Step::Take, {}, true, "/home/Ann/A.txt", 0, "Selected files: [0]", "-"},
        {Step::Take, {}, true, "", 0, "Selected files: [0]", "-"},
        {Step::Unlock, {}, true, {}, 0, "Selected files: [0]", "-"},
        {Step::Put, "/a/b/", true, {}, 1, "Selected files: [1]", "[]"},
        {Step::Clear, {}, true, {}, 0, "Selected files: [0]", "-"},
    };
    SelectedFiles list;
    int n = 0;
    for (const Step &s : steps) {
        // Names the failing step by its index, counted from 0.
        SCOPED_TRACE(n++);
        switch (s.op) {
        case Step::Put:
            EXPECT_EQ(list.put(s.path), s.result);
            break;
        case Step::Take:
            EXPECT_EQ(list.take(), s.taken);
            break;
        case Step::Clear:
            EXPECT_EQ(list.clear(), s.result);
            break;
        case Step::Lock:
            // While locked, put() and clear() return false and change nothing, but take() still
            // works, so running work can use up the list.
            list.set_work_in_progress(true);
            break;
        case Step::Unlock:
            list.set_work_in_progress(false);
            break;
        }
        EXPECT_EQ(list.count(), s.count);
        EXPECT_EQ(list.count_text(), s.count_text);
        EXPECT_EQ(list.browser_selection_text(), s.selection_text);
    }
}

TEST(SelectedFiles, KeepsTheRealSpellingAndWritesThousands)
{
    SelectedFiles list;
    for (int i = 0; i < 1234; ++i)
        list.put(QString("/Data/Mixed Case/File%1.TXT").arg(i));
    EXPECT_EQ(list.count_text(), "Selected files: [1,234]");
    EXPECT_EQ(list.browser_selection_text(), "Selected files: [1,234]");
    // Takes from the front: File0 goes and File1 becomes the first, with the case of its path
    // unchanged.
    list.take();
    EXPECT_EQ(list.browser_selection_text(), "[1,233] Selected files.");
    EXPECT_EQ(list.peek(0), "/Data/Mixed Case/File1.TXT");
}

TEST(SelectedFiles, PeekOutsideTheListIsEmpty)
{
    SelectedFiles list;
    list.put("/one");
    list.put("/two");
    EXPECT_EQ(list.peek(0), "/one");
    EXPECT_EQ(list.peek(1), "/two");
    // With two entries, index 2 is the first one past the end; this and a negative index give an
    // empty string.
    EXPECT_EQ(list.peek(2), "");
    EXPECT_EQ(list.peek(99), "");
    EXPECT_EQ(list.peek(-1), "");
    // Peeking removes nothing.
    EXPECT_EQ(list.count(), 2);
}

TEST(SelectedFiles, LockTexts)
{
    SelectedFiles list;
    EXPECT_EQ(list.browser_busy_text(), "");
    EXPECT_EQ(list.work_text(), "");
    list.set_work_in_progress(true);
    EXPECT_EQ(list.browser_busy_text(), "Busy");
    EXPECT_EQ(list.work_text(), "Work is in progress.");
}

// Records what the window tells the browser and the main window.
class RecordingHost : public settings::SelectedListHost {
public:
    // The last text per panel: 1 holds the busy text and 2 the selection text. Reading a panel
    // that was never set gives an empty string.
    std::map<int, QString> panels;
    int deselects = 0, docks = 0, closes = 0;
    void set_status_panel(int panel, const QString &text) override { panels[panel] = text; }
    void deselect_all() override { ++deselects; }
    void dock_list() override { ++docks; }
    void list_window_closed() override { ++closes; }
};

// The host is declared before the window, so it is destroyed after it and the window's pointer
// stays valid.
class ListWindow : public ::testing::Test {
protected:
    platform::ScriptedPrompter prompter;
    RecordingHost host;
    Tlist_of_selected_frm window;
    void SetUp() override { window.set_host(&host); }
};

TEST_F(ListWindow, CreatedEmptyWithItsTexts)
{
    EXPECT_EQ(window.windowTitle(), "Selected Files");
    EXPECT_EQ(window.countLb1(), 0);
    EXPECT_EQ(window.lbl_selected->text(), "File Count : [0]");
    EXPECT_EQ(window.lbl_workinprogress->text(), "");
    // The panel is filled before any file is added. Its wording differs from the window's own
    // label, which starts as "File Count : [0]".
    EXPECT_EQ(host.panels[2], "Selected files: [0]");
    EXPECT_EQ(window.lb1->toolTip(), "List of the currently selected files.");
    EXPECT_EQ(window.lb1->property("Tag").toInt(), 16);
}

TEST_F(ListWindow, LockRefusesAddAndClearWithABeepButTakeWorks)
{
    ASSERT_TRUE(window.put_into_lb1("/p/one"));
    ASSERT_TRUE(window.put_into_lb1("/p/two"));
    window.set_Work_isin_progress(true);
    EXPECT_EQ(host.panels[1], "Busy");
    EXPECT_EQ(window.lbl_workinprogress->text(), "Work is in progress.");
    EXPECT_FALSE(window.clear_list_btn->isEnabled());

    EXPECT_FALSE(window.put_into_lb1("/p/three"));
    EXPECT_FALSE(window.clear_lb1());
    // One beep for the refused addition and one for the refused clearing.
    EXPECT_EQ(prompter.beeps(), 2);
    EXPECT_EQ(window.countLb1(), 2);
    EXPECT_EQ(window.lbl_selected->text(), "Selected files: [2]");
    EXPECT_EQ(host.panels[2], "Selected files: [2]");

    QString path;
    // The path comes back through the reference, and the lock does not stop it.
    window.get_from_lb1(path);
    EXPECT_EQ(path, "/p/one");
    // One file is left, so the panel shows its name without the folder.
    EXPECT_EQ(host.panels[2], "[two]");
    // The view's model must follow the list, not just the count.
    EXPECT_EQ(window.lb1->model()->rowCount(), 1);
    EXPECT_EQ(window.lb1->model()->index(0, 0).data().toString(), "/p/two");

    window.set_Work_isin_progress(false);
    EXPECT_EQ(host.panels[1], "");
    EXPECT_EQ(window.lbl_workinprogress->text(), "");
    EXPECT_TRUE(window.clear_list_btn->isEnabled());
    EXPECT_EQ(prompter.beeps(), 2);
}

TEST_F(ListWindow, ManyPathsAtOnceLeaveWhatOneByOneLeaves)
{
    struct Row {
        QStringList paths;
        const char *count_text, *panel;
    } rows[] = {
        {{"/p/only.txt"}, "Selected files: [1]", "[only.txt]"},
        {{"/p/a", "/p/b", "/p/c"}, "Selected files: [3]", "Selected files: [3]"},
    };
    for (const Row &r : rows) {
        // Empties the list so that each row starts from nothing; the last row leaves its three
        // files for the check after the loop.
        window.clear_lb1();
        ASSERT_TRUE(window.put_many_into_lb1(r.paths));
        EXPECT_EQ(window.files().items(), r.paths);
        EXPECT_EQ(window.lb1->model()->rowCount(), r.paths.size());
        EXPECT_EQ(window.lb1->model()->index(int(r.paths.size()) - 1, 0).data().toString(), r.paths.last());
        EXPECT_EQ(window.lbl_selected->text(), r.count_text);
        EXPECT_EQ(host.panels[2], r.panel);
    }
    // Appended after what is there; refused with one beep while locked.
    ASSERT_TRUE(window.put_many_into_lb1({"/p/d"}));
    // The three files of the last row and the one added now.
    EXPECT_EQ(window.countLb1(), 4);
    window.set_Work_isin_progress(true);
    EXPECT_FALSE(window.put_many_into_lb1({"/p/e", "/p/f"}));
    // One beep for the whole call, although two paths were refused.
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(window.countLb1(), 4);
    window.set_Work_isin_progress(false);
}

TEST_F(ListWindow, ClearButtonReleasesTheLockEmptiesAndDeselects)
{
    window.put_into_lb1("/p/one");
    window.set_Work_isin_progress(true);
    window.clear_list_btn->setEnabled(true);  // as if clicked at the last moment
    // A disabled button ignores clicks, hence the enabling above.
    QTest::mouseClick(window.clear_list_btn, Qt::LeftButton);
    EXPECT_FALSE(window.is_work_inProgress());
    EXPECT_EQ(window.countLb1(), 0);
    EXPECT_EQ(window.lbl_selected->text(), "Selected files: [0]");
    EXPECT_EQ(host.panels[2], "-");
    EXPECT_EQ(host.panels[1], "");
    EXPECT_EQ(host.deselects, 1);
    // No beep shows that the lock is released before the clearing, which would otherwise be
    // refused.
    EXPECT_EQ(prompter.beeps(), 0);
}

TEST_F(ListWindow, DockButtonAndCloseReachTheHost)
{
    window.put_into_lb1("/p/one");
    QTest::mouseClick(window.dock_list_btn, Qt::LeftButton);
    EXPECT_EQ(host.docks, 1);
    window.show();
    window.close();
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(window.countLb1(), 1);  // the list stays
}

TEST_F(ListWindow, FloatingHasAMinimumSizeDockedHasNone)
{
    window.resize(100, 100);
    // The resize to 100 by 100 must not go below 200 by 155 while the window floats.
    EXPECT_GE(window.width(), 200);
    EXPECT_GE(window.height(), 155);

    QWidget dock_panel;
    // As a child of another widget the window counts as docked, and the small size is accepted.
    window.setParent(&dock_panel);
    window.resize(100, 100);
    EXPECT_EQ(window.size(), QSize(100, 100));

    // Makes it a floating window again. It must also leave dock_panel before the test ends, or the
    // panel would delete a window that belongs to the fixture.
    window.setParent(nullptr, Qt::Tool);
    window.resize(100, 100);
    EXPECT_GE(window.width(), 200);
    EXPECT_GE(window.height(), 155);
}

TEST(ListWindowRule, CanResize)
{
    // The limits themselves are allowed: 200 by 155 passes, one pixel less either way does not.
    // True as the last argument lifts both limits.
    EXPECT_TRUE(Tlist_of_selected_frm::can_resize(200, 155, false));
    EXPECT_FALSE(Tlist_of_selected_frm::can_resize(199, 155, false));
    EXPECT_FALSE(Tlist_of_selected_frm::can_resize(200, 154, false));
    EXPECT_TRUE(Tlist_of_selected_frm::can_resize(10, 10, true));
}

// Adds the dialog to the window fixture, with two files already selected.
class Confirmation : public ListWindow {
protected:
    TFileList_frm dialog;
    void SetUp() override
    {
        // The base sets the host first, so the additions below reach it too.
        ListWindow::SetUp();
        dialog.set_selected_list(&window);
        window.put_into_lb1("/p/first");
        window.put_into_lb1("/p/second");
    }
};

TEST_F(Confirmation, AddShowsTheCountWithThousands)
{
    // No file was added to the dialog yet; the two of the fixture are in the window's list.
    EXPECT_EQ(dialog.status_text(), "-");
    for (int i = 0; i < 1000; ++i)
        dialog.add(QString("/f%1").arg(i));
    EXPECT_EQ(dialog.count(), 1000);
    EXPECT_EQ(dialog.status_text(), " [1,000] Files selected.");
}

TEST_F(Confirmation, YesUsesTheFilesInListOrder)
{
    prompter.set_run_real_dialogs(true);
    // Queued before the call, which blocks in the dialog; the click is delivered from the dialog's
    // own event loop.
    QTimer::singleShot(0, &dialog, [this] {
        QTest::mouseClick(test_support::child<QPushButton>(&dialog, "yes_btn"), Qt::LeftButton);
    });
    // Yes returns the number of files, here the two from SetUp().
    EXPECT_EQ(confirm_selected_files(&dialog, &window), 2);
    ASSERT_EQ(test_support::child<QListWidget>(&dialog, "files_lb")->count(), 2);
    EXPECT_EQ(test_support::child<QListWidget>(&dialog, "files_lb")->item(0)->text(), "/p/first");
    EXPECT_EQ(test_support::child<QListWidget>(&dialog, "files_lb")->item(1)->text(), "/p/second");
    // 1 after Yes and 0 after No.
    EXPECT_EQ(dialog.files_used(), 1);
    // The status text is reset afterwards while the list box keeps its two rows.
    EXPECT_EQ(dialog.status_text(), "-");
    EXPECT_EQ(window.countLb1(), 2);
}

TEST_F(Confirmation, NoEmptiesTheSelectionAndDeselects)
{
    prompter.set_run_real_dialogs(true);
    QTimer::singleShot(0, &dialog, [this] {
        QTest::mouseClick(test_support::child<QPushButton>(&dialog, "no_btn"), Qt::LeftButton);
    });
    // A refusal gives -1, so it cannot be mistaken for a count of files.
    EXPECT_EQ(confirm_selected_files(&dialog, &window), -1);
    EXPECT_EQ(window.countLb1(), 0);
    EXPECT_EQ(host.deselects, 1);
    EXPECT_EQ(dialog.files_used(), 0);
}

TEST_F(Confirmation, EscapeAfterAnEarlierYesDoesNotUseTheFiles)
{
    prompter.set_run_real_dialogs(true);
    QTimer::singleShot(0, &dialog, [this] {
        QTest::mouseClick(test_support::child<QPushButton>(&dialog, "yes_btn"), Qt::LeftButton);
    });
    // Leaves a Yes behind in the same dialog; the Escape that follows must not inherit it.
    ASSERT_EQ(confirm_selected_files(&dialog, &window), 2);
    QTimer::singleShot(0, &dialog, [this] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(confirm_selected_files(&dialog, &window), -1);
    EXPECT_EQ(window.countLb1(), 2);  // Escape is not No
    EXPECT_EQ(host.deselects, 0);
}

TEST_F(Confirmation, ScriptedAnswers)
{
    // A queued bool stands for Yes or No, and the real dialog does not run.
    prompter.push_reply(true);
    EXPECT_EQ(confirm_selected_files(&dialog, &window), 2);
    EXPECT_EQ(prompter.asked().back().kind, "selected_files");
    EXPECT_EQ(prompter.asked().back().text, "Do you want to use these files:");
    prompter.push_reply(false);
    EXPECT_EQ(confirm_selected_files(&dialog, &window), -1);
    // A scripted No has the same effects as the clicked one: the list is emptied and the host told
    // to deselect.
    EXPECT_EQ(window.countLb1(), 0);
    EXPECT_EQ(host.deselects, 1);
}

TEST_F(Confirmation, NoWhileTheListIsLockedBeepsAndKeepsIt)
{
    window.set_Work_isin_progress(true);
    prompter.push_reply(false);
    // The answer is still No, but the clearing it asks for is refused by the lock, so both files
    // stay and one beep sounds.
    EXPECT_EQ(confirm_selected_files(&dialog, &window), -1);
    EXPECT_EQ(window.countLb1(), 2);
    EXPECT_EQ(prompter.beeps(), 1);
}

}  // namespace
