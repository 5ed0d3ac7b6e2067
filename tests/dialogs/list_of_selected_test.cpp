/*
 * Tests the list of selected files and the two windows that work on it. SelectedFiles holds the
 * paths in order, makes the count and status texts, and announces each change by signals; while
 * work is in progress it beeps and refuses additions and clearing, but still lets paths be taken
 * from the front. Tlist_of_selected_frm shows that list and passes status texts and button clicks
 * to a host. TFileList_frm asks whether the files shall be used, and a No clears the list. The
 * tests go from the bare list through its window to the confirmation.
 */
#include "links/selected_files.h"
#include "platform/prompter.h"
#include "dialogs/FileList_form.h"
#include "dialogs/list_of_selected_form.h"
#include "support/controls.h"

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

using links::SelectedFiles;

// One step on the list, the texts it must leave and what the list must have
// announced.
struct Step {
    // Selects the call to make; the fields below are either its argument or what must hold after
    // it.
    enum Op { Put, Take, Clear, Lock, Unlock } op;
    QString path;             // for Put
    bool result = true;       // of Put, Clear
    QString taken;            // for Take
    int count;
    QString count_text;
    QString selection_text;
    // The signals the step emitted, as "appended first count", "taken",
    // "cleared", "lock on|off"; each change is followed by "changed".
    QStringList signals_ = {};
    // Counts the beeps of this step alone, not the running total.
    int beeps = 0;
};

// Records the list's signals in the order they come.
class SignalLog {
public:
    // The lambdas capture this and are connected without a receiver object, so they are not
    // disconnected when the log goes away. The list must emit nothing after that.
    explicit SignalLog(SelectedFiles &list)
    {
        QObject::connect(&list, &SelectedFiles::appended, [this](int first, int count) {
            log << QString("appended %1 %2").arg(first).arg(count);
        });
        QObject::connect(&list, &SelectedFiles::taken_first, [this] { log << "taken"; });
        QObject::connect(&list, &SelectedFiles::cleared, [this] { log << "cleared"; });
        QObject::connect(&list, &SelectedFiles::lock_changed, [this](bool on) { log << (on ? "lock on" : "lock off"); });
        QObject::connect(&list, &SelectedFiles::changed, [this] { log << "changed"; });
    }
    // Hands over the recorded signals and empties the log, so each check sees only what came since
    // the one before.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

TEST(SelectedFiles, AddTakeClearAndLockTexts)
{
    // The rows build on each other. The selection text depends on the last operation as well as
    // the count: two paths read "Selected files: [2]" after a put but "[2] Selected files." after
    // a take. A single path shows its file name, so "/a/b/", which ends in a slash, shows "[]".
    // Taking from an empty list gives an empty string and no signal.
    const Step steps[] = {
        {Step::Take, {}, true, "", 0, "File Count : [0]", "Selected files: [0]"},
        {Step::Put, "/home/Ann/A.txt", true, {}, 1, "Selected files: [1]", "[A.txt]", {"appended 0 1", "changed"}},
        {Step::Put, "/home/Ann/b c.doc", true, {}, 2, "Selected files: [2]", "Selected files: [2]",
         {"appended 1 1", "changed"}},
        // A path twice stays twice, in the order given.
        {Step::Put, "/home/Ann/A.txt", true, {}, 3, "Selected files: [3]", "Selected files: [3]",
         {"appended 2 1", "changed"}},
        {Step::Take, {}, true, "/home/Ann/A.txt", 2, "Selected files: [2]", "[2] Selected files.",
         {"taken", "changed"}},
        {Step::Lock, {}, true, {}, 2, "Selected files: [2]", "[2] Selected files.", {"lock on", "changed"}},
        {Step::Put, "/x", false, {}, 2, "Selected files: [2]", "[2] Selected files.", {}, 1},
        {Step::Clear, {}, false, {}, 2, "Selected files: [2]", "[2] Selected files.", {}, 1},
        {Step::Take, {}, true, "/home/Ann/b c.doc", 1, "Selected files: [1]", "[A.txt]", {"taken", "changed"}},
        {Step::Take, {}, true, "/home/Ann/A.txt", 0, "Selected files: [0]", "-", {"taken", "changed"}},
        {Step::Take, {}, true, "", 0, "Selected files: [0]", "-"},
        {Step::Unlock, {}, true, {}, 0, "Selected files: [0]", "-", {"lock off", "changed"}},
        {Step::Put, "/a/b/", true, {}, 1, "Selected files: [1]", "[]", {"appended 0 1", "changed"}},
        {Step::Clear, {}, true, {}, 0, "Selected files: [0]", "-", {"cleared", "changed"}},
    };
    platform::ScriptedPrompter prompter;
    SelectedFiles list{prompter};
    SignalLog signals_(list);
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(n++);
        // The prompter keeps a total, so the step's own beeps are the difference.
        const int beeps_before = prompter.beeps();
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
            // Locking and unlocking return nothing to compare; their effect shows in the texts and
            // signals checked below.
            list.set_work_in_progress(true);
            break;
        case Step::Unlock:
            list.set_work_in_progress(false);
            break;
        }
        EXPECT_EQ(list.count(), s.count);
        EXPECT_EQ(list.count_text(), s.count_text);
        EXPECT_EQ(list.browser_selection_text(), s.selection_text);
        EXPECT_EQ(signals_.take(), s.signals_);
        EXPECT_EQ(prompter.beeps() - beeps_before, s.beeps);
    }
}

