/*
 * Checks how dropped files are sorted into work, what is asked about them, and how DropRun carries
 * a drop through. FakeHost plays the main window: its hooks write the work into done, and
 * ask_password takes its answers from replies. ScriptedPrompter answers the message boxes from a
 * queue and keeps their texts. Answers and replies must be queued before run, which returns only
 * when the drop and its workers have ended. Table tests start each row with a new host and a
 * cleared prompter, so nothing carries over.
 */
#include "app/drops.h"
#include "app/file_commands.h"
#include "fake_context.h"
#include "platform/prompter.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <atomic>
#include <semaphore>

namespace {

using platform::Answer;

TEST(Drops, WorkByExtension)
{
    const struct {
        const char *path;
        bool no_extension_option;
        app::DropWork work;
    } rows[] = {
        {"/d/a.mvn", false, app::DropWork::Decrypt},
        {"/d/A.MVN", false, app::DropWork::Decrypt},
        {"/d/old.mvo", true, app::DropWork::OldFormatRefused},
        {"/d/RANDOM", true, app::DropWork::Decrypt},
        {"/d/RANDOM", false, app::DropWork::Encrypt},
        {"/d.x/RANDOM", false, app::DropWork::Encrypt},
        {"/d/a.txt", true, app::DropWork::Encrypt},
        {"/d/a.mvn.txt", true, app::DropWork::Encrypt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(app::drop_work(QString::fromUtf8(row.path), row.no_extension_option), row.work);
    }
}

TEST(Drops, ButtonQuestionsAndAcceptance)
{
    // The count is written with thousands separators: 1234 becomes 1,234.
    EXPECT_EQ(app::drop_button_question(app::DropButton::Encrypt, 1234), QStringLiteral("Do you want to encrypt: [1,234] files ?"));
    EXPECT_EQ(app::drop_button_question(app::DropButton::Decrypt, 2), QStringLiteral("Do you want to decrypt: [2] files ?"));
    EXPECT_EQ(app::drop_button_question(app::DropButton::DecryptToMemory, 3),
              QStringLiteral("Do you want to decrypt to memory : [3] files ?"));
    // An empty text means that this button has no question here.
    EXPECT_TRUE(app::drop_button_question(app::DropButton::Wipe, 3).isEmpty());

    QMimeData browser;
    // The data is empty on purpose: the presence of the format is what counts, not its contents.
    browser.setData(QLatin1String(app::kBrowserDragFormat), QByteArray());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))});
    EXPECT_TRUE(app::accepts_browser_drag(&browser, true));
    EXPECT_FALSE(app::accepts_browser_drag(&browser, false));  // another program's drag
    // Plain file urls lack the format and are refused even with the flag true; null is refused as
    // well.
    EXPECT_FALSE(app::accepts_browser_drag(&files, true));
    EXPECT_FALSE(app::accepts_browser_drag(nullptr, true));
}

// The main window as a drop sees it, recording what was done.
class FakeHost : public app_test::FakeContext {
public:
    // The hooks set below capture this, so a host must stay where it was built. Tests replace the
    // whole object through its pointer.
    explicit FakeHost(platform::Prompter &prompter) : FakeContext(prompter)
    {
        // The password dialog's retype flag then shows only a forced retype.
        options.retype = false;
        options.decrypt_no_extension = true;
        decrypted_here = [this](const QString &) {
            // Reads the entry for the current call, path|password, and turns the bar into a space:
            // a.mvn|pw becomes "decrypt a.mvn pw". The entry must have been appended before the
            // hook is called.
            done << QStringLiteral("decrypt ") + decrypted_here_paths.last().replace(QLatin1Char('|'), QLatin1Char(' '));
            return app_test::decryption(0, QStringLiteral("out"));
        };
        result = [this](const QString &) {
            // Joins the path started last with the password given last, so it fits encryptions
            // that run one after another.
            done << QStringLiteral("encrypt ") + started.last().first + QLatin1Char(' ') + worker_passwords.last();
            return encrypt_result;
        };
        // Off, so that only the tests about wiping, which turn it on, lose their container.
        options.delete_after_decrypt = false;
    }

