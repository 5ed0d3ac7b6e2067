// The file and folder commands on a fake context and a recording services.

#include "app/file_commands.h"
#include "fake_context.h"
#include "platform/prompter.h"
#include "platform/window_messages.h"
#include "platform/worker_thread.h"
#include "support/test_dirs.h"
#include "utilities/some_utility_functions.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

namespace {

using platform::Answer;
using platform::BoxKind;
using test_support::ScratchDir;

// Stands in for the dialogs, file operations and desktop that the commands reach through
// app::FileWindowServices. An override notes what it was asked in calls and answers with a field
// the test has preset. The destination dialog writes to dialog instead, so a test can compare
// calls with the bare sequence of file operations.
class FakeServices : public app::FileWindowServices {
public:
    QString destination;  // what the destination dialog answers
    QString new_name;     // what the rename dialog answers
    // A function where move and rename have a plain number, because tests need the result to
    // depend on the source path, or need to run code in the middle of a copy. The default 0 is the
    // outcome the commands report nothing about.
    std::function<int(const QString &, const QString &)> copy_result = [](const QString &, const QString &) {
        return 0;
    };
    int move_result = 0;
    int rename_result = 0;
    bool opens = true;

    // Filled from the worker thread during a copy or move, so the tests look at it after
    // wait_for_command_workers() has returned.
    QStringList calls;
    // Replaced as a whole by a dialog call, so it describes the latest one. An empty list means
    // that no dialog was opened since the test last cleared it.
    QStringList dialog;  // start folder, operation text, count text

    QString choose_destination(const QString &start, const QString &operation, const QString &count) override
    {
        dialog = {start, operation, count};
        return destination;
    }
    QString ask_new_name(const QString &old_name) override
    {
        calls << "ask name " + old_name;
        return new_name;
    }
    int copy(const QString &s, const QString &d) override
    {
        // The call is noted before copy_result runs, so a failed copy is in the list too, and code
        // run by the callback already finds it there.
        calls << "copy " + s + " > " + d;
        return copy_result(s, d);
    }
    int move(const QString &s, const QString &d) override
    {
        calls << "move " + s + " > " + d;
        return move_result;
    }
    int rename(const QString &path, const QString &name) override
    {
        calls << "rename " + path + " > " + name;
        return rename_result;
    }
    void close_progress_grid() override { calls << "grid X"; }
    void show_working(const QString &text) override { calls << "working " + text; }
    void hide_working() override { calls << "working off"; }
    bool open_document(const QString &path) override
    {
        calls << "open " + path;
        return opens;
    }
};

// Gives the tests one fake context and one recording services, plus helpers that run a command to
// its end. Member order matters: fake is constructed from prompts, so prompts has to be declared
// before it. The records pile up within a test, which is why tests with several rounds clear them
// between runs.
class FileCommandsTest : public testing::Test {
protected:
    test_support::IsolatedEnvironment env;
    platform::ScriptedPrompter prompts;
    app_test::FakeContext fake{prompts};
    FakeServices services;
    ScratchDir dir;

    QString file(const QString &name, const QByteArray &data = "data") { return dir.write(name, data); }
    // Returns the path with a trailing slash, so tests can append a file name to it directly.
    // Where a folder has to look like a selected entry they drop the slash with chopped(1). mkpath
    // also succeeds on a folder that exists, so calling this again inside a loop is harmless.
    QString folder(const QString &name)
    {
        EXPECT_TRUE(QDir().mkpath(dir.file(name)));
        return dir.file(name) + QLatin1Char('/');
    }