TEST(SelectedFiles, ManyAtOnceAreOneChangeAfterWhatIsThere)
{
    platform::ScriptedPrompter prompter;
    SelectedFiles list{prompter};
    list.put("/p/a");
    // The log is attached after the first put, so that only the signals of put_many are in it.
    SignalLog signals_(list);
    ASSERT_TRUE(list.put_many({"/p/b", "/p/a", "/p/c"}));
    EXPECT_EQ(list.items(), (QStringList{"/p/a", "/p/b", "/p/a", "/p/c"}));
    // Three paths make one announcement, with the first new index 1 and the count 3, followed by a
    // single "changed".
    EXPECT_EQ(signals_.take(), (QStringList{"appended 1 3", "changed"}));
    // Nothing to add changes nothing; while locked the whole set is refused
    // with one beep.
    EXPECT_TRUE(list.put_many({}));
    EXPECT_TRUE(signals_.take().isEmpty());
    list.set_work_in_progress(true);
    // Throws away the signals of the lock itself, so that the check at the end sees only those of
    // the refused call.
    signals_.take();
    EXPECT_FALSE(list.put_many({"/p/d", "/p/e"}));
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(list.count(), 4);
    EXPECT_TRUE(signals_.take().isEmpty());
}

TEST(SelectedFiles, KeepsTheRealSpellingAndWritesThousands)
{
    platform::ScriptedPrompter prompter;
    SelectedFiles list{prompter};
    for (int i = 0; i < 1234; ++i)
        list.put(QString("/Data/Mixed Case/File%1.TXT").arg(i));
    EXPECT_EQ(list.count_text(), "Selected files: [1,234]");
    EXPECT_EQ(list.browser_selection_text(), "Selected files: [1,234]");
    list.take();
    // Taking a path switches to the other word order, and the thousands separator has to appear
    // there too.
    EXPECT_EQ(list.browser_selection_text(), "[1,233] Selected files.");
    EXPECT_EQ(list.peek(0), "/Data/Mixed Case/File1.TXT");
}

TEST(SelectedFiles, PeekOutsideTheListIsEmpty)
{
    platform::ScriptedPrompter prompter;
    SelectedFiles list{prompter};
    list.put("/one");
    list.put("/two");
    EXPECT_EQ(list.peek(0), "/one");
    EXPECT_EQ(list.peek(1), "/two");
    EXPECT_EQ(list.peek(2), "");
    EXPECT_EQ(list.peek(99), "");
    EXPECT_EQ(list.peek(-1), "");
    // Peeking removes nothing, and neither do indexes outside the list.
    EXPECT_EQ(list.count(), 2);
}

TEST(SelectedFiles, LockTexts)
{
    platform::ScriptedPrompter prompter;
    SelectedFiles list{prompter};
    EXPECT_EQ(list.browser_busy_text(), "");
    EXPECT_EQ(list.work_text(), "");
    list.set_work_in_progress(true);
    EXPECT_EQ(list.browser_busy_text(), "Busy");
    EXPECT_EQ(list.work_text(), "Work is in progress.");
}