    // With the default of -1 the counter never reaches 0, as put lowers it only while it is
    // positive. The list is then locked only through list_locked.
    bool locked() const override { return list_locked || lock_after_puts == 0; }
    bool put(const QString &path) override
    {
        if (lock_after_puts > 0)
            --lock_after_puts;
        // Repeated paths are taken without a check, so a file worked on once in the tests below
        // was not filtered here.
        selection << path;
        return true;
    }
    std::optional<engine::PasswordBytes> ask_password(int mode, bool retype, const QString &text) override
    {
        // Kept as mode|text|retype, with the flag as 0 or 1, for example "1|File count: 2|1".
        asked << QStringLiteral("%1|%2|%3").arg(mode).arg(text).arg(retype);
        if (replies.isEmpty())
            return std::nullopt;
        return std::optional<engine::PasswordBytes>(std::in_place, replies.takeFirst());
    }
    // The browser switched off and on around a decryption.
    QList<bool> browser_changes() const
    {
        QList<bool> changes;
        // Other calls, such as refresh, are skipped.
        for (const QString &c : browser->calls)
            if (c == QLatin1String("on") || c == QLatin1String("off"))
                changes << (c == QLatin1String("on"));
        return changes;
    }
    int selected_count() const { return count(); }

    int lock_after_puts = -1;  // the list locks after this many puts
    QStringList replies;
    QStringList asked;
    QStringList done;
    int encrypt_result = 0;
};

class DropRunTest : public ::testing::Test {
protected:
    QString file(const QString &name) { return dir.write(name, "x"); }
    QStringList run(const QStringList &names)
    {
        // The context comes from the current host, so a test that wants a new host must set it
        // before calling run.
        app::CommandContext ctx = host->context();
        app::DropRun(ctx).run(names);
        // A dropped container's wipe runs on a worker.
        EXPECT_TRUE(host->wait_for_command_workers());
        return host->done;
    }

    test_support::ScratchDir dir;
    platform::ScriptedPrompter prompter;
    // Declared after prompter because it is built with a reference to it, and so it is also
    // destroyed first.
    std::unique_ptr<FakeHost> host = std::make_unique<FakeHost>(prompter);
};

TEST_F(DropRunTest, OneFileAsksItsOwnPassword)
{
    const QString c = file(QStringLiteral("a.txt.mvn"));
    host->replies << QStringLiteral("pw");
    EXPECT_EQ(run({c}), QStringList{QStringLiteral("decrypt ") + c + QStringLiteral(" pw")});
    // The question names the file itself, and the last field is 0: a single password need not be
    // typed twice.
    EXPECT_EQ(host->asked, QStringList{QStringLiteral("2|") + c + QStringLiteral("|0")});
    EXPECT_TRUE(prompter.box_texts().isEmpty());  // no same-password question for one file
    // The browser is off while the file is decrypted and on again afterwards.
    EXPECT_EQ(host->browser_changes(), (QList<bool>{false, true}));
    // Locked once and released once for the whole drop.
    EXPECT_EQ(host->lock_changes, (QList<bool>{true, false}));
}

TEST_F(DropRunTest, SamePasswordForSeveralFiles)
{
    const QString c1 = file(QStringLiteral("a.mvn"));
    const QString c2 = file(QStringLiteral("b.mvn"));
    const QString plain = file(QStringLiteral("c.txt"));
    const struct {
        QStringList names;
        const char *expected_ask;
    } rows[] = {
        // Only containers: one plain prompt.
        {{c1, c2}, "4|File count: 2|0"},
        // A file to encrypt among them: typed twice.
        {{c1, plain}, "1|File count: 2|1"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.expected_ask);
        host = std::make_unique<FakeHost>(prompter);
        prompter.clear();
        prompter.push_answer(Answer::Yes);
        // One reply for two files: a second question would find none and count as cancelled,
        // leaving done one entry short.
        host->replies << QStringLiteral("shared");
        const QStringList done = run(row.names);
        EXPECT_EQ(host->asked, QStringList{QString::fromUtf8(row.expected_ask)});
        ASSERT_EQ(done.size(), 2);
        for (const QString &d : done)
            EXPECT_TRUE(d.endsWith(QStringLiteral(" shared"))) << d.toStdString();
        EXPECT_EQ(prompter.box_texts(),
                  QStringList{QStringLiteral("Are you going to use the same password for All the files?\rIf not, the application will request for a password for every file.")});
    }
}