    void wipe()
    {
        // The context is a local that stays alive until the wait below is over, so it is still
        // there while the worker runs.
        app::CommandContext ctx = fake.context();
        app::WipeCommand(ctx).run();
        // A failed ASSERT leaves this helper, not the test that called it; the test goes on to its
        // own checks.
        ASSERT_TRUE(fake.wait_for_command_workers());
    }
    void copy_or_move(app::CopyMoveCommand::Kind kind)
    {
        app::CommandContext ctx = fake.context();
        app::CopyMoveCommand(ctx, services, kind).run();
        ASSERT_TRUE(fake.wait_for_command_workers());
    }
    // Unlike the two helpers above, this waits for no worker: run() hands back directly whether
    // the file was renamed.
    bool rename(const QString &path)
    {
        app::CommandContext ctx = fake.context();
        return app::RenameCommand(ctx, services).run(path);
    }
};

// ---- Wipe ------------------------------------------------------------------

TEST_F(FileCommandsTest, WipeOfAnEmptySelectionSaysSoAndTouchesNothing)
{
    wipe();
    EXPECT_EQ(prompts.box_texts(), QStringList{"No file was selected for deletion."});
    // The refusal comes before any side effect: thumbnails keep running and the list lock is not
    // even taken and released.
    EXPECT_EQ(fake.thumbnails_stopped, 0);
    EXPECT_TRUE(fake.lock_changes.isEmpty());
}

TEST_F(FileCommandsTest, WipeAnsweredNoLeavesTheFilesButStopsThumbnails)
{
    fake.selection = {file("a.txt"), file("b.txt")};
    prompts.push_answer(Answer::No);
    wipe();
    EXPECT_EQ(prompts.box_texts(),
              QStringList{"Are you sure you want to wipe selected files.\rSelected files: 2\r\rThis action completely "
                          "erases the files from the disk."});
    EXPECT_TRUE(fake.wiped.isEmpty());
    EXPECT_EQ(fake.selection.size(), 2);
    // Stopping the thumbnails does not depend on the answer, so it is counted once even though
    // nothing is wiped.
    EXPECT_EQ(fake.thumbnails_stopped, 1);
}

TEST_F(FileCommandsTest, WipeWorksThroughTheListAndReportsFailures)
{
    const QString a = file("a.txt"), b = file("B.txt"), c = file("c.txt");
    fake.selection = {a, b, c};
    fake.wipe_fails = {b};
    prompts.push_answer(Answer::Yes);
    wipe();
    // The record holds attempts, not successes: b is set to fail and is still listed, and c after
    // it shows that one failure does not end the run.
    EXPECT_EQ(fake.wiped, (QStringList{a, b, c}));
    // mid(1) drops the first box, the confirmation question, and leaves the failure report.
    EXPECT_EQ(prompts.box_texts().mid(1), QStringList{"Could Not complete wipe of: \r" + b});
    EXPECT_EQ(prompts.asked().back().box, BoxKind::Warning);
    // The total is fixed when the progress opens and the file numbers count from 1. A file gets
    // its label before the work and its step after it, and the failed B.txt is stepped like the
    // others, so the bar still reaches its end.
    EXPECT_EQ(fake.progress, (QStringList{"open Wiping <3> files.", "[1] File: <a.txt>", "step", "[2] File: <B.txt>",
                                          "step", "[3] File: <c.txt>", "step", "close"}));
    // Exactly one lock and one unlock for the whole run, not a pair for a file. A missing false
    // here would leave the list locked for the next command.
    EXPECT_EQ(fake.lock_changes, (QList<bool>{true, false}));
    EXPECT_EQ(fake.panel, (QList<bool>{true, false}));
    EXPECT_EQ(fake.browser->calls, (QStringList{"refresh", "deselect", "enter", "one selected"}));
}

// With no thread to be had, the wipe still works through the list, on the
// calling thread.
TEST_F(FileCommandsTest, WipeWithoutAThreadWorksHere)
{
    const QString a = file("a.txt"), b = file("b.txt");
    fake.selection = {a, b};
    prompts.push_answer(Answer::Yes);
    // One thread start is made to fail just before the command, and the setting is cleared right
    // after it, so the failure stays confined to this wipe.
    fake.thread_failures.fail_next(1);
    wipe();
    fake.thread_failures.fail_next(0);
    EXPECT_EQ(fake.wiped, (QStringList{a, b}));
    EXPECT_EQ(fake.lock_changes, (QList<bool>{true, false}));
    // The same browser calls in the same order as after a wipe on a worker: the fallback must not
    // skip the closing steps.
    EXPECT_EQ(fake.browser->calls, (QStringList{"refresh", "deselect", "enter", "one selected"}));
}

TEST_F(FileCommandsTest, WipeSkipsAReadOnlyFileRefusedAtItsQuestionSilently)
{
    const QString a = file("a.txt"), b = file("b.txt");
    fake.selection = {a, b};
    fake.read_only = {a};
    // Answers are used in the order they are queued, so the confirmation has to be pushed before
    // the read-only question.
    prompts.push_answer(Answer::Yes);  // wipe them
    prompts.push_answer(Answer::No);   // not the read-only one
    wipe();
    EXPECT_EQ(fake.wiped, QStringList{b});
    // Two boxes are the two questions. A third would mean that the user's own refusal was reported
    // back as a failed wipe.
    ASSERT_EQ(prompts.box_texts().size(), 2);
    EXPECT_EQ(prompts.box_texts()[1], "File :" + a + " is marked as read only.\rDo you want to proceed?");
    // After the "no" the file keeps its read-only mark, so the mark may not be cleared before the
    // question is answered.
    EXPECT_TRUE(fake.read_only.contains(a));
}

TEST_F(FileCommandsTest, WipeClearsTheReadOnlyBitWithoutAskingWhenTheOptionIsOff)
{
    const QString a = file("a.txt");
    fake.selection = {a};
    fake.read_only = {a};
    fake.options.read_only_ask = false;
    prompts.push_answer(Answer::Yes);
    wipe();
    EXPECT_EQ(fake.wiped, QStringList{a});
    // The single box is the confirmation; with read_only_ask off the read-only file adds no
    // question of its own.
    EXPECT_EQ(prompts.box_texts().size(), 1);
}

TEST_F(FileCommandsTest, WipeCopyAndMoveActOnlyOnRegularFiles)
{
    const QString sub = folder("sub");
    const QString target = file("target.txt");
    const QString link = dir.file("link.txt");
    ASSERT_TRUE(QFile::link(target, link));
    const QString fifo = dir.file("pipe");
    // A named pipe is a sharp test: opening one for reading normally blocks until a writer
    // appears, so a command that opened it before checking its type would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString plain = file("plain.txt");
    const QString dest = folder("dest");

    // The three commands leave their traces in different lists, so a case carries a function that
    // fetches the right one after the run. A plain value would have been read while the table was
    // built, before anything had happened.
    struct Case {
        const char *name;
        std::function<void()> run;
        QString not_done;
        std::function<QStringList()> done;
    } cases[] = {
        {"wipe", [&] { prompts.push_answer(Answer::Yes); wipe(); }, "It was not wiped.", [&] { return fake.wiped; }},
        {"copy", [&] { copy_or_move(app::CopyMoveCommand::Copy); }, "It was not copied.", [&] { return services.calls; }},
        {"move", [&] { copy_or_move(app::CopyMoveCommand::Move); }, "It was not moved.", [&] { return services.calls; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the boxes and both records are emptied before a run;
        // otherwise the count of one finished file below would include earlier cases.
        prompts.clear();
        fake.wiped.clear();
        services.calls.clear();
        services.destination = dest;
        // The three refused entries come first and the ordinary file last, so the check also
        // proves that a refusal moves on to the next file instead of ending the loop.
        fake.selection = {sub.chopped(1), link, fifo, plain};
        c.run();
        QStringList refused;
        for (const QString &p : {sub.chopped(1), link, fifo})
            refused << "The file:\r" + p + "\r\ris not a regular file (a folder, a link or a device).\r" + c.not_done;
        QStringList boxes = prompts.box_texts();
        // Wipe asks for confirmation before it looks at the files; copy and move have no such box
        // to take off.
        if (QString(c.name) == "wipe")
            boxes.removeFirst();
        EXPECT_EQ(boxes, refused);
        // ASSERT, because the next line indexes the first entry.
        ASSERT_EQ(c.done().size(), 1);
        EXPECT_TRUE(c.done()[0].contains(plain));
    }
    EXPECT_TRUE(QFileInfo(sub).isDir());
    // Had the link been followed, the damage would show in the file it points to.
    EXPECT_EQ(ScratchDir::read(target), "data");
}

// ---- Copy and move -----------------------------------------------------------

TEST_F(FileCommandsTest, CopyAndMoveTexts)
{
    // The texts are compared to the last character, and the two kinds differ in spaces too: the
    // move's operation text ends in a space and its count text in two, the copy's in none and one.
    struct Case {
        app::CopyMoveCommand::Kind kind;
        QString empty, operation, count, heading;
    } cases[] = {
        {app::CopyMoveCommand::Copy, "You have not selected any files to copy.", "Copy all selected files.",
         "2 Files. ", "open Copying: <2> files."},
        {app::CopyMoveCommand::Move, "The selection made does not contain any files.", "Move all selected files. ",
         "2 Files.  ", "open Moving: <2> files."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation.toStdString());
        prompts.clear();
        fake.selection.clear();
        copy_or_move(c.kind);
        EXPECT_EQ(prompts.box_texts(), QStringList{c.empty});
        // With nothing selected the user is told so and the folder dialog does not appear.
        EXPECT_TRUE(services.dialog.isEmpty());

        fake.current_dir = "/where/we/are/";
        fake.selection = {file("a.txt"), file("b.txt")};
        fake.progress.clear();
        services.destination = folder("To");
        copy_or_move(c.kind);
        EXPECT_EQ(services.dialog, (QStringList{"/where/we/are/", c.operation, c.count}));
        // Guards first(), which must not be called on an empty list.
        ASSERT_FALSE(fake.progress.isEmpty());
        EXPECT_EQ(fake.progress.first(), c.heading);
        // Cleared so that the next kind's check for an unopened dialog is not answered by this
        // round's record.
        services.dialog.clear();
    }
}

TEST_F(FileCommandsTest, CopyAndMoveGoIntoTheChosenFolderKeepingTheNamesCase)
{
    // The second file sits in a subfolder to show that just its last component is appended:
    // sub/Notes.TXT arrives as Dest/Notes.TXT, with no sub under Dest.
    const QString a = file("Photo.JPG"), b = file("sub/Notes.TXT");
    const QString dest = folder("Dest");
    for (auto kind : {app::CopyMoveCommand::Copy, app::CopyMoveCommand::Move}) {
        services.calls.clear();
        fake.browser->calls.clear();
        fake.selection = {a, b};
        services.destination = dest;
        copy_or_move(kind);
        const QString verb = kind == app::CopyMoveCommand::Copy ? "copy " : "move ";
        EXPECT_EQ(services.calls, (QStringList{verb + a + " > " + dest + "Photo.JPG", verb + b + " > " + dest + "Notes.TXT"}));
        // Handled files leave the selection one by one, so a finished run leaves it empty.
        EXPECT_TRUE(fake.selection.isEmpty());
        // lock_changes is not cleared between the rounds, so the last two entries are cut out:
        // with four entries after the second round, mid(2) gives that round's own lock and unlock.
        EXPECT_EQ(fake.lock_changes.mid(fake.lock_changes.size() - 2), (QList<bool>{true, false}));
        EXPECT_EQ(fake.browser->calls, (QStringList{"refresh", "deselect"}));
        EXPECT_TRUE(prompts.box_texts().isEmpty());
    }
}

TEST_F(FileCommandsTest, CancelledDestinationDoesNothingButClearTheBrowsersSelection)
{
    for (auto kind : {app::CopyMoveCommand::Copy, app::CopyMoveCommand::Move}) {
        fake.selection = {file("a.txt")};
        fake.browser->calls.clear();
        // An empty path is how the dialog reports a cancel.
        services.destination.clear();
        copy_or_move(kind);
        EXPECT_TRUE(services.calls.isEmpty());
        EXPECT_FALSE(fake.list_locked);
        // Deselect without refresh: no file changed, so there is nothing to read again.
        EXPECT_EQ(fake.browser->calls, QStringList{"deselect"});
        EXPECT_TRUE(fake.progress.isEmpty());
    }
}

TEST_F(FileCommandsTest, SelectionEmptiedWhileTheDialogWasOpen)
{
    // A list that empties behind the dialog is told to the user by a copy, but ends a move without
    // a word.
    struct Case {
        app::CopyMoveCommand::Kind kind;
        QStringList boxes;
    } cases[] = {
        {app::CopyMoveCommand::Copy, {"No files were selected to be copied."}},
        {app::CopyMoveCommand::Move, {}},
    };
    for (const Case &c : cases) {
        prompts.clear();
        fake.browser->calls.clear();
        fake.selection = {file("a.txt")};
        // The browser's list was cleared behind the dialog.
        class EmptyingServices : public FakeServices {
        public:
            // Points at the context's own selection, so clearing it through this pointer changes
            // the list the command is about to work on, between the moment it opens the dialog and
            // the moment it gets the folder.
            QStringList *list = nullptr;
            QString choose_destination(const QString &, const QString &, const QString &) override
            {
                list->clear();
                return destination;
            }
        } emptying;
        emptying.list = &fake.selection;
        emptying.destination = folder("d");
        app::CommandContext ctx = fake.context();
        app::CopyMoveCommand(ctx, emptying, c.kind).run();
        ASSERT_TRUE(fake.wait_for_command_workers());
        EXPECT_EQ(prompts.box_texts(), c.boxes);
        // Differs from a cancelled dialog, which still deselects: here the browser is left
        // entirely alone.
        EXPECT_TRUE(fake.browser->calls.isEmpty());
    }
}

TEST_F(FileCommandsTest, FailedCopyIsReportedAndLeavesTheDestinationAlone)
{
    const QString a = file("a.txt", "new"), b = file("b.txt");
    const QString dest = folder("dest");
    const QString old = dir.write("dest/a.txt", "the user's old file");
    services.destination = dest;
    // Just the first file fails, so the two recorded calls below show that the loop carries on
    // with b after the error.
    services.copy_result = [&](const QString &s, const QString &) { return s == a ? -2 : 0; };
    fake.selection = {a, b};
    copy_or_move(app::CopyMoveCommand::Copy);
    EXPECT_EQ(prompts.box_texts(), QStringList{"Could Not complete copy of: \r" + a});
    EXPECT_EQ(prompts.asked()[0].box, BoxKind::Error);
    // The fake copy writes nothing, so the old text survives only if the command itself does not
    // remove the destination when a copy fails.
    EXPECT_EQ(ScratchDir::read(old), "the user's old file");
    EXPECT_EQ(services.calls.size(), 2);
}

TEST_F(FileCommandsTest, MoveResults)
{
    const QString a = file("a.txt");
    // 0 and 1 both pass without a box. -10 means the copy was made but the original could not be
    // wiped, so it warns; -1 means the copy itself failed, so it is an error. The kind in the
    // first two rows is not checked.
    struct Case {
        int result;
        QStringList boxes;
        BoxKind kind;
    } cases[] = {
        {0, {}, BoxKind::Plain},
        {1, {}, BoxKind::Plain},
        {-10,
         {"After copying the file: [" + a +
          "]\rThe original file could not be wiped off the media.\r\rNote: You can not move a file that is write "
          "protected."},
         BoxKind::Warning},
        {-1, {"Could Not complete move of file: \r" + a + "\rThe initial copying to the new destination failed."},
         BoxKind::Error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        prompts.clear();
        services.move_result = c.result;
        services.destination = folder("d");
        // Refilled for each result, since a run takes the file off the list.
        fake.selection = {a};
        copy_or_move(app::CopyMoveCommand::Move);
        EXPECT_EQ(prompts.box_texts(), c.boxes);
        // Without a box there is no entry 0 to look at.
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(prompts.asked()[0].box, c.kind);
        }
    }
}

TEST_F(FileCommandsTest, StopEndsTheLoopAfterTheFileInHand)
{
    const QString a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
    services.destination = folder("d");
    services.copy_result = [&](const QString &, const QString &) {
        // The flag rises while a is being copied. That copy is finished and taken off the list,
        // and b is not begun, which leaves b and c selected.
        fake.stop = true;  // the Stop button was pressed during this copy
        return 0;
    };
    fake.selection = {a, b, c};
    copy_or_move(app::CopyMoveCommand::Copy);
    // A stopped copy also closes the progress grid, as its last call.
    EXPECT_EQ(services.calls, (QStringList{"copy " + a + " > " + services.destination + "a.txt", "grid X"}));
    EXPECT_EQ(fake.selection, (QStringList{b, c}));

    // A move only ends its loop.
    services.calls.clear();
    // The flag has to be lowered or the move would stop at once. The selection is deliberately not
    // refilled: b and c are left from the copy, so the move begins with b and leaves c.
    fake.stop = false;
    services.move_result = 0;
    class StoppingServices : public FakeServices {
    public:
        bool *stop = nullptr;
        int move(const QString &s, const QString &d) override
        {
            *stop = true;
            return FakeServices::move(s, d);
        }
    } stopping;
    stopping.stop = &fake.stop;
    stopping.destination = services.destination;
    app::CommandContext ctx = fake.context();
    app::CopyMoveCommand(ctx, stopping, app::CopyMoveCommand::Move).run();
    ASSERT_TRUE(fake.wait_for_command_workers());
    // No "grid X" follows here, which is the difference from the copy above.
    EXPECT_EQ(stopping.calls, QStringList{"move " + b + " > " + services.destination + "b.txt"});
    EXPECT_EQ(fake.selection, QStringList{c});
}

TEST_F(FileCommandsTest, TwoSelectedFilesOfOneNameAskBeforeTheSecondReplacesTheFirst)
{
    const QString one = file("x/report.txt"), two = file("y/report.txt"), other = file("y/other.txt");
    const QString dest = folder("dest");
    for (Answer answer : {Answer::No, Answer::Yes}) {
        prompts.clear();
        services.calls.clear();
        services.destination = dest;
        // The twins are kept apart by another file, so comparing with just the previous name would
        // miss the clash; the command has to remember the names written during this run.
        fake.selection = {one, other, two};
        prompts.push_answer(answer);
        copy_or_move(app::CopyMoveCommand::Copy);
        ASSERT_EQ(prompts.box_texts().size(), 1);
        // The fake writes nothing and dest stays empty on disk, so the question must come from the
        // command's own record and not from finding a file there.
        EXPECT_EQ(prompts.box_texts()[0], "Two of the selected files have the same name.\rThe file:\r" + dest +
                                              "report.txt\rwas written a moment ago from another folder.\r\rDo you want "
                                              "to replace it with:\r" +
                                              two + " ?");
        QStringList expected{"copy " + one + " > " + dest + "report.txt", "copy " + other + " > " + dest + "other.txt"};
        if (answer == Answer::Yes)
            expected << "copy " + two + " > " + dest + "report.txt";
        EXPECT_EQ(services.calls, expected);
    }
    // A first copy that did nothing leaves the name free.
    prompts.clear();
    services.calls.clear();
    // Result 1 for the first file means nothing was written, so its name may not be remembered.
    // The second then goes through without a question, and no answer is queued for one.
    services.copy_result = [&](const QString &s, const QString &) { return s == one ? 1 : 0; };
    fake.selection = {one, two};
    copy_or_move(app::CopyMoveCommand::Copy);
    EXPECT_TRUE(prompts.box_texts().isEmpty());
    EXPECT_EQ(services.calls.size(), 2);
}

TEST_F(FileCommandsTest, ASecondCommandStartedDuringACopyIsRefusedAndTheListIsUntouched)
{
    const QString a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
    services.destination = folder("d");
    QStringList list_seen_by_second;
    // The callback runs for all three files; the flag lets the second commands start during the
    // first copy alone, so exactly two refusals are expected.
    bool nested_done = false;
    services.copy_result = [&](const QString &, const QString &) {
        if (nested_done)
            return 0;
        nested_done = true;
        // A key or a drop handled on the window's thread while the worker
        // copies.
        platform::run_on_gui_blocking([&] {
            list_seen_by_second = fake.selection;
            app::CommandContext ctx = fake.context();
            app::WipeCommand(ctx).run();
            app::CopyMoveCommand(ctx, services, app::CopyMoveCommand::Move).run();
            EXPECT_EQ(fake.selection, list_seen_by_second);
            // A refused command must not release a lock it did not take: the running copy still
            // depends on it.
            EXPECT_TRUE(fake.list_locked);
        });
        return 0;
    };
    fake.selection = {a, b, c};
    copy_or_move(app::CopyMoveCommand::Copy);
    const QString busy = "Another operation is working on the selected files.\rTry again when it has finished.";
    EXPECT_EQ(prompts.box_texts(), (QStringList{busy, busy}));
    // The file being copied has already left the list, so the second commands see b and c.
    EXPECT_EQ(list_seen_by_second, (QStringList{b, c}));
    EXPECT_TRUE(fake.wiped.isEmpty());
    // The three calls are the outer copies, so the refusals neither stopped nor shortened the run.
    EXPECT_EQ(services.calls.size(), 3);
    EXPECT_TRUE(services.calls.filter("move").isEmpty());
    EXPECT_TRUE(fake.selection.isEmpty());
    EXPECT_FALSE(fake.list_locked);
}

// ---- Rename ---------------------------------------------------------------------

TEST_F(FileCommandsTest, RenameKeepsTheFileInItsOwnFolder)
{
    const QString a = file("here/a.txt");
    dir.write("there/new.txt", "the browser's folder has this name");
    // The browser is placed in another folder that does hold new.txt. A check for a taken name
    // made there, instead of beside the file, would refuse this rename.
    fake.current_dir = dir.file("there/");
    services.new_name = "new.txt";
    EXPECT_TRUE(rename(a));
    EXPECT_EQ(services.calls, (QStringList{"ask name a.txt", "rename " + a + " > new.txt"}));
    EXPECT_TRUE(prompts.box_texts().isEmpty());
}

TEST_F(FileCommandsTest, RenameToANameTakenInTheFilesFolderIsRefused)
{
    const QString a = file("here/a.txt");
    file("here/B.txt");
    services.new_name = "B.txt";
    EXPECT_FALSE(rename(a));
    EXPECT_EQ(prompts.box_texts(), QStringList{"You can not rename the file to: [B.txt]\ras the new name you have "
                                               "chosen already exists in the directory."});
    // The refusal comes before the rename service is called, so an existing file is not put at
    // risk.
    EXPECT_EQ(services.calls, QStringList{"ask name a.txt"});
    // A twin that differs in case is another name.
    services.new_name = "b.txt";
    prompts.clear();
    EXPECT_TRUE(rename(a));
}

TEST_F(FileCommandsTest, RenameRefusesNamesThatAreNotOneComponent)
{
    const QString a = file("a.txt");
    // The last name carries a zero character inside the string, added separately because a literal
    // would end at it. System calls take zero-terminated names, so unchecked it would quietly
    // become "a".
    for (const QString &name : {QString("x/y"), QString("."), QString(".."), QString("/"), QString("a") + QChar(0)}) {
        SCOPED_TRACE(name.toStdString());
        prompts.clear();
        services.calls.clear();
        services.new_name = name;
        EXPECT_FALSE(rename(a));
        EXPECT_EQ(prompts.box_texts(), QStringList{"You can not rename the file to: [" + name +
                                                   "]\ras a file name may not contain \"/\" and may not be \".\" or "
                                                   "\"..\"."});
        EXPECT_EQ(services.calls.filter("rename").size(), 0);
    }
}

TEST_F(FileCommandsTest, RenameOutcomes)
{
    const QString a = file("f/a.txt");
    // Result is an errno value from the rename service. No b.txt exists in the folder, so the
    // EEXIST row gets past the check for a taken name and covers a name that turns out to be taken
    // at the rename itself; the user reads the same text either way. An empty name is a silent
    // cancel.
    struct Case {
        QString typed;
        int result;
        bool renamed;
        QStringList boxes;
    } cases[] = {
        {"", 0, false, {}},
        {"b.txt", 0, true, {}},
        {"b.txt", EEXIST, false,
         {"You can not rename the file to: [b.txt]\ras the new name you have chosen already exists in the directory."}},
        {"b.txt", EACCES, false,
         {"Could not rename the file:\r" + a + "\rto the new name:\r" + dir.file("f/") +
          "b.txt\r\rMake sure the file is not in use."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        prompts.clear();
        services.new_name = c.typed;
        services.rename_result = c.result;
        EXPECT_EQ(rename(a), c.renamed);
        EXPECT_EQ(prompts.box_texts(), c.boxes);
    }
}

// ---- Folders -----------------------------------------------------------------------

TEST_F(FileCommandsTest, MakeDirectory)
{
    fake.current_dir = dir.path();
    const QString blank = "Cannot create the directory with blank name.\r";
    const QString exists = "Could not create the directory.\rMake sure the same name directory does not already "
                           "exist,\rand that you have access to write to this location.";
    auto not_one = [](const QString &n) {
        return "Cannot create the directory with the name: [" + n +
               "]\rA directory name may not contain \"/\" and may not be \".\" or \"..\".\r";
    };
    // Row order matters: the fifth row really creates the folder and the sixth then meets it.
    // Refused names leave the tree alone, while an attempted creation refreshes it even when it
    // fails.
    struct Case {
        // A cancelled question and an empty answer have to stay apart: the first is silent, the
        // second gets the blank-name box.
        QVariant typed;  // invalid: cancelled
        QStringList boxes;
        bool refreshed;
    } cases[] = {
        {QVariant(), {}, false},
        {QString(""), {blank}, false},
        {QString("a/b"), {not_one("a/b")}, false},
        {QString(".."), {not_one("..")}, false},
        {QString("New Folder"), {}, true},
        {QString("New Folder"), {exists}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toString().toStdString());
        prompts.clear();
        fake.browser->calls.clear();
        prompts.push_reply(c.typed);
        app::CommandContext ctx = fake.context();
        app::MakeDirectoryCommand(ctx).run();
        // asked() counts the name question as well as the boxes, hence the one extra.
        ASSERT_EQ(prompts.asked().size(), 1u + c.boxes.size());
        EXPECT_EQ(prompts.asked()[0].text, "Enter the name of directory you want to create:");
        EXPECT_EQ(prompts.box_texts(), c.boxes);
        EXPECT_EQ(fake.browser->calls, c.refreshed ? QStringList{"refresh tree"} : QStringList{});
    }
    EXPECT_TRUE(QFileInfo(dir.file("New Folder")).isDir());
    // Creating "a/b" as a path would have left a folder "a" behind.
    EXPECT_FALSE(QFileInfo::exists(dir.file("a")));
}

TEST_F(FileCommandsTest, RemoveDirectory)
{
    const QString empty = folder("parent/Empty");
    const QString full = folder("parent/Full");
    file("parent/Full/x.txt");
    const QString parent = dir.file("parent/");
    // Clears the records before it runs the command, so the checks after a call describe that
    // removal alone.
    auto remove = [&](const QString &d) {
        prompts.clear();
        fake.browser->calls.clear();
        app::CommandContext ctx = fake.context();
        app::RemoveDirectoryCommand(ctx).run(d);
    };

    remove(empty);
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_TRUE(prompts.box_texts().isEmpty());
    EXPECT_EQ(fake.browser->calls, (QStringList{"goto " + parent, "refresh tree"}));

    // A folder that still holds a file is kept with its contents, yet the browser moves to the
    // parent and refreshes just as after a success.
    remove(full);
    EXPECT_TRUE(QFileInfo::exists(full + "x.txt"));
    EXPECT_EQ(prompts.box_texts(), QStringList{"The directory was not deleted.\r" + full});
    EXPECT_EQ(fake.browser->calls, (QStringList{"goto " + parent, "refresh tree"}));

    // A read-only folder refused at its question stays, and the browser too.
    const QString kept = folder("parent/Kept");
    fake.read_only = {kept};
    prompts.clear();
    // The answer is queued between the clearing and the run, a point at which the lambda above
    // offers no opening, so its steps are written out here.
    prompts.push_answer(Answer::No);
    fake.browser->calls.clear();
    {
        app::CommandContext ctx = fake.context();
        app::RemoveDirectoryCommand(ctx).run(kept);
    }
    EXPECT_TRUE(QFileInfo(kept).isDir());
    EXPECT_TRUE(fake.browser->calls.isEmpty());
}

TEST_F(FileCommandsTest, TheRootAndMountRootsCannotBeRemoved)
{
    // The mount that holds the scratch folder, so the test works wherever that folder lies. It may
    // be "/" itself, and then the row below must not chop its one character; a root such as
    // "/mnt/" would be shown as "/mnt".
    const QString mount = utilities::volume_root(dir.path());
    struct Case {
        QString dir, shown;
    } cases[] = {
        {"/", "/"},
        {"//", "/"},
        {mount, mount.size() > 1 ? mount.chopped(1) : mount},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dir.toStdString());
        prompts.clear();
        fake.browser->calls.clear();
        app::CommandContext ctx = fake.context();
        app::RemoveDirectoryCommand(ctx).run(c.dir);
        EXPECT_EQ(prompts.box_texts(), QStringList{c.shown + " cannnot be deleted"});
        EXPECT_EQ(prompts.asked()[0].box, BoxKind::Plain);
        EXPECT_TRUE(fake.browser->calls.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(mount).isDir());
}

// ---- Information ---------------------------------------------------------------------

TEST(FolderSizeText, KilobytesRoundHalvesToEven)
{
    struct Case {
        // The size is divided by 1024 and rounded; if that gives 0, the plain byte count is shown
        // instead. So 512 stays in bytes, while 513 / 1024 = 0.501 becomes 1. The last row gives 5
        // * 2^30 kilobytes, more than 32 bits can hold, and its shift is done on a qint64 for the
        // same reason.
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "Total Size: [0 bytes]"},
        {512, "Total Size: [512 bytes]"},  // 0.5 rounds to 0
        {513, "Total Size: [1 Kbytes]"},
        {1024, "Total Size: [1 Kbytes]"},
        {1536, "Total Size: [2 Kbytes]"},  // 1.5 to 2
        {2560, "Total Size: [2 Kbytes]"},  // 2.5 to 2
        {1048576000, "Total Size: [1,024,000 Kbytes]"},
        {qint64(5) << 40, "Total Size: [5,368,709,120 Kbytes]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::folder_size_text(c.bytes), c.text) << c.bytes;
}

TEST_F(FileCommandsTest, FolderInformationCountsTheWholeTree)
{
    // The counted sizes add up to 300 + 200 + 13 = 513 bytes, the smallest total shown as 1
    // Kbytes, so one missed byte would change the text. With the hidden file it would be 5513
    // bytes and read 5 Kbytes.
    file("a.jpg", QByteArray(300, 'x'));
    file("sub/b.mvn", QByteArray(200, 'x'));
    file("sub/deeper/c.txt", QByteArray(13, 'x'));
    file(".hidden", QByteArray(5000, 'x'));  // names with a leading dot are not counted
    app::CommandContext ctx = fake.context();
    // Passed without its trailing slash, while the box shows the folder with one.
    app::FolderInformationCommand(ctx, services).run(dir.path().chopped(1));
    ASSERT_TRUE(fake.wait_for_command_workers());  // the walk runs on a worker
    EXPECT_EQ(services.calls, (QStringList{"working Reading Directory.", "working off"}));
    EXPECT_EQ(prompts.box_texts(),
              QStringList{"Directory: " + dir.path() +
                          "\r\rTotal Files: [3]\rNumber of Images files: [1]\rNumber of Encrypted files: [1]\rTotal "
                          "Size: [1 Kbytes]\rTotal subdirectories: [2]\r"});
    EXPECT_EQ(prompts.asked()[0].box, BoxKind::Information);
}

TEST_F(FileCommandsTest, DriveInformationOfTheTreesFolder)
{
    fake.browser->tree = dir.path();
    // A folder that does not exist, so the command would give itself away if it read this instead
    // of the tree's folder.
    fake.current_dir = "not/a/folder/";
    app::CommandContext ctx = fake.context();
    app::DriveInformationCommand(ctx).run();
    ASSERT_EQ(prompts.box_texts().size(), 1);
    // The free space may move between two readings; the rest may not.
    const QString shown = prompts.box_texts()[0];
    const QString expected = drive_information(dir.path());
    // Compares the text up to the free space. If the words were missing, indexOf would give -1 and
    // left(-1) the whole string, so the comparison would become stricter, not empty.
    EXPECT_EQ(shown.left(shown.indexOf("Free Clusters")), expected.left(expected.indexOf("Free Clusters")));
    EXPECT_TRUE(shown.startsWith("Drive [" + utilities::volume_root(dir.path()) + "]\r\rDrive type        <"));
}

// ---- Opening ------------------------------------------------------------------------

class BytesViewer : public links::ViewerLink {
public:
    QStringList shown;
    links::ViewerKinds available() const override
    {
        links::ViewerKinds k;
        k.bytes = true;
        return k;
    }
    void view_bytes(const QString &file, bool delete_after) override
    {
        shown << file + (delete_after ? " (copy)" : "");
    }
};

TEST_F(FileCommandsTest, OpeningCommands)
{
    const QString a = file("a.bin");
    {
        BytesViewer bytes;
        app::CommandContext ctx = fake.context();
        // The same context with bytes in the viewer's place. The values are matched by position,
        // so this list has to follow the order of the fields in CommandContext.
        app::CommandContext with_viewer{ctx.selection, ctx.options, ctx.prompter, ctx.status,   ctx.workers,
                                        ctx.browser,   ctx.window,  ctx.files,    ctx.progress, bytes,
                                        QString(),     QString(),   QString(),    false,        {}};
        app::OpenFileCommands(with_viewer, services).view_any_file(a);
        EXPECT_EQ(bytes.shown, QStringList{a});  // the user's own file, never wiped
    }
    app::CommandContext ctx = fake.context();
    app::OpenFileCommands open(ctx, services);
    open.use_windows_to_run("");
    EXPECT_TRUE(services.calls.isEmpty());
    // An empty path returns before the busy state is touched.
    EXPECT_TRUE(fake.busy.isEmpty());

    open.use_windows_to_run(a);
    EXPECT_EQ(services.calls, QStringList{"open " + a});
    // Busy is switched on once and off once around the opening.
    EXPECT_EQ(fake.busy, (QList<QPair<bool, int>>{{true, 6}, {false, 5}}));
    EXPECT_TRUE(prompts.box_texts().isEmpty());

    // From here the desktop refuses. Files and folders go through the same open_document service
    // but report the failure in different words.
    services.opens = false;
    open.use_windows_to_run(a);
    open.OpenWindir(dir.path());
    EXPECT_EQ(prompts.box_texts(),
              (QStringList{"Could open this file: " + a +
                               "\rUsing the desktop.\r\rThe most common reason for this is,\rthat there is no "
                               "application associated with this file type.",
                           "Could not open the directory. The open directory function failed."}));
    EXPECT_EQ(services.calls.last(), "open " + dir.path());
}

}  // namespace

namespace {

// Wipe and copy/move ask with the selected-files list locked: nothing the
// question's event loop runs can change the files they then work on. A "no"
// leaves the list as it was, unlocked.
TEST_F(FileCommandsTest, TheListIsLockedWhileTheyAsk)
{
    // Notes whether the list is locked at the moment a box appears, then passes the call on so
    // that the scripted answers still work. Checking after the command would be too late, as the
    // lock is gone by then.
    class WatchingPrompter : public platform::ScriptedPrompter {
    public:
        // A pointer, because the value has to be read while the question is up. It must be set
        // before the first box, since message_box reads through it unchecked.
        const bool *locked = nullptr;
        QList<bool> seen;
        Answer message_box(BoxKind kind, platform::Buttons buttons, const QString &text,
                           const QString &caption) override
        {
            seen << *locked;
            return ScriptedPrompter::message_box(kind, buttons, text, caption);
        }
    } watching;
    watching.locked = &fake.list_locked;
    // Replaces the fixture's prompter, so this test reads the boxes from watching and not from
    // prompts.
    fake.hand_prompter(watching);
    class WatchingServices : public FakeServices {
    public:
        const bool *locked = nullptr;
        QList<bool> seen;
        QString choose_destination(const QString &, const QString &, const QString &) override
        {
            seen << *locked;
            // The empty path cancels the copy, so the command ends after the one moment this test
            // is about.
            return QString();
        }
    } dialog;
    dialog.locked = &fake.list_locked;

    fake.selection = {file("a.txt")};
    wipe();  // answered "no"
    EXPECT_EQ(watching.seen, QList<bool>{true});
    app::CommandContext ctx = fake.context();
    app::CopyMoveCommand(ctx, dialog, app::CopyMoveCommand::Copy).run();  // cancelled
    EXPECT_EQ(dialog.seen, QList<bool>{true});
    EXPECT_FALSE(fake.list_locked);
    EXPECT_TRUE(QFile::exists(dir.file("a.txt")));
}

}  // namespace
