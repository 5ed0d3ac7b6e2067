/*
 * Checks which selected files the encrypt loop and the encrypt and decrypt commands hand to
 * workers, and what the user, the log and the window are told meanwhile. A test fills a fake host
 * with a selection, options and canned results, queues answers in a scripted prompter, runs the
 * loop or a command on the host's context, then compares what host and prompter recorded. The host
 * encrypts nothing: it notes the job and calls the worker's end at once, or keeps that end for the
 * test while hold_ends is on. Options must be set before the context is made from them.
 */
#include "app/decrypt_command.h"
#include "app/encrypt_command.h"
#include "fake_context.h"

#include "platform/prompter.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <functional>
#include <string>

namespace {

using platform::Answer;

using FakeHost = app_test::FakeContext;

// Runs the loop with the password "pw" on h's context.
int run_loop(FakeHost &h)
{
    const engine::PasswordBytes password(QStringLiteral("pw"));
    app::CommandContext ctx = h.context();
    // Password and context are declared first because the loop is built from them; locals are
    // destroyed in reverse order, so the loop goes before either.
    app::EncryptLoop loop(ctx, password);
    loop.run();
    // This count leaves out workers whose start failed, whereas the host's started list records
    // each attempt, so the two can differ.
    return loop.started();
}

// GoogleTest builds a new fixture for each test, so nothing carries over between tests. Rows
// looped over inside one test do share dir and prompter, which is why they clear the prompter and
// make a host of their own.
class EncryptLoopTest : public ::testing::Test {
protected:
    // Writes a real file and returns its path: the loop looks for its files on disk, so an
    // invented path would count as missing.
    QString file(const char *name) { return dir.write(QString::fromLatin1(name), "data"); }
    void run() { run_loop(host); }
    test_support::ScratchDir dir;
    platform::ScriptedPrompter prompter;
    // Must stay below prompter: members are initialised in declaration order, and the host keeps a
    // pointer to the prompter.
    FakeHost host{prompter};
};

// Second column of the log row that a passed-over file leaves.
const QString kSkipped = QStringLiteral("Skipped");

TEST_F(EncryptLoopTest, EmptySelectionSaysSo)
{
    run();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("You have not selected any files to encrypt.")});
    EXPECT_TRUE(host.started.isEmpty());
}

TEST_F(EncryptLoopTest, OneMissingFileCancelsTheRun)
{
    const QString a = file("a.txt");
    const QString gone = dir.file(QStringLiteral("gone.txt"));
    // The missing file sits between two good ones. That a.txt is not started either shows that the
    // whole selection is checked before the first worker.
    host.selection = {a, gone, file("b.txt")};
    run();
    EXPECT_TRUE(host.started.isEmpty());
    EXPECT_EQ(host.memo, QStringList{QStringLiteral("File not found.") + gone + QStringLiteral("#")});
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("The file: \r") + gone + QStringLiteral("\r\rwas not found in the directory specified.")});
    EXPECT_EQ(prompter.asked().at(0).box, platform::BoxKind::Warning);
}

TEST_F(EncryptLoopTest, FolderIsNotAFile)
{
    // The path exists, so a plain existence test would let it through; it has to be refused as not
    // being a file.
    host.selection = {dir.path()};
    run();
    EXPECT_TRUE(host.started.isEmpty());
    EXPECT_EQ(host.memo.size(), 1);
}

TEST_F(EncryptLoopTest, ReadOnlyRule)
{
    struct {
        const char *what;
        bool ask;
        std::optional<Answer> answer;
        bool encrypted;
    } rows[] = {
        {"asked, Yes", true, Answer::Yes, true},
        {"asked, No", true, Answer::No, false},
        {"not asked", false, std::nullopt, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        FakeHost h{prompter};
        prompter.clear();
        const QString p = file("ro.txt");
        h.selection = {p};
        // Read-only only in the host's answer to is_read_only; the file on disk stays writable.
        h.read_only = {p};
        h.options.read_only_ask = row.ask;
        if (row.answer)
            prompter.push_answer(*row.answer);
        run_loop(h);
        EXPECT_EQ(h.started_paths(), row.encrypted ? QStringList{p} : QStringList{});
        // A refusal leaves one log row, while a file that is encrypted leaves none here.
        EXPECT_EQ(h.rows.size(), row.encrypted ? 0 : 1);
        if (row.ask) {
            EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("The file:") + p +
                                                        QStringLiteral("\ris marked as readonly.\rDo you want to continue with the encryption?")});
        } else {
            EXPECT_TRUE(prompter.asked().empty());
        }
    }
}