TEST_F(DropRunTest, NoToSamePasswordAsksPerFile)
{
    const QString c = file(QStringLiteral("a.mvn"));
    const QString plain = file(QStringLiteral("b.txt"));
    prompter.push_answer(Answer::No);
    // Replies are used up in the order of the files: "one" goes to the container and "two" to the
    // plain file.
    host->replies << QStringLiteral("one") << QStringLiteral("two");
    EXPECT_EQ(run({c, plain}), (QStringList{QStringLiteral("decrypt ") + c + QStringLiteral(" one"),
                                            QStringLiteral("encrypt ") + plain + QStringLiteral(" two")}));
    // No forced retype here, even for the file to encrypt; that comes only with a shared password.
    EXPECT_EQ(host->asked, (QStringList{QStringLiteral("2|") + c + QStringLiteral("|0"),
                                       QStringLiteral("1|") + plain + QStringLiteral("|0")}));
}

TEST_F(DropRunTest, CancelledOrBlankPasswords)
{
    const QString c = file(QStringLiteral("a.mvn"));
    const QString plain = file(QStringLiteral("b.txt"));
    const QString blank_box = QStringLiteral("The encryption of file:\r") + plain +
                              QStringLiteral("\r\rwas aborted as the password you entered was blank");
    const struct {
        std::optional<QString> shared;
        QStringList boxes;  // after the same-password question
    } rows[] = {
        {std::nullopt, {}},                      // cancelled: nothing, silently
        {QString(), {blank_box}},                // blank: only encryption tells
    };
    for (const auto &row : rows) {
        host = std::make_unique<FakeHost>(prompter);
        prompter.clear();
        prompter.push_answer(Answer::Yes);
        // A row without a value queues nothing, which makes the dialog count as cancelled.
        // QString() queues a blank reply instead.
        if (row.shared)
            host->replies << *row.shared;
        EXPECT_TRUE(run({c, plain}).isEmpty());
        QStringList boxes = prompter.box_texts();
        // The first box is the same-password question, which two files bring up in both rows.
        boxes.removeFirst();
        EXPECT_EQ(boxes, row.boxes);
        EXPECT_EQ(host->browser_changes(), (QList<bool>{false, true}));  // enabled again after the decrypt path
    }
}

TEST_F(DropRunTest, FoldersMissingNamesAndOldFormat)
{
    const QString early = file(QStringLiteral("early.txt"));
    test_support::ScratchDir folder;
    const QString inner = folder.write(QStringLiteral("in.txt"), "y");
    const QString old = file(QStringLiteral("old.mvo"));
    // path() ends with a separator, so the name can be appended directly.
    const QString gone = dir.path() + QStringLiteral("gone.txt");
    const QString folder_question = QStringLiteral("Are you sure you want to \"drag && drop\" the entire directory: \r[") +
                                    folder.path() +
                                    QStringLiteral("]\r\rThis will select ALL files within this directory and all subdirectories within it.\r");
    const QString old_box = QStringLiteral("File: ") + old +
                            QStringLiteral("\r\rThis type of file can only be decrypted in compatibility mode.\rYou may not use the \"Drag and Drop\" automated decryption for this type of file.");
    const QString folder_name = folder.path().chopped(1);  // as a file manager names it

    // Yes: the folder replaces what came before it in the same drop.
    prompter.push_answer(Answer::Yes);
    // One reply is enough: early.txt is replaced by the folder and gone.txt does not exist, which
    // leaves in.txt alone and no same-password question.
    host->replies << QStringLiteral("p1");
    EXPECT_EQ(run({early, folder_name, gone}), QStringList{QStringLiteral("encrypt ") + inner + QStringLiteral(" p1")});
    // The missing name is told after the folder question, and the file found in the folder is
    // still encrypted.
    EXPECT_EQ(prompter.box_texts(), (QStringList{folder_question, QStringLiteral("File does not exist:\r\r") + gone}));

    // No: nothing from the folder; the old format is refused with its box.
    host = std::make_unique<FakeHost>(prompter);
    prompter.clear();
    prompter.push_answer(Answer::No);
    EXPECT_TRUE(run({folder_name, old}).isEmpty());
    EXPECT_EQ(prompter.box_texts(), (QStringList{folder_question, old_box}));
    // With no file left to work on, no password is asked for.
    EXPECT_TRUE(host->asked.isEmpty());
}