// Records what the window tells the browser and the main window.
class RecordingHost : public settings::SelectedListHost {
public:
    // Keeps the latest text for each panel number. The tests expect the busy text in panel 1 and
    // the selection text in panel 2.
    std::map<int, QString> panels;
    int deselects = 0, docks = 0, closes = 0;
    void set_status_panel(int panel, const QString &text) override { panels[panel] = text; }
    void deselect_all() override { ++deselects; }
    void dock_list() override { ++docks; }
    void list_window_closed() override { ++closes; }
};

// The order of the members matters: the list refers to the prompter and the window to the list, so
// each is built after what it uses and destroyed before it.
class ListWindow : public ::testing::Test {
protected:
    platform::ScriptedPrompter prompter;
    RecordingHost host;
    SelectedFiles files{prompter};
    Tlist_of_selected_frm window{files};
    void SetUp() override { window.set_host(&host); }
};

TEST_F(ListWindow, CreatedEmptyWithItsTexts)
{
    EXPECT_EQ(window.windowTitle(), "Selected Files");
    EXPECT_EQ(window.countLb1(), 0);
    EXPECT_EQ(window.findChild<QLabel *>("lbl_selected")->text(), "File Count : [0]");
    EXPECT_EQ(window.findChild<QLabel *>("lbl_workinprogress")->text(), "");
    // No file has been added yet, so this text must have come from set_host, which brings a newly
    // attached host up to date.
    EXPECT_EQ(host.panels[2], "Selected files: [0]");
    EXPECT_EQ(window.findChild<QListView *>("lb1")->toolTip(), "List of the currently selected files.");
    EXPECT_EQ(window.findChild<QListView *>("lb1")->property("Tag").toInt(), 16);
}

TEST_F(ListWindow, LockRefusesAddAndClearWithABeepButTakeWorks)
{
    ASSERT_TRUE(files.put("/p/one"));
    ASSERT_TRUE(files.put("/p/two"));
    files.set_work_in_progress(true);
    EXPECT_EQ(host.panels[1], "Busy");
    EXPECT_EQ(window.findChild<QLabel *>("lbl_workinprogress")->text(), "Work is in progress.");
    // The button is disabled while locked, in addition to the refusal by the list itself.
    EXPECT_FALSE(window.findChild<QPushButton *>("clear_list_btn")->isEnabled());

    EXPECT_FALSE(files.put("/p/three"));
    EXPECT_FALSE(files.clear());
    // One beep for the refused put and one for the refused clear.
    EXPECT_EQ(prompter.beeps(), 2);
    EXPECT_EQ(window.countLb1(), 2);
    EXPECT_EQ(window.findChild<QLabel *>("lbl_selected")->text(), "Selected files: [2]");
    EXPECT_EQ(host.panels[2], "Selected files: [2]");

    EXPECT_EQ(files.take(), "/p/one");
    // One path is left after the take, so the panel changes from a count to that file's name.
    EXPECT_EQ(host.panels[2], "[two]");
    EXPECT_EQ(window.findChild<QListView *>("lb1")->model()->rowCount(), 1);
    EXPECT_EQ(window.findChild<QListView *>("lb1")->model()->index(0, 0).data().toString(), "/p/two");

    files.set_work_in_progress(false);
    EXPECT_EQ(host.panels[1], "");
    EXPECT_EQ(window.findChild<QLabel *>("lbl_workinprogress")->text(), "");
    EXPECT_TRUE(window.findChild<QPushButton *>("clear_list_btn")->isEnabled());
    // Taking a path and unlocking must not beep, so the total is still 2.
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
        // Starts each row with an empty list. After the last row its three paths remain, and the
        // part below adds to them.
        files.clear();
        ASSERT_TRUE(files.put_many(r.paths));
        EXPECT_EQ(files.items(), r.paths);
        EXPECT_EQ(window.findChild<QListView *>("lb1")->model()->rowCount(), r.paths.size());
        // Looks at the last row, which shows that the whole set arrived and in the given order.
        EXPECT_EQ(window.findChild<QListView *>("lb1")->model()->index(int(r.paths.size()) - 1, 0).data().toString(), r.paths.last());
        EXPECT_EQ(window.findChild<QLabel *>("lbl_selected")->text(), r.count_text);
        EXPECT_EQ(host.panels[2], r.panel);
    }
    // Appended after what is there; refused with one beep while locked.
    ASSERT_TRUE(files.put_many({"/p/d"}));
    EXPECT_EQ(window.countLb1(), 4);
    files.set_work_in_progress(true);
    EXPECT_FALSE(files.put_many({"/p/e", "/p/f"}));
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(window.countLb1(), 4);
    files.set_work_in_progress(false);
}