TEST_F(EncryptLoopTest, SkipsWithoutQuestion)
{
    const QString old = file("a.mvo");
    const QString locked = file("locked.txt");
    const QString untestable = file("odd.txt");
    const QString fine = file("fine.txt");
    host.selection = {old, locked, untestable, fine};
    // Makes clear_attributes return false for this path, whereas the next line makes the read-only
    // test itself fail. Both files are skipped, but only the first failure brings up a box.
    host.attributes_fail = {locked};
    host.read_only_test_fails = {untestable};
    run();
    EXPECT_EQ(host.started_paths(), QStringList{fine});
    EXPECT_EQ(host.rows, (QList<QPair<QString, QString>>{{old, kSkipped}, {locked, kSkipped}, {untestable, kSkipped}}));
    // Only the attributes failure speaks.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].box, platform::BoxKind::Error);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith(QStringLiteral("Could not clear attributes of the the file: \r") + locked));
}

TEST_F(EncryptLoopTest, ContainersAreAskedAbout)
{
    const QString m1 = file("1.mvn"), m2 = file("2.mvn"), m3 = file("3.mvn"), m4 = file("4.mvn"), t = file("t.txt");
    // Yes lets m1 through, No skips m2 alone, and NoToAll skips m3 and then m4 without a question.
    // The plain t comes after NoToAll to show that the answer covers containers only.
    host.selection = {m1, m2, m3, t, m4};
    prompter.push_answer(Answer::Yes);
    prompter.push_answer(Answer::No);
    prompter.push_answer(Answer::NoToAll);
    run();
    EXPECT_EQ(host.started_paths(), (QStringList{m1, t}));
    EXPECT_EQ(host.rows, (QList<QPair<QString, QString>>{{m2, kSkipped}, {m3, kSkipped}, {m4, kSkipped}}));
    ASSERT_EQ(prompter.asked().size(), 3u);  // none for the fourth container
    for (const auto &a : prompter.asked()) {
        EXPECT_EQ(a.buttons, platform::Buttons::YesNoNoToAll);
        EXPECT_EQ(a.text, QStringLiteral("The extension of this file shows that is is encrypted\rAre you sure you want to encrypt it?\r"));
    }
}

TEST_F(EncryptLoopTest, AllAtOnceLimit)
{
    struct {
        int files;
        // The limit is inclusive: 200 files keep the option on, 201 turn it off with one message.
        bool stays_on;
    } rows[] = {{200, true}, {201, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.files);
        prompter.clear();
        FakeHost h{prompter};
        h.options.all_at_once_encrypt = true;
        for (int i = 0; i < row.files; ++i)
            h.selection << file(qPrintable(QStringLiteral("f%1").arg(i)));
        const int started = run_loop(h);
        // Reads the host's stored options, which set_all_at_once changes.
        EXPECT_EQ(h.options.all_at_once_encrypt, row.stays_on);
        // Going over the limit drops no file: all 201 are still started.
        EXPECT_EQ(started, row.files);
        EXPECT_EQ(prompter.box_texts().size(), row.stays_on ? 0 : 1);
        if (!row.stays_on) {
            EXPECT_TRUE(prompter.box_texts()[0].startsWith(QStringLiteral("The number of selected files exceeds 200.")));
        }
    }
}

TEST_F(EncryptLoopTest, RandomNames)
{
    const QString a = file("a.txt");
    host.selection = {a};
    host.options.random_names = true;
    run();
    ASSERT_EQ(host.started.size(), 1);
    // The second of the pair is the job's new name, here the fixed text that the fake's
    // random_name returns.
    EXPECT_EQ(host.started[0].second, QStringLiteral("QWERTYUIOP"));
}

TEST_F(EncryptLoopTest, SameFileTwiceIsEncryptedOnce)
{
    const QString a = file("sub/a.txt");
    const QString b = file("b.txt");
    const QString link = dir.file(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(a, link));
    // A folder's expansion and a file inside it, another spelling, a link.
    host.selection = {a, b, dir.path() + QStringLiteral("sub/../sub/a.txt"), a, link};
    run();
    EXPECT_EQ(host.started_paths(), (QStringList{a, b}));
    EXPECT_TRUE(host.rows.isEmpty());
}

