// The archive, open-archive and self-extracting-file commands on a fake
// context and a recording archive services.

#include "app/archive_commands.h"
#include "engine/connect_unit.h"
#include "settings/sfx_password_setting.h"
#include "engine/enc_decr.h"
#include "fake_context.h"
#include "platform/prompter.h"
#include "platform/status_text.h"
#include "support/test_dirs.h"
#include "support/passwords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>

namespace {

using platform::Answer;
using test_support::ScratchDir;

// Plays the windows, the archive writer and the SFX builder for the commands. A test sets the
// answers in the first group of fields, runs a command and reads what reached the services from
// the second group. No archive or SFX file is ever written, so a file such as pack.exe exists only
// when a test puts it there.
class FakeServices : public app::ArchiveWindowServices {
public:
    QString folder;
    QString program;
    QString selected;
    // Empty stands for a dialog closed without a choice.
    std::optional<app::ArchiveChoice> choice;
    bool create_result = true;
    // An empty text makes a failure without a message, the sign that the writer has already shown
    // its own box.
    QString create_error = "disk full";
    bool archive_readable = true;
    std::optional<QString> sfx_name;
    // Zero and above makes build_sfx report the output as written; a negative value makes it
    // report a failed build.
    qint64 build_result = 100;
    engine::Boxes build_boxes;                 // the builder's own boxes
    // create_archive runs it as well. It is called after the call is recorded and before the
    // result is made, so a test that blocks in it holds the worker in the middle of its work.
    std::function<void()> while_building;      // runs on the worker, inside the build

    // create_archive and build_sfx append to this on the worker, so tests read their entries only
    // after the worker has ended.
    QStringList calls;
    QStringList archived_files;
    QString proposed;
    QString built_signature;
    // A build passes 0 or more for these in the tests, so -1 means that none has run yet.
    qint32 built_protected = -1, built_encrypted = -1;
    QString mailed;

    QString dir() const override { return folder; }
    QString program_dir() const override { return program; }
    QString selected_file_name() const override { return selected; }
    std::optional<app::ArchiveChoice> ask_archive(const QString &, const QString &p, const QStringList &files) override
    {
        calls << "ask_archive";
        proposed = p;
        archived_files = files;
        if (!choice)
            return std::nullopt;
        // The password is copied so that choice keeps its own and can answer a second run of the
        // same test.
        return app::ArchiveChoice{choice->path, choice->password.copy()};
    }
    platform::Status create_archive(const QStringList &files, const QString &path,
                                    const engine::PasswordBytes &password) override
    {
        // One line holds path, password and number of files: "create /f/one.cmp pw 1". An empty
        // password leaves two spaces in a row.
        calls << "create " + path + " " + test_support::text_of(password) + " " + QString::number(files.size());
        if (while_building)
            while_building();
        return create_result ? platform::Status() : platform::failure(create_error);
    }
    bool show_archive(const QString &a) override
    {
        calls << "show " + a;
        return archive_readable;
    }
    std::optional<QString> ask_sfx_name() override { return sfx_name; }
    SfxOutcome build_sfx(const QStringList &files, const QString &, const QString &output, qint32 enc, qint32 prot,
                         const QString &signature, bool replace) override
    {
        // The last word appears only when an existing file may be overwritten: "build /x/pack.exe
        // 1 replace" against "build /x/pack.exe 1".
        calls << "build " + output + " " + QString::number(files.size()) + (replace ? " replace" : "");
        built_encrypted = enc;
        built_protected = prot;
        built_signature = signature;
        if (while_building)
            while_building();
        SfxOutcome built;
        built.outcome.boxes = build_boxes;
        built.result = build_result;
        if (build_result >= 0)
            built.outcome.written.append(output);
        else
            built.outcome.code = engine::Outcome::Code::Failed;
        return built;
    }
    void show_sfx_report(const QString &name, const QStringList &) override { calls << "report " + name; }
    void compose_mail(const QString &attachment) override { mailed = attachment; }
};

// Joins the commands to the fake context and the fake services. The order of the members matters:
// prompts must be built before fake, which is constructed from it. The helpers below wait for the
// worker, so a test can check results straight after them; tests that look at the time in between
// call the commands directly.
class ArchiveCommands : public testing::Test {
protected:
    test_support::IsolatedEnvironment env;
    platform::ScriptedPrompter prompts;
    app_test::FakeContext fake{prompts};
    FakeServices services;
    ScratchDir dir;

