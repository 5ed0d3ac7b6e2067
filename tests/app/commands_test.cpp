// The decrypt, old-format and memory commands on a fake context: what ends
// them early, what they start, and what they leave behind; and the lock the
// password commands hold while they ask.

#include "app/decrypt_command.h"
#include "app/encrypt_command.h"
#include "app/memory_command.h"
#include "app/old_format_command.h"
#include "fake_context.h"
#include "platform/prompter.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using app_test::FakeContext;
using platform::Answer;

// The prompter belongs to the fixture and is shared by the rows of a test, so tests that compare
// boxes row by row clear it first. The FakeContext is made anew for each row.
class CommandsTest : public ::testing::Test {
protected:
    // The files must exist because the decrypt command looks for them, but their content is no
    // container: the fake context records what would be decrypted.
    QString file(const QString &name) { return dir.write(name, "data"); }
    test_support::ScratchDir dir;
    platform::ScriptedPrompter prompter;
};

// Every decrypt path ends before any file on an empty selection, a cancel
// or a blank password, and leaves the selection as it was.
TEST_F(CommandsTest, DecryptPathsEndEarly)
{
    enum class Which { ToFile, OldFormat, ToMemory };
    const QString blank = QStringLiteral("You may not use blank password.\rOperation aborted.");
    // In the password column nullopt is a cancelled dialog and an empty string a blank one that
    // was confirmed. The panel column is the whole record: decrypting to file touches the panel
    // here just after a blank password, while the other two commands record one false on each
    // early end.
    const struct {
        const char *what;
        Which which;
        bool selected;
        std::optional<QString> password;
        QStringList boxes;
        QList<bool> panel;
    } rows[] = {
        {"to file, nothing selected", Which::ToFile, false, QStringLiteral("pw"),
         {QStringLiteral("You have not selected any files to decrypt.")}, {}},
        {"to file, cancelled", Which::ToFile, true, std::nullopt, {}, {}},
        {"to file, blank", Which::ToFile, true, QString(), {blank}, {false}},
        {"old format, nothing selected", Which::OldFormat, false, QStringLiteral("pw"),
         {QStringLiteral("You have not selected any files to decrypt.")}, {false}},
        {"old format, cancelled", Which::OldFormat, true, std::nullopt, {}, {false}},
        {"old format, blank", Which::OldFormat, true, QString(), {blank}, {false}},
        {"to memory, nothing selected", Which::ToMemory, false, QStringLiteral("pw"),
         {QStringLiteral("You have not selected any files to decrypt to memory.")}, {false}},
        {"to memory, cancelled", Which::ToMemory, true, std::nullopt, {}, {false}},
        {"to memory, blank", Which::ToMemory, true, QString(), {blank}, {false}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        prompter.clear();
        FakeContext f{prompter};
        const QString c = file(QStringLiteral("a.mvn"));
        if (row.selected)
            f.selection = {c};
        f.passwords = {row.password};
        app::CommandContext ctx = f.context();
        switch (row.which) {
        case Which::ToFile:
            app::DecryptCommand(ctx).run();
            break;
        case Which::OldFormat:
            app::OldFormatCommand(ctx).run();
            break;
        case Which::ToMemory:
            app::MemoryCommand(ctx).run();
            break;
        }
        EXPECT_EQ(prompter.box_texts(), row.boxes);
        EXPECT_EQ(f.panel, row.panel);
        EXPECT_EQ(f.selection.size(), row.selected ? 1 : 0);
        EXPECT_TRUE(f.decrypted.isEmpty());
        // An empty selection also makes the command deselect in the browser. With a selection the
        // browser must not be called at all.
        EXPECT_EQ(f.browser->calls, row.selected ? QStringList{} : QStringList{QStringLiteral("deselect")});
        // The password is asked only when something is selected, and the wording differs between
        // decrypting to file and the other two commands.
        if (row.selected) {
            EXPECT_EQ(f.password_texts,
                      QStringList{row.which == Which::ToFile ? QStringLiteral("Files Selected: [1]")
                                                             : QStringLiteral("File count: 1")});
        }
    }
}

TEST_F(CommandsTest, DecryptToFileStartsOneWorkerPerContainer)
{
    // The option decides whether the worker is told to wipe or to keep the container; the rest of
    // the run must be the same in both rows.
    const struct {
        bool delete_after;
        const char *wipe;
    } rows[] = {{true, "wipe"}, {false, "keep"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.wipe);
        FakeContext f{prompter};
        const QString a = file(QStringLiteral("a.mvn")), b = file(QStringLiteral("b.mvn"));
        f.selection = {a, b};
        f.options.delete_after_decrypt = row.delete_after;
        f.options.retype = true;
        f.passwords = {QStringLiteral("pw")};
        app::CommandContext ctx = f.context();
        app::DecryptCommand(ctx).run();
        // A started worker is recorded as path, wipe choice and password, so for the first row
        // a.mvn ends in "|wipe|pw".
        const QString tail = QLatin1Char('|') + QLatin1String(row.wipe) + QStringLiteral("|pw");
        EXPECT_EQ(f.decrypted, (QStringList{a + tail, b + tail}));
        // One question serves both containers.
        EXPECT_EQ(f.password_asks, (QList<QPair<int, bool>>{{2, true}}));
        EXPECT_EQ(f.memo, (QStringList{QStringLiteral("Attrs:") + a + QStringLiteral("#"),
                                       QStringLiteral("Attrs:") + b + QStringLiteral("#")}));
        EXPECT_EQ(f.log_headings, QStringList{QStringLiteral("Decryption Log.")});
        // The list is locked once for the whole run and released once, not per container. The
        // panel follows the same pattern below, and the threads window is told a single time.
        EXPECT_EQ(f.lock_changes, (QList<bool>{true, false}));
        EXPECT_TRUE(f.selection.isEmpty());
        EXPECT_EQ(f.panel, (QList<bool>{true, false}));
        EXPECT_EQ(f.threads_window_told, 1);
    }
}

// In the first row the good file comes before the missing one and still no worker starts. That
// proves the whole selection is checked before the first decryption.
TEST_F(CommandsTest, DecryptToFileChecksEveryFileFirst)
{
    const QString a = file(QStringLiteral("a.mvn")), locked = file(QStringLiteral("locked.mvn"));
    // file() gives the path without creating anything there.
    const QString gone = dir.file(QStringLiteral("gone.mvn"));
    const struct {
        const char *what;
        QStringList selection;
        QStringList boxes;
    } rows[] = {
        {"a missing file", {a, gone},
         {QStringLiteral("The file: \r") + gone + QStringLiteral("\r\rwas not found in the directory specified."),
          QStringLiteral("Decryption operation has now been stopped.")}},
        {"attributes that cannot be cleared", {locked, a},
         {QStringLiteral("Could not clear the file attributes for the file:\r") + locked +
              QStringLiteral("\rDecryption is now stopping.\rCheck that the file is not write protected."),
          QStringLiteral("Decryption operation has now been stopped.")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        prompter.clear();
        FakeContext f{prompter};
        f.selection = row.selection;
        // The fake fails to clear attributes for this path alone, so the missing file in the first
        // row gets no box about its attributes. The first row does not select the locked file and
        // is not affected.
        f.attributes_fail = {locked};
        f.passwords = {QStringLiteral("pw")};
        app::CommandContext ctx = f.context();
        app::DecryptCommand(ctx).run();
        EXPECT_TRUE(f.decrypted.isEmpty());
        EXPECT_EQ(prompter.box_texts(), row.boxes);
        EXPECT_TRUE(f.selection.isEmpty());  // the command empties the list
    }
}

// The old file brings the selection to 201, above the limit of 200 named in the box. The command
// then switches the all-at-once option off and carries on.
TEST_F(CommandsTest, DecryptToFileAllAtOnceLimitAndOldFormat)
{
    FakeContext f{prompter};
    f.options.all_at_once_decrypt = true;
    for (int i = 0; i < 200; ++i)
        f.selection << file(QStringLiteral("f%1.mvn").arg(i));
    const QString old = file(QStringLiteral("old.mvo"));
    f.selection << old;
    f.passwords = {QStringLiteral("pw")};
    // Answers are used in order: Ok goes to the box about the limit, No to the question about the
    // old file.
    prompter.push_answer(Answer::Ok);
    prompter.push_answer(Answer::No);  // not through the older format
    app::CommandContext ctx = f.context();
    app::DecryptCommand(ctx).run();
    EXPECT_FALSE(f.options.all_at_once_decrypt);
    // Refusing the old format drops that one file; the 200 containers still get their workers.
    EXPECT_EQ(f.decrypted.size(), 200);
    // The size is asserted because the next lines index into the list, which would be out of range
    // with fewer boxes.
    ASSERT_EQ(prompter.box_texts().size(), 2);
    EXPECT_TRUE(prompter.box_texts()[0].startsWith(QStringLiteral("The number of selected files exceeds 200.")));
    EXPECT_TRUE(prompter.box_texts()[1].startsWith(QStringLiteral("The File: [") + old));
}

// No password is queued, so the dialog counts as cancelled. Even then both the memory mark and the
// list lock must be taken back, which is why each record ends in false.
TEST_F(CommandsTest, MemoryCommandMarksTheWindowAndLocksTheList)
{
    FakeContext f{prompter};
    f.selection = {file(QStringLiteral("a.mvn"))};
    app::CommandContext ctx = f.context();
    app::MemoryCommand(ctx).run();  // cancelled at the password
    EXPECT_EQ(f.decrypting_to_memory, (QList<bool>{true, false}));
    EXPECT_EQ(f.lock_changes, (QList<bool>{true, false}));
}

// While the password is asked the selected-files list is locked: what the
// event loop runs meanwhile cannot change the files the command works on.
// A cancel leaves the list as it was, unlocked.
TEST_F(CommandsTest, ThePasswordIsAskedWithTheListLocked)
{
    // The same check runs over four commands, so each is wrapped in a function that builds the
    // command on the given context and runs it.
    const struct {
        const char *name;
        std::function<void(app::CommandContext &)> run;
    } commands[] = {
        {"encrypt", [](app::CommandContext &c) { app::EncryptCommand(c).run(); }},
        {"decrypt", [](app::CommandContext &c) { app::DecryptCommand(c).run(); }},
        {"old format", [](app::CommandContext &c) { app::OldFormatCommand(c).run(); }},
        {"to memory", [](app::CommandContext &c) { app::MemoryCommand(c).run(); }},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.name);
        FakeContext f{prompter};
        f.selection = {file(QStringLiteral("a.mvn")), file(QStringLiteral("b.mvn"))};
        // A copy taken before the run, since the command works on f.selection itself. Two files
        // are used so that a lost or reordered entry would show.
        const QStringList before = f.selection;
        app::CommandContext ctx = f.context();
        command.run(ctx);  // cancelled at the password
        // The record holds one entry per question, so this checks both that the password was asked
        // once and that the lock was already held.
        EXPECT_EQ(f.locked_when_asked, QList<bool>{true});
        EXPECT_FALSE(f.list_locked);
        EXPECT_EQ(f.selection, before);
    }
}

}  // namespace