// The same file reached twice in one drop is worked on once, and counts once
// for the questions; two files that only share a name are two files.
TEST_F(DropRunTest, SameFileTwiceIsWorkedOnce)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString link = dir.file(QStringLiteral("link.txt"));
    // Makes link.txt point to a.txt, so two different names lead to one file.
    ASSERT_TRUE(QFile::link(a, link));
    test_support::ScratchDir folder;
    const QString inner = folder.write(QStringLiteral("in.txt"), "y");
    const QString folder_name = folder.path().chopped(1);
    test_support::ScratchDir other;
    const QString namesake = other.write(QStringLiteral("in.txt"), "z");
    const struct {
        const char *name;
        QStringList dropped;
        bool folder_question;
        // The files expected to be worked on, in order. The spelling met first is kept: a and its
        // link give a.
        QStringList worked;
    } rows[] = {
        {"a folder and a file inside it", {folder_name, inner}, true, {inner}},
        {"the same file twice", {a, a}, false, {a}},
        {"a link to a file of the drop", {a, link}, false, {a}},
        {"the same file in two spellings", {a, dir.path() + QStringLiteral("./a.txt")}, false, {a}},
        {"a namesake in another folder", {inner, namesake}, false, {inner, namesake}},
    };
    const QString same_password = QStringLiteral(
        "Are you going to use the same password for All the files?\rIf not, the application will request for a password for every file.");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host = std::make_unique<FakeHost>(prompter);
        prompter.clear();
        QStringList boxes;
        if (row.folder_question) {
            prompter.push_answer(Answer::Yes);
            boxes << QStringLiteral("Are you sure you want to \"drag && drop\" the entire directory: \r[") +
                         folder.path() +
                         QStringLiteral("]\r\rThis will select ALL files within this directory and all subdirectories within it.\r");
        }
        // Built from worked, not dropped: {a, a} has two names but gets the question for one file,
        // with no forced retype and no same-password box.
        QString ask = QStringLiteral("1|") + row.worked[0] + QStringLiteral("|0");
        if (row.worked.size() > 1) {
            prompter.push_answer(Answer::Yes);
            boxes << same_password;
            // Two different files give "1|File count: 2|1", where the last 1 is the forced retype.
            ask = QStringLiteral("1|File count: %1|1").arg(row.worked.size());
        }
        host->replies << QStringLiteral("pw");
        QStringList expected;
        for (const QString &w : row.worked)
            expected << QStringLiteral("encrypt ") + w + QStringLiteral(" pw");

        EXPECT_EQ(run(row.dropped), expected);
        EXPECT_EQ(host->asked, QStringList{ask});
        EXPECT_EQ(prompter.box_texts(), boxes);
        // The selection is empty again once the drop has ended.
        EXPECT_EQ(host->selected_count(), 0);
    }
}

TEST_F(DropRunTest, LockedListEndsTheDrop)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    host->lock_after_puts = 1;  // another command takes the list after the first item
    // Putting a lowers the counter from 1 to 0, so the list is locked before b is reached. The
    // drop then ends as a whole: a is not encrypted either.
    EXPECT_TRUE(run({a, b}).isEmpty());
    // The drop neither took nor released the lock, which now belongs to the other command.
    EXPECT_TRUE(host->lock_changes.isEmpty());
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(DropRunTest, EncryptionThatDidNotStart)
{
    const QString plain = file(QStringLiteral("b.txt"));
    host->replies << QStringLiteral("pw");
    // Any value but 0 would do for a failure; the box does not show the number.
    host->encrypt_result = -2;
    // The returned list is ignored, because the hook adds its entry to done even when it reports a
    // failure.
    run({plain});
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("The encryption of file:\r") + plain +
                                                QStringLiteral("\r\rDid not complete successfully.")});
}