    // Both folders are the scratch folder, so the stub "kesta" is looked for and pack.exe is
    // placed in the same directory.
    void SetUp() override
    {
        services.folder = dir.path();
        services.program = dir.path();
    }
    // Runs the archive command to its end (the writer runs on a worker).
    void create_archive(app::CommandContext &ctx)
    {
        // run() can return while the writer is still busy, and the command is a temporary that
        // ends with this statement. The wait below is what makes the outcome ready for the caller.
        app::ArchiveFilesCommand(ctx, services).run();
        EXPECT_TRUE(fake.wait_for_command_workers());
    }
    // Runs create_sfx to its end (the build runs on a worker): its count,
    // with path set as the run gave it.
    int create_sfx(app::CommandContext &ctx, QString &path)
    {
        // A run that never calls back and one that calls back with -1 look the same to the caller.
        // The callback writes to this local by reference, so the wait must come before the return.
        int count = -1;
        app::SfxCommand(ctx, services).create_sfx([&](int n, const QString &p) {
            count = n;
            path = p;
        });
        EXPECT_TRUE(fake.wait_for_command_workers());
        return count;
    }
    // This command gives no count back; what it did is seen in services.mailed and in the boxes.
    void run_and_mail(app::CommandContext &ctx)
    {
        app::SfxCommand(ctx, services).run_and_mail();
        EXPECT_TRUE(fake.wait_for_command_workers());
    }
};

// One file lends its own name and several take the last part of the folder, "/x/docs/" giving
// "docs". With no name to take, as for an empty file name or the root folder, "enter_name" is
// proposed.
TEST(ArchiveName, Proposal)
{
    EXPECT_EQ(app::proposed_archive_name(1, "a.txt", "/x/y/"), "a.txt");
    EXPECT_EQ(app::proposed_archive_name(1, "", "/x/y/"), "enter_name");
    EXPECT_EQ(app::proposed_archive_name(3, "a.txt", "/x/docs/"), "docs");
    EXPECT_EQ(app::proposed_archive_name(3, "a.txt", "/"), "enter_name");
}

// The lines number the files from 1 and keep their full paths, with an empty line between the
// heading and the list.
TEST(SfxReport, LinesAndPanels)
{
    const app::SfxReport r = app::sfx_report("pack.exe", {"/a/One.txt", "/b/two.jpg"});
    EXPECT_EQ(r.lines, QStringList({"SFX file created: [pack.exe]", "Files that were included in the SFX:", "",
                                    "1> /a/One.txt", "2> /b/two.jpg"}));
    EXPECT_EQ(r.count_panel, "2 files in the SFX");
    EXPECT_EQ(r.name_panel, "pack.exe");
}

// Three runs with nothing selected: the question is declined, accepted for an empty folder, and
// accepted for a folder with two files.
TEST_F(ArchiveCommands, CreateAsksForTheFolderWhenNothingIsSelected)
{
    app::CommandContext ctx = fake.context();
    // No answer is queued, which the prompter takes as No.
    create_archive(ctx);  // No
    EXPECT_TRUE(services.calls.isEmpty());
    prompts.push_answer(Answer::Yes);
    create_archive(ctx);  // an empty folder
    // The boxes of both runs are still in the list: the last is from the second run, while the
    // first, checked below, is the question of the first run.
    EXPECT_EQ(prompts.box_texts().last(), "No files were selected.");
    EXPECT_TRUE(prompts.box_texts().first().startsWith("No files were selected to be archived.\rDo you want to select "
                                                       "the contents of the directory ?\r[" + dir.path() + "]"));

    dir.write("a", "1");
    dir.write("b", "2");
    services.choice = app::ArchiveChoice{dir.file("out.cmp"), test_support::password("pw")};
    prompts.clear();
    prompts.push_answer(Answer::Yes);
    create_archive(ctx);
    // The folder's files take the place of the selection, with their full paths and in name order.
    // out.cmp is not among them, since it is only a chosen name at this point.
    EXPECT_EQ(services.archived_files, (QStringList{dir.file("a"), dir.file("b")}));
    EXPECT_EQ(services.calls.last(), "create " + dir.file("out.cmp") + " pw 2");
    EXPECT_EQ(prompts.box_texts().last(), "Archive was created.\rFile: " + dir.file("out.cmp"));
    EXPECT_TRUE(fake.browser->calls.contains("deselect"));
}

// The same selection goes through a closed dialog, a failure with a message and a failure without
// one.
TEST_F(ArchiveCommands, CreateOutcomes)
{
    fake.selection = {"/f/one.txt"};
    services.selected = "one.txt";
    app::CommandContext ctx = fake.context();
    create_archive(ctx);  // dialog closed
    EXPECT_EQ(services.proposed, "one.txt");
    EXPECT_EQ(services.calls, QStringList{"ask_archive"});
    // The selection is dropped even when the dialog is closed, but nothing is refreshed, as
    // nothing was written.
    EXPECT_EQ(fake.browser->calls, QStringList{"deselect"});

    services.choice = app::ArchiveChoice{"/f/one.cmp", engine::PasswordBytes()};
    services.create_result = false;
    create_archive(ctx);
    // Comparing the whole list also proves that the closed dialog before it showed no box.
    EXPECT_EQ(prompts.box_texts(), QStringList{"Archive could not be created.\rdisk full"});

    // The writer showed its own box: nothing more is said.
    prompts.clear();
    services.create_error.clear();
    create_archive(ctx);
    EXPECT_TRUE(prompts.box_texts().isEmpty());
}

// The runs have no file, two files and one unreadable file selected. Their boxes gather in one
// list, which is checked in that order at the end.
TEST_F(ArchiveCommands, OpenArchive)
{
    app::CommandContext ctx = fake.context();
    app::OpenArchiveCommand(ctx, services).run();
    fake.selection = {"/a.cmp", "/b.cmp"};
    app::OpenArchiveCommand(ctx, services).run();
    // A selection of several files is cleared by the refusal, while the single file that could not
    // be read stays selected, as checked below.
    EXPECT_TRUE(fake.selection.isEmpty());
    fake.selection = {"/a.cmp"};
    services.archive_readable = false;
    app::OpenArchiveCommand(ctx, services).run();
    // The single entry shows that the first two runs were refused before the services were asked
    // to open anything.
    EXPECT_EQ(services.calls, QStringList{"show /a.cmp"});
    EXPECT_EQ(fake.selection, QStringList{"/a.cmp"});
    EXPECT_EQ(prompts.box_texts(),
              (QStringList{"No files were selected to be decompressed.\r",
                           "You cannot select multiple files to be decompressed.\rSelect one file at a time.",
                           "The file selected could not be handled.\rMost common cause for this is, that the file is "
                           "not in compressed format."}));
}

// First come the selections that end without a build, then the question about an existing file,
// answered No and Yes.
TEST_F(ArchiveCommands, SelfExtractingFileRefusalsAndQuestions)
{
    app::CommandContext ctx = fake.context();
    QString path;
    const struct {
        const char *what;
        QStringList selection;
        QList<Answer> answers;
        QString first_box;
    } cases[] = {
        {"nothing selected", {}, {}, "You have not selected any files to create the SFX files with."},
        {"old format", {"/d/a.mvo"}, {}, "You cannot add this file format (.mvo) to a self extracting file."},
        {"no extension, No", {"/d/noext"}, {Answer::No}, "File:/d/noext\rFiles that have no extension will NOT"},
    };
    // Each case starts with cleared prompts and its own answers. Only the start of the first box
    // is compared, because the texts may go on after it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        for (Answer a : c.answers)
            prompts.push_answer(a);
        fake.selection = c.selection;
        EXPECT_EQ(create_sfx(ctx, path), -1);
        ASSERT_FALSE(prompts.box_texts().isEmpty());
        EXPECT_TRUE(prompts.box_texts().first().startsWith(c.first_box));
    }
    EXPECT_TRUE(services.calls.isEmpty());