// The button does more than files.clear(), which a lock would refuse: it ends the lock first, then
// empties the list and tells the host to deselect.
TEST_F(ListWindow, ClearButtonReleasesTheLockEmptiesAndDeselects)
{
    files.put("/p/one");
    files.set_work_in_progress(true);
    // The lock has disabled the button and a disabled button ignores clicks, so it is enabled by
    // hand.
    window.findChild<QPushButton *>("clear_list_btn")->setEnabled(true);  // as if clicked at the last moment
    QTest::mouseClick(window.findChild<QPushButton *>("clear_list_btn"), Qt::LeftButton);
    EXPECT_FALSE(files.work_in_progress());
    EXPECT_EQ(window.countLb1(), 0);
    EXPECT_EQ(window.findChild<QLabel *>("lbl_selected")->text(), "Selected files: [0]");
    EXPECT_EQ(host.panels[2], "-");
    EXPECT_EQ(host.panels[1], "");
    EXPECT_EQ(host.deselects, 1);
    // No beep shows that the lock was gone before the list was cleared.
    EXPECT_EQ(prompter.beeps(), 0);
}

TEST_F(ListWindow, DockButtonAndCloseReachTheHost)
{
    files.put("/p/one");
    QTest::mouseClick(window.findChild<QPushButton *>("dock_list_btn"), Qt::LeftButton);
    EXPECT_EQ(host.docks, 1);
    // The window is shown first so that close() acts on a visible window.
    window.show();
    window.close();
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(window.countLb1(), 1);  // the list stays
}

// The minimum of 200 by 155 holds only while the window has no parent. Inside a panel it must
// accept any size, as the panel decides.
TEST_F(ListWindow, FloatingHasAMinimumSizeDockedHasNone)
{
    window.resize(100, 100);
    EXPECT_GE(window.width(), 200);
    EXPECT_GE(window.height(), 155);

    QWidget dock_panel;
    window.setParent(&dock_panel);
    window.resize(100, 100);
    EXPECT_EQ(window.size(), QSize(100, 100));

    // This also has to happen before dock_panel goes out of scope. A QWidget deletes its children,
    // and window is a member of the fixture that must not be deleted that way.
    window.setParent(nullptr, Qt::Tool);
    window.resize(100, 100);
    EXPECT_GE(window.width(), 200);
    EXPECT_GE(window.height(), 155);
}

// What a window of the list shows: its rows in order and its count label.
QStringList shown_rows(const Tlist_of_selected_frm &window)
{
    QStringList rows;
    // Reads the rows through the view's model, so the result is what the view displays and not
    // what the list claims to hold.
    const QAbstractItemModel *model = window.findChild<QListView *>("lb1")->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString();
    return rows;
}