TEST_F(EncryptLoopTest, FailuresAndStop)
{
    const QString a = file("a.txt"), b = file("b.txt"), c = file("c.txt"), d = file("d.txt");
    host.selection = {a, b, c, d};
    // Called inside the fake's encrypt, after the path has been recorded, so a and c appear in
    // started_paths although their workers fail.
    host.result = [&](const QString &p) {
        if (p == a)
            return -1;             // creating the worker failed: go on
        if (p == c) {
            host.stop = true;      // the thread could not start: stop
            return -3;
        }
        return 0;
    };
    const int started = run_loop(host);
    EXPECT_EQ(host.started_paths(), (QStringList{a, b, c}));
    // Each file is taken off the selection before its worker starts, so the stop during c leaves
    // just d behind.
    EXPECT_EQ(host.selection, QStringList{d});
    // Only b counts: a returned -1 and c returned -3, and each of those two brought up one error
    // box.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(prompter.box_texts(), (QStringList{QStringLiteral("An error occured during encryption."),
                                                 QStringLiteral("An error occured during encryption.")}));
}

TEST_F(EncryptLoopTest, StopFlagIsClearedAtStart)
{
    // A stop left over from an earlier run must not end the new one before its first file.
    host.stop = true;
    host.selection = {file("a.txt")};
    run();
    EXPECT_EQ(host.started.size(), 1);
}