    // An existing name asks; No builds nothing.
    dir.write("pack.exe", "old");
    // The user types no extension: "pack" becomes "pack.exe", which is the file written just
    // above.
    services.sfx_name = "pack";
    fake.selection = {"/d/a.cmp"};
    prompts.clear();
    // With no answer queued, the overwrite question counts as No. The notice about the compressed
    // file comes first and this question last.
    EXPECT_EQ(create_sfx(ctx, path), -1);
    EXPECT_EQ(prompts.box_texts().last(),
              "This file already exists.\rFile: pack.exe\rIn directory: " + dir.path() + "\r\rDo you want to overwrite it?");
    EXPECT_TRUE(prompts.box_texts().first().startsWith("You are adding a compressed file the SFX file."));
    EXPECT_TRUE(services.calls.isEmpty());

    // Yes replaces that very file; a free name never asks and never replaces.
    dir.write("kesta", "stub");
    fake.selection = {"/d/b.txt"};
    // The existing file must come first, as the second pass removes it. That pass also queues one
    // answer less, because the overwrite question is not asked; an extra No at the front would be
    // taken by the wrong question.
    for (const bool exists : {true, false}) {
        if (!exists)
            QFile::remove(dir.file("pack.exe"));
        prompts.clear();
        services.calls.clear();
        if (exists)
            prompts.push_answer(Answer::Yes);  // overwrite?
        prompts.push_answer(Answer::No);       // protect?
        create_sfx(ctx, path);
        ASSERT_FALSE(services.calls.isEmpty());
        EXPECT_EQ(services.calls.first(), "build " + dir.file("pack.exe") + " 1" + (exists ? " replace" : ""));
        EXPECT_EQ(path, dir.file("pack.exe"));
    }
}