TEST(ListWindowOfAList, ShowsWhatTheListHoldsAndFollowsEveryChange)
{
    platform::ScriptedPrompter prompter;
    SelectedFiles files{prompter};
    files.put_many({"/p/a", "/p/b"});
    // Made after the list was filled, and two windows of one list: each
    // shows the list itself, not a copy.
    Tlist_of_selected_frm first(files);
    Tlist_of_selected_frm second(files);
    struct Row {
        const char *name;
        // Applied once per row to the shared list, so the expected rows add up. "made" changes
        // nothing and checks what both windows show right after they are built.
        std::function<void()> change;
        QStringList rows;
        const char *count_text;
        const char *work_text;
    } rows[] = {
        {"made", [] {}, {"/p/a", "/p/b"}, "Selected files: [2]", ""},
        {"put", [&] { files.put("/p/a"); }, {"/p/a", "/p/b", "/p/a"}, "Selected files: [3]", ""},
        {"take", [&] { files.take(); }, {"/p/b", "/p/a"}, "Selected files: [2]", ""},
        {"lock", [&] { files.set_work_in_progress(true); }, {"/p/b", "/p/a"}, "Selected files: [2]",
         "Work is in progress."},
        {"unlock", [&] { files.set_work_in_progress(false); }, {"/p/b", "/p/a"}, "Selected files: [2]", ""},
        {"many", [&] { files.put_many({"/p/c", "/p/d"}); }, {"/p/b", "/p/a", "/p/c", "/p/d"}, "Selected files: [4]",
         ""},
        {"clear", [&] { files.clear(); }, {}, "Selected files: [0]", ""},
        {"put after clear", [&] { files.put("/p/e"); }, {"/p/e"}, "Selected files: [1]", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        r.change();
        for (const Tlist_of_selected_frm *window : {&first, &second}) {
            EXPECT_EQ(shown_rows(*window), r.rows);
            EXPECT_EQ(window->countLb1(), r.rows.size());
            EXPECT_EQ(window->findChild<QLabel *>("lbl_selected")->text(), r.count_text);
            EXPECT_EQ(window->findChild<QLabel *>("lbl_workinprogress")->text(), r.work_text);
            // The clear button must be enabled exactly when there is no work text.
            EXPECT_EQ(window->findChild<QPushButton *>("clear_list_btn")->isEnabled(), QString(r.work_text).isEmpty());
        }
    }
}

TEST(ListWindowOfAList, AListGoneFirstLeavesAnEmptyWindow)
{
    platform::ScriptedPrompter prompter;
    auto files = std::make_unique<SelectedFiles>(prompter);
    files->put_many({"/p/a", "/p/b"});
    Tlist_of_selected_frm window(*files);
    window.show();
    // Destroys the list while the window is open. The window must notice this and not go on using
    // the reference it was built with.
    files.reset();
    EXPECT_EQ(window.countLb1(), 0);
    EXPECT_TRUE(shown_rows(window).isEmpty());
    // The clear button has nothing to clear and still deselects.
    RecordingHost host;
    window.set_host(&host);
    QTest::mouseClick(window.findChild<QPushButton *>("clear_list_btn"), Qt::LeftButton);
    EXPECT_EQ(host.deselects, 1);
}

TEST_F(ListWindow, DockedShowsOnlyTheList)
{
    // A child widget reports itself visible only when its window is shown, so without this the
    // checks below would fail for the undocked state.
    window.show();
    for (bool docked : {true, false}) {
        SCOPED_TRACE(docked);
        window.show_docked(docked);
        EXPECT_EQ(window.findChild<QFrame *>("top_pnl")->isVisible(), !docked);
        EXPECT_EQ(window.findChild<QFrame *>("pnl_clear_btn")->isVisible(), !docked);
        EXPECT_TRUE(window.findChild<QListView *>("lb1")->isVisible());
    }
}

// Both sides are tested one pixel below the limit, since either one alone must be enough to
// refuse. The last argument means docked and lifts the limit.
TEST(ListWindowRule, CanResize)
{
    EXPECT_TRUE(Tlist_of_selected_frm::can_resize(200, 155, false));
    EXPECT_FALSE(Tlist_of_selected_frm::can_resize(199, 155, false));
    EXPECT_FALSE(Tlist_of_selected_frm::can_resize(200, 154, false));
    EXPECT_TRUE(Tlist_of_selected_frm::can_resize(10, 10, true));
}

// Adds the confirmation dialog to the list window, so that a test can see what an answer does to
// the selection, the window and the host.
class Confirmation : public ListWindow {
protected:
    TFileList_frm dialog;
    void SetUp() override
    {
        // The base class has to attach the host first; the calls after it add two paths, which
        // every test here starts with.
        ListWindow::SetUp();
        dialog.set_selected_files(&files, [this] { host.deselect_all(); });
        files.put("/p/first");
        files.put("/p/second");
    }
};

TEST_F(Confirmation, AddShowsTheCountWithThousands)
{
    // The selection already holds two paths, yet the dialog has none of them until it is asked
    // through confirm_selected_files.
    EXPECT_EQ(dialog.status_text(), "-");
    // add() fills the dialog's own list directly and leaves the selection alone.
    for (int i = 0; i < 1000; ++i)
        dialog.add(QString("/f%1").arg(i));
    EXPECT_EQ(dialog.count(), 1000);
    EXPECT_EQ(dialog.status_text(), " [1,000] Files selected.");
}

TEST_F(Confirmation, YesUsesTheFilesInListOrder)
{
    prompter.set_run_real_dialogs(true);
    // The click waits in a zero timer because confirm_selected_files blocks until the dialog is
    // answered; the timer fires in the dialog's event loop.
    QTimer::singleShot(0, &dialog, [this] {
        QTest::mouseClick(control<QPushButton>(&dialog, "yes_btn"), Qt::LeftButton);
    });
    // A Yes returns the number of files, here 2, and any other answer returns -1.
    EXPECT_EQ(confirm_selected_files(prompter, &dialog), 2);
    ASSERT_EQ(control<QListWidget>(&dialog, "files_lb")->count(), 2);
    EXPECT_EQ(control<QListWidget>(&dialog, "files_lb")->item(0)->text(), "/p/first");
    EXPECT_EQ(control<QListWidget>(&dialog, "files_lb")->item(1)->text(), "/p/second");
    EXPECT_EQ(dialog.files_used(), 1);
    // The status text is still "-", although the list box holds two paths.
    EXPECT_EQ(dialog.status_text(), "-");
    // Saying Yes leaves the selection in place.
    EXPECT_EQ(window.countLb1(), 2);
}

TEST_F(Confirmation, NoEmptiesTheSelectionAndDeselects)
{
    prompter.set_run_real_dialogs(true);
    QTimer::singleShot(0, &dialog, [this] {
        QTest::mouseClick(control<QPushButton>(&dialog, "no_btn"), Qt::LeftButton);
    });
    EXPECT_EQ(confirm_selected_files(prompter, &dialog), -1);
    EXPECT_EQ(window.countLb1(), 0);
    // The callback given to the dialog in SetUp must run exactly once, next to the clearing of the
    // list.
    EXPECT_EQ(host.deselects, 1);
    EXPECT_EQ(dialog.files_used(), 0);
}

// The dialog is used twice, so the mark that Yes leaves in it must be reset when it opens again.
// Otherwise Escape would count as a second Yes.
TEST_F(Confirmation, EscapeAfterAnEarlierYesDoesNotUseTheFiles)
{
    prompter.set_run_real_dialogs(true);
    QTimer::singleShot(0, &dialog, [this] {
        QTest::mouseClick(control<QPushButton>(&dialog, "yes_btn"), Qt::LeftButton);
    });
    ASSERT_EQ(confirm_selected_files(prompter, &dialog), 2);
    QTimer::singleShot(0, &dialog, [this] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(confirm_selected_files(prompter, &dialog), -1);
    EXPECT_EQ(window.countLb1(), 2);  // Escape is not No
    EXPECT_EQ(host.deselects, 0);
}

TEST_F(Confirmation, ScriptedAnswers)
{
    // Scripted replies go through the same function without a click, and a scripted No must clear
    // and deselect just as the button does.
    prompter.push_reply(true);
    EXPECT_EQ(confirm_selected_files(prompter, &dialog), 2);
    EXPECT_EQ(prompter.asked().back().kind, "selected_files");
    EXPECT_EQ(prompter.asked().back().text, "Do you want to use these files:");
    prompter.push_reply(false);
    EXPECT_EQ(confirm_selected_files(prompter, &dialog), -1);
    EXPECT_EQ(window.countLb1(), 0);
    EXPECT_EQ(host.deselects, 1);
}

// A No asks for the list to be cleared, which the lock refuses with one beep. The answer is still
// -1, so the files are kept but not used.
TEST_F(Confirmation, NoWhileTheListIsLockedBeepsAndKeepsIt)
{
    files.set_work_in_progress(true);
    prompter.push_reply(false);
    EXPECT_EQ(confirm_selected_files(prompter, &dialog), -1);
    EXPECT_EQ(window.countLb1(), 2);
    EXPECT_EQ(prompter.beeps(), 1);
}

}  // namespace