// A dropped container is wiped only after a decryption that succeeded, and
// only when the options say so; a wipe that fails is told.
TEST_F(DropRunTest, DroppedContainerWipeFollowsTheOutcome)
{
    const QString c = file(QStringLiteral("a.mvn"));
    const struct {
        const char *what;
        bool delete_after;
        engine::Decryption outcome;
        bool wipe_fails;
        // True when a wipe was tried, so the row whose wipe fails also has it set.
        bool wiped;
        QStringList boxes;
    } rows[] = {
        {"decrypted, option on", true, app_test::decryption(0, QStringLiteral("a")), false, true, {}},
        {"decrypted, option off", false, app_test::decryption(0, QStringLiteral("a")), false, false, {}},
        {"wrong password", true, app_test::decryption(-1, QStringLiteral("hash")), false, false,
         {QStringLiteral("The password entered is not correct for file.")}},
        {"failed", true, app_test::decryption(-2, QStringLiteral("err")), false, false,
         {QStringLiteral("An error occured while trying to decrypt the file.")}},
        {"record mismatch", true, app_test::decryption(-15, QStringLiteral("err")), false, false,
         {QStringLiteral("An error occured while trying to decrypt the file.")}},
        {"wipe fails", true, app_test::decryption(0, QStringLiteral("a")), true, true,
         {QStringLiteral("Could Not complete wipe of: \r") + c}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        host = std::make_unique<FakeHost>(prompter);
        prompter.clear();
        host->options.delete_after_decrypt = row.delete_after;
        // Replaces the hook that fills done, so the check below goes by decrypted_here_paths
        // instead. The reference to row holds because run ends within this pass of the loop.
        host->decrypted_here = [&row](const QString &) { return row.outcome; };
        if (row.wipe_fails)
            host->wipe_fails = {c};
        host->replies << QStringLiteral("pw");
        run({c});
        EXPECT_EQ(host->decrypted_here_paths, QStringList{c + QStringLiteral("|pw")});
        EXPECT_EQ(host->wiped, row.wiped ? QStringList{c} : QStringList{});
        EXPECT_EQ(prompter.box_texts(), row.boxes);
        // Only the record mismatch, -15, adds a row; the other failures are told by a box alone.
        EXPECT_EQ(host->rows.size(), row.outcome.step == -15 ? 1 : 0);
        // The same pair for all outcomes: busy is set and cleared again after a failure too.
        EXPECT_EQ(host->busy, (QList<QPair<bool, int>>{{true, 6}, {false, 5}}));
    }
}

// The dropped container is wiped on a worker: meanwhile another command is
// refused, and the list follows once the wipe has ended.
TEST_F(DropRunTest, DroppedContainerWipeRunsOnAWorker)
{
    const QString c = file(QStringLiteral("a.mvn"));
    host->options.delete_after_decrypt = true;
    host->decrypted_here = [](const QString &) { return app_test::decryption(0, QStringLiteral("a")); };
    // Set on the worker and read by the test's thread, hence atomic.
    std::atomic<bool> wiping{false};
    std::binary_semaphore go{0};
    // Reports that the wipe has begun, then holds the worker there until the test releases go.
    host->while_wiping = [&] {
        wiping = true;
        go.acquire();
    };
    host->replies << QStringLiteral("pw");
    app::CommandContext ctx = host->context();
    // Called directly because the fixture's run waits for the workers, and this one cannot end
    // before go is released further down.
    app::DropRun(ctx).run({c});
    // qWaitFor keeps handling events while it waits, for at most 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wiping.load(); }, 30000));
    // Gives the second command a file to work on, so its refusal comes from the running wipe and
    // not from an empty selection.
    host->selection = {file(QStringLiteral("b.txt"))};
    app::WipeCommand(ctx).run();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral(
                                        "Another operation is working on the selected files.\rTry again when it has finished.")});
    // Forgets the calls made so far, so that the last check sees only what follows the end of the
    // wipe.
    host->browser->calls.clear();
    go.release();
    ASSERT_TRUE(host->wait_for_command_workers());
    // b.txt is not in the list: the refused command wiped nothing.
    EXPECT_EQ(host->wiped, QStringList{c});
    EXPECT_EQ(host->browser->calls, QStringList{QStringLiteral("refresh")});
    // The hook refers to local variables of this test, while host lives on until the fixture is
    // destroyed.
    host->while_wiping = nullptr;
}

}  // namespace