// Follows one selection of two files through a missing stub, a build with the built-in password, a
// build with a typed one, two given-up password boxes and finally the mail.
TEST_F(ArchiveCommands, SelfExtractingFileSignaturesStubAndMail)
{
    app::CommandContext ctx = fake.context();
    fake.selection = {"/d/a.mvn", "/d/b.txt"};
    services.sfx_name = "pack";
    QString path;

    // Without protection: the built-in password's signature, flag 0.
    prompts.push_answer(Answer::No);  // protect?
    // The first run stops at the missing stub, so the answers are queued afresh for the second run
    // below.
    prompts.push_answer(Answer::No);  // see the files?
    // The stub is missing first.
    EXPECT_EQ(create_sfx(ctx, path), -1);
    EXPECT_EQ(prompts.box_texts().last(), "The application: [" + dir.file("kesta") +
                                              "]\rcould not be found in the path specified.\r\rCreation of SFX was aborted.");
    dir.write("kesta", "stub");
    prompts.clear();
    prompts.push_answer(Answer::No);
    prompts.push_answer(Answer::Yes);
    // The count is the number of files in the SFX, not the builder's result, which is 100 here.
    EXPECT_EQ(create_sfx(ctx, path), 2);
    EXPECT_EQ(path, dir.file("pack.exe"));
    EXPECT_EQ(services.built_protected, 0);
    EXPECT_EQ(services.built_encrypted, 1);
    // The expected value is worked out from the stored setting, so the test holds whatever that
    // password is.
    EXPECT_EQ(services.built_signature, sha1_hex_of_string(sfx_default_password(settings::stored_sfx_default_password())));
    // The report is shown because the question about seeing the files was answered Yes this time.
    EXPECT_EQ(services.calls.last(), "report pack.exe");

    // With protection: the typed password's signature, flag 1, mode 3.
    prompts.clear();
    prompts.push_answer(Answer::Yes);
    fake.passwords = {QString("secret")};
    EXPECT_EQ(create_sfx(ctx, path), 2);
    EXPECT_EQ(services.built_protected, 1);
    EXPECT_EQ(services.built_signature, sha1_hex_of_string("secret"));
    EXPECT_EQ(fake.password_asks.last().first, 3);

    // A blank password and a cancel build nothing.
    services.calls.clear();
    // The first value is a password box confirmed with nothing typed, the second a box that was
    // cancelled. Both need the Yes to protection, or no password would be asked for.
    for (std::optional<QString> typed : {std::optional<QString>(QString()), std::optional<QString>()}) {
        prompts.clear();
        prompts.push_answer(Answer::Yes);
        fake.passwords = {typed};
        EXPECT_EQ(create_sfx(ctx, path), -1);
    }
    EXPECT_TRUE(services.calls.isEmpty());

    // A builder result of 0 is no success: no mail. A good one is mailed.
    services.build_result = 0;
    // No answers are queued, so protection is declined. The fake lists the output as written even
    // for a result of 0, so the missing mail comes from the result and not from an empty list of
    // files.
    prompts.clear();
    run_and_mail(ctx);
    EXPECT_TRUE(services.mailed.isEmpty());
    services.build_result = 5000;
    prompts.clear();
    run_and_mail(ctx);
    EXPECT_EQ(services.mailed, dir.file("pack.exe"));
    // The builder's result is shown with thousands separators: 5000 becomes "5,000".
    EXPECT_TRUE(prompts.box_texts().last().contains("[5,000] bytes written."));
}