// The command around the loop: what ends it before any file, and what a run
// does to the window, the list and the workers.
TEST_F(EncryptLoopTest, CommandEndsEarly)
{
    const struct {
        const char *what;
        bool selected;
        // nullopt makes the fake dialog return nothing, as on a cancel; a QString comes back as an
        // entered password, even a blank one.
        std::optional<QString> password;
        QStringList boxes;
        QStringList browser_calls;
    } rows[] = {
        {"nothing selected", false, QStringLiteral("pw"),
         {QStringLiteral("You have not selected any files to encrypt.")}, {QStringLiteral("deselect")}},
        {"cancelled", true, std::nullopt, {}, {}},
        {"blank password", true, QString(),
         {QStringLiteral("You may not use blank password.\rEncryption operation aborted.")}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        prompter.clear();
        FakeHost h{prompter};
        const QString a = file("a.txt");
        if (row.selected)
            h.selection = {a};
        // A leftover line, to show that the status lines are cleared even when the command goes no
        // further.
        h.memo = {QStringLiteral("old line")};
        h.passwords = {row.password};
        app::CommandContext ctx = h.context();
        app::EncryptCommand(ctx).run();
        EXPECT_EQ(prompter.box_texts(), row.boxes);
        EXPECT_EQ(h.browser->calls, row.browser_calls);
        EXPECT_TRUE(h.memo.isEmpty());
        EXPECT_TRUE(h.started.isEmpty());
        EXPECT_EQ(h.selection.size(), row.selected ? 1 : 0);  // the selection stays
        EXPECT_TRUE(h.busy.isEmpty());
        // The list is locked only while the password is asked.
        EXPECT_EQ(h.lock_changes, row.selected ? (QList<bool>{true, false}) : QList<bool>());
    }
}

TEST_F(EncryptLoopTest, CommandRun)
{
    const QString a = file("a.txt"), b = file("b.txt");
    host.selection = {a, b};
    host.options.cipher = 4;
    host.options.integrity_record = true;
    host.options.retype = false;
    host.options.auto_load_images = true;
    // The accented letter checks that text beyond ASCII reaches the workers unchanged.
    host.passwords = {QStringLiteral("s\u00e9cret")};
    app::CommandContext ctx = host.context();
    app::EncryptCommand(ctx).run();

    EXPECT_EQ(host.password_asks, (QList<QPair<int, bool>>{{1, false}}));
    EXPECT_EQ(host.password_texts, QStringList{QStringLiteral("Files Selected: [2]")});
    EXPECT_EQ(host.started_paths(), (QStringList{a, b}));
    EXPECT_EQ(host.worker_passwords, (QStringList{QStringLiteral("s\u00e9cret"), QStringLiteral("s\u00e9cret")}));
    // The fake adds to jobs and started together, so the two paths checked above mean that this
    // loop sees two jobs.
    for (const app::EncryptJob &job : host.jobs) {
        EXPECT_EQ(job.cipher, 4);
        EXPECT_TRUE(job.integrity_record);
        EXPECT_TRUE(job.may_run_all_at_once);
        EXPECT_FALSE(job.clear_attributes_first);
    }
    EXPECT_EQ(host.thumbnails_stopped, 1);
    EXPECT_EQ(host.lock_changes, (QList<bool>{true, false}));
    EXPECT_TRUE(host.selection.isEmpty());
    EXPECT_EQ(host.panel, (QList<bool>{true, false}));
    // The second number of each pair is the cursor passed along with the busy state.
    EXPECT_EQ(host.busy, (QList<QPair<bool, int>>{{true, 9}, {false, 5}}));
    EXPECT_EQ(host.log_headings, QStringList{QStringLiteral("Encryption Log.")});
    EXPECT_EQ(host.threads_window_told, 1);
    // One batch for all the workers; the list follows their files, the
    // folder is not read again and nothing stays selected.
    EXPECT_EQ(host.worker_calls, (QStringList{QStringLiteral("begin"), a, b, QStringLiteral("end")}));
    EXPECT_EQ(host.browser->calls, QStringList{QStringLiteral("unselect")});
}

// One worker at a time, encrypting or decrypting: the next file starts when
// the previous worker's end arrives, and the command's end runs once, after
// the last one; a Stop meanwhile ends the command after the file in hand.
TEST_F(EncryptLoopTest, NextFileStartsWhenTheWorkerHasEnded)
{
    const struct {
        const char *what;
        std::function<void(app::CommandContext &)> run;
    } commands[] = {
        {"encrypt", [](app::CommandContext &c) { app::EncryptCommand(c).run(); }},
        {"decrypt", [](app::CommandContext &c) { app::DecryptCommand(c).run(); }},
    };
    for (const auto &command : commands) {
        for (const bool stop : {false, true}) {
            SCOPED_TRACE(std::string(command.what) + (stop ? " stopped" : ""));
            prompter.clear();
            FakeHost h{prompter};
            const QString a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
            h.selection = {a, b, c};
            h.passwords = {QStringLiteral("pw")};
            // From here the host stores each worker's end in held_ends instead of calling it, so
            // the test decides when a worker finishes.
            h.hold_ends = true;
            {
                // The context and the temporary command are both gone after this block, while the
                // ends are called later; the host outlives them all.
                app::CommandContext ctx = h.context();
                command.run(ctx);
            }
            const int files = stop ? 1 : 3;
            for (int ended = 0; ended < files; ++ended) {
                // Before the first end the calls are "begin" and a, so 2; each end that lets the
                // run go on adds one file, giving 3 and then 4.
                EXPECT_EQ(h.worker_calls.size(), ended + 2);  // "begin" and the files so far
                EXPECT_EQ(h.threads_window_told, 0);          // the end has not run
                EXPECT_EQ(h.lock_changes, QList<bool>{true});
                // Guards the index used below: a failed ASSERT leaves the test.
                ASSERT_EQ(h.held_ends.size(), ended + 1);
                // Set before the end is called, because that end decides whether another file
                // starts. Set before the run it would be lost, as the loop clears the flag at its
                // start.
                h.stop = stop;
                h.held_ends[ended]();
            }
            QStringList calls{QStringLiteral("begin"), a};
            if (!stop)
                calls << b << c;
            EXPECT_EQ(h.worker_calls, calls << QStringLiteral("end"));
            // No further worker was started by the last end.
            EXPECT_EQ(h.held_ends.size(), files);
            EXPECT_EQ(h.threads_window_told, 1);
            EXPECT_EQ(h.lock_changes, (QList<bool>{true, false}));
            // Holds for the stopped run too, where b and c were never started: the command empties
            // the selection, unlike the bare loop, which leaves the rest in it.
            EXPECT_TRUE(h.selection.isEmpty());
            EXPECT_EQ(h.browser->calls, QStringList{QStringLiteral("unselect")});
            EXPECT_EQ(h.brought_up, 1);
            EXPECT_TRUE(prompter.box_texts().isEmpty());
        }
    }
}

}  // namespace