// The build runs on a worker while the list stays locked: a second command
// is refused meanwhile. Stop (the list released) during the build leaves
// the file as built and asks nothing more; a failing build shows the
// builder's boxes, then the warning.
TEST_F(ArchiveCommands, SelfExtractingFileBuildsOnAWorker)
{
    dir.write("kesta", "stub");
    services.sfx_name = "pack";
    app::CommandContext ctx = fake.context();
    const QString refused = "Another operation is working on the selected files.\rTry again when it has finished.";
    const QString failed = "An error occured while creating the self extracting file: pack.exe\r";
    // A stopped build succeeds with 100 and still counts as -1, with no box after it. The failing
    // build has a box of its own, which must come before the general warning.
    const struct {
        const char *what;
        bool stop;
        bool mail;
        qint64 result;
        engine::Boxes boxes;
        int count;
        QStringList last_boxes;  // after the refusal
    } cases[] = {
        {"Stop during the build", true, false, 100, {}, -1, {}},
        {"Stop during the build, then no mail", true, true, 100, {}, -1, {}},
        {"failing build", false, false, SFX_ERR_PASSWORDS,
         {{platform::BoxKind::Warning, "different passwords"}}, -1, {"different passwords", failed}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        services.calls.clear();
        services.mailed.clear();
        // A case with Stop leaves this set, so it is reset before the next run.
        fake.stop = false;
        fake.selection = {"/d/b.txt"};
        services.build_result = c.result;
        services.build_boxes = c.boxes;
        // The worker sets building and then sleeps on go, which starts at 0, until the test
        // releases it. Both are locals used by reference on the worker, so it must have ended
        // before this pass of the loop does.
        std::atomic<bool> building{false};
        std::binary_semaphore go{0};
        services.while_building = [&] {
            building = true;
            go.acquire();
        };
        prompts.push_answer(Answer::No);  // protect?
        // Starts at 0, unlike in the fixture's create_sfx, so that a -1 at the end proves the
        // callback was called.
        int count = 0;
        if (c.mail)
            app::SfxCommand(ctx, services).run_and_mail();
        else
            app::SfxCommand(ctx, services).create_sfx([&](int n, const QString &) { count = n; });
        // Waits with the event loop running, for at most 30 seconds, until the worker is inside
        // the build.
        ASSERT_TRUE(QTest::qWaitFor([&] { return building.load(); }, 30000));
        EXPECT_TRUE(fake.list_locked);
        // Marks where the refusal will land. If one box has been shown, asked is 1, the refusal is
        // the entry at 1, and whatever the end of the build adds starts at 2.
        const int asked = int(prompts.box_texts().size());
        app::SfxCommand(ctx, services).run();  // a second one meanwhile
        EXPECT_EQ(prompts.box_texts().mid(asked), QStringList{refused});
        if (c.stop) {
            // Stop is played while the worker is still held, so the build always ends into a list
            // that has already been released.
            fake.stop = true;
            fake.set_locked(false);
        }
        go.release();
        ASSERT_TRUE(fake.wait_for_command_workers());
        EXPECT_FALSE(fake.list_locked);
        EXPECT_EQ(prompts.box_texts().mid(asked + 1), c.last_boxes);
        // One entry only: the refused second command never reached the builder.
        EXPECT_EQ(services.calls, QStringList{"build " + dir.file("pack.exe") + " 1"});
        if (!c.mail) {
            EXPECT_EQ(count, c.count);
        }
        EXPECT_TRUE(services.mailed.isEmpty());
        EXPECT_TRUE(fake.browser->calls.contains("refresh"));
    }
    // The last hook refers to locals of the loop that no longer exist, so it must not stay
    // callable.
    services.while_building = nullptr;
}

// The archive is written on a worker while the list stays locked: a second
// command is refused meanwhile, and the result comes once the writer ends.
TEST_F(ArchiveCommands, ArchiveIsWrittenOnAWorker)
{
    fake.selection = {"/f/one.txt"};
    services.choice = app::ArchiveChoice{"/f/one.cmp", test_support::password("pw")};
    // The same gate as in the test above: the writer reports that it has started, then waits for
    // go.
    std::atomic<bool> writing{false};
    std::binary_semaphore go{0};
    services.while_building = [&] {
        writing = true;
        go.acquire();
    };
    app::CommandContext ctx = fake.context();
    app::ArchiveFilesCommand(ctx, services).run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writing.load(); }, 30000));
    EXPECT_TRUE(fake.list_locked);
    // Nothing is said while the writer is at work; the result box may come only after go is
    // released.
    EXPECT_TRUE(prompts.box_texts().isEmpty());
    app::ArchiveFilesCommand(ctx, services).run();  // a second one meanwhile
    EXPECT_EQ(prompts.box_texts(),
              QStringList{"Another operation is working on the selected files.\rTry again when it has finished."});
    go.release();
    ASSERT_TRUE(fake.wait_for_command_workers());
    EXPECT_FALSE(fake.list_locked);
    // ask_archive appears once, so the second command was refused before its dialog opened.
    EXPECT_EQ(services.calls, (QStringList{"ask_archive", "create /f/one.cmp pw 1"}));
    EXPECT_EQ(prompts.box_texts().last(), "Archive was created.\rFile: /f/one.cmp");
    // The selection is dropped once and the refresh follows it; the refused command adds neither.
    EXPECT_EQ(fake.browser->calls, (QStringList{"deselect", "refresh tree"}));
    services.while_building = nullptr;
}

}  // namespace
