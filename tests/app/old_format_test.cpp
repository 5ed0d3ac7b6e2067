#include "app/old_format.h"
#include "decrypt_fixture.h"
#include "utilities/some_utility_functions.h"
#include "support/passwords.h"
#include "links/selected_files.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using app::OldFormatOutcome;
using platform::Answer;

const QString kPassword = QStringLiteral("päss wörd-€");

// Keeps two scratch folders apart: temp receives the work files and the log, place holds the input
// file and the junk library.
class OldFormatLibraryTest : public ::testing::Test {
protected:
    // temp_name: the temporary names (by default new files in temp).
    app::OldFormatResult call(const QString &library, std::function<QString()> temp_name = {})
    {
        app::OldFormatHooks hooks;
        // An empty std::function counts as false, so a test that passes no temp_name gets real new
        // files.
        hooks.temp_name = temp_name ? std::move(temp_name) : [this] { return get_temp_file_name(temp.path()); };
        hooks.before_call = [this] { events << QStringLiteral("before"); };
        hooks.after_call = [this] { events << QStringLiteral("after"); };
        return app::call_old_format_library(library, file, test_support::password(kPassword), hooks);
    }

    test_support::ScratchDir temp;
    test_support::ScratchDir place;
    // Must stay below place: members are initialised in declaration order, and this initialiser
    // writes into that folder.
    const QString file = place.write(QStringLiteral("old file.mvo"), "old bytes");
    QStringList events;
};

TEST_F(OldFormatLibraryTest, LibraryOutcomes)
{
    const QString junk = place.write(QStringLiteral("pralix.dll"), "this is not a library");
    // The outcome tells whether the export was called, the code what it returned. A library that
    // returns 7 is therefore still Called, and -1 stands where no call took place.
    const struct {
        QString library;
        OldFormatOutcome outcome;
        int code;
    } rows[] = {
        {place.path() + QStringLiteral("missing.dll"), OldFormatOutcome::LibraryMissing, -1},
        {place.path(), OldFormatOutcome::LibraryMissing, -1},  // a folder is no library file
        {junk, OldFormatOutcome::NotLoadable, -1},
        {QStringLiteral(OLD_FORMAT_LIB_NOEXPORT), OldFormatOutcome::ExportMissing, -1},
        {QStringLiteral(OLD_FORMAT_LIB_OK), OldFormatOutcome::Called, 0},
        {QStringLiteral(OLD_FORMAT_LIB_FAILS), OldFormatOutcome::Called, 7},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.library.toStdString());
        // The rows share one fixture, so without this the second called row would find four events
        // instead of two.
        events.clear();
        const app::OldFormatResult r = call(row.library);
        EXPECT_EQ(r.outcome, row.outcome);
        EXPECT_EQ(r.code, row.code);
        // Ties three checks together: both hooks run around a real call and neither runs
        // otherwise, and the refusal text is empty just when the call was made.
        const bool called = row.outcome == OldFormatOutcome::Called;
        EXPECT_EQ(events, called ? (QStringList{QStringLiteral("before"), QStringLiteral("after")}) : QStringList());
        EXPECT_EQ(app::old_format_refusal(row.outcome).isEmpty(), called);
        if (!called)
            continue;
        // The library got the file, the password as UTF-8, two empty work
        // files of its own, and a log name in the temporary folder.
        EXPECT_TRUE(r.log_file.startsWith(temp.path() + QStringLiteral("~@~"))) << r.log_file.toStdString();
        EXPECT_TRUE(r.log_file.endsWith(QStringLiteral(".txt")));
        // The library writes "ready" only if both work files exist, are empty and have different
        // names. For the failing library the expected text ends in "result=7" and a line feed.
        EXPECT_EQ(QString::fromUtf8(test_support::ScratchDir::read(r.log_file)),
                  QStringLiteral("file=") + file + QStringLiteral("\npassword=as expected\nwork files=ready\nresult=") +
                      QString::number(row.code) + QLatin1Char('\n'));
    }
}

// The library is missing as well, so getting NoTempFiles rather than LibraryMissing shows that the
// names are made before the library is looked for.
TEST_F(OldFormatLibraryTest, TemporaryNamesComeFirst)
{
    int made = 0;
    const app::OldFormatResult r = call(place.path() + QStringLiteral("missing.dll"), [this, &made]() -> QString {
        // The first name succeeds and the second throws, so the failure comes when one file
        // already exists. The exception has to be turned into an outcome inside the call, or it
        // would end the test.
        if (++made == 2)
            throw std::runtime_error("disk full");
        return get_temp_file_name(temp.path());
    });
    EXPECT_EQ(r.outcome, OldFormatOutcome::NoTempFiles);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(app::old_format_refusal(r.outcome),
              QStringLiteral("Could not create the temporary files needed for decryption.\rDecryption was aborted."));
    EXPECT_EQ(app::old_format_refusal_kind(r.outcome), platform::BoxKind::Error);
    EXPECT_EQ(app::old_format_refusal_kind(OldFormatOutcome::LibraryMissing), platform::BoxKind::Warning);
}

class CompatibilityCommandTest : public decrypt_test::DecryptWindowTest {
protected:
    // An ASSERT here returns from this helper only; the calling test is marked failed but runs on.
    void install_library(const char *path)
    {
        // QFile::copy does not overwrite, so the library of an earlier row has to go first.
        QFile::remove(program_dir.file(QStringLiteral("pralix.dll")));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(path), program_dir.file(QStringLiteral("pralix.dll"))));
    }
};

TEST_F(CompatibilityCommandTest, OnePasswordForAllFilesAndTheLogShownOrOffered)
{
    const QString a = files.write(QStringLiteral("a.mvo"), "a");
    const QString b = files.write(QStringLiteral("b.mvo"), "b");
    // Boxes and shown list what one file causes; the checks below double them for the two files.
    // Answer::None marks the row where no question is asked.
    const struct {
        const char *library;
        bool text_viewer;
        Answer offer;  // the answer to "see the log?" after a success
        QStringList boxes;
        QStringList shown;
    } rows[] = {
        {OLD_FORMAT_LIB_OK, true, Answer::Yes,
         {QStringLiteral("Successfully finished the Decryption.\rDo you want to see the log file?")},
         {QStringLiteral("text modal")}},
        {OLD_FORMAT_LIB_OK, true, Answer::No,
         {QStringLiteral("Successfully finished the Decryption.\rDo you want to see the log file?")},
         {}},
        {OLD_FORMAT_LIB_FAILS, true, Answer::None,
         {QStringLiteral("An error occured during decryption.\rSee the log for details.")},
         {QStringLiteral("text")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.library);
        install_library(row.library);
        viewers.kinds.text = row.text_viewer;
        viewers.shown.clear();
        prompter.clear();
        select({a, b});
        // One reply serves both files; the single password dialog expected below confirms it.
        prompter.push_reply(kPassword);
        // The question about the log comes once per file, so two answers are queued.
        for (int i = 0; i < 2 && row.offer != Answer::None; ++i)
            prompter.push_answer(row.offer);
        program->commands().CompatibilityDecryption1Click();

        EXPECT_EQ(dialogs(), QStringList{QStringLiteral("password File count: 2")});
        EXPECT_EQ(prompter.box_texts(), row.boxes + row.boxes);  // each file on its own
        QStringList shown;
        for (const auto &s : viewers.shown) {
            shown << s.kind;
            EXPECT_FALSE(s.delete_after);
            // Only the folder is compared, so the same check fits the logs of a.mvo and b.mvo.
            EXPECT_TRUE(s.contents.startsWith("file=" + files.path().toUtf8())) << s.contents.toStdString();
        }
        EXPECT_EQ(shown, row.shown + row.shown);
        // The selection is emptied even in the row where the library returns 7.
        EXPECT_EQ(windows.selected->countLb1(), 0);
        EXPECT_FALSE(program->selected_files().work_in_progress());
    }
}

TEST_F(CompatibilityCommandTest, LogInABoxWithoutTextViewer)
{
    install_library(OLD_FORMAT_LIB_FAILS);
    const QString a = files.write(QStringLiteral("a.mvo"), "a");
    select({a});
    prompter.push_reply(kPassword);
    program->commands().CompatibilityDecryption1Click();
    const QStringList boxes = prompter.box_texts();
    ASSERT_EQ(boxes.size(), 2);
    // The log's line feeds arrive in the box as carriage returns, and the log comes before the
    // error message.
    EXPECT_EQ(boxes[0], QStringLiteral("file=") + a + QStringLiteral("\rpassword=as expected\rwork files=ready\rresult=7\r"));
    EXPECT_EQ(boxes[1], QStringLiteral("An error occured during decryption.\rSee the log for details."));
}

TEST_F(CompatibilityCommandTest, RefusalsStopEachFileAndTheLoopGoesOn)
{
    const QString a = files.write(QStringLiteral("a.mvo"), "a");
    const QString b = files.write(QStringLiteral("b.mvo"), "b");
    const QString missing = app::old_format_refusal(OldFormatOutcome::LibraryMissing);
    const QString broken = app::old_format_refusal(OldFormatOutcome::NotLoadable);
    const QString no_export = app::old_format_refusal(OldFormatOutcome::ExportMissing);
    const struct {
        const char *library;  // nullptr: none in the program folder
        QString box;
    } rows[] = {{nullptr, missing}, {"junk", broken}, {OLD_FORMAT_LIB_NOEXPORT, no_export}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.box.toStdString());
        // Each row starts with no library, which is all the nullptr row needs.
        QFile::remove(program_dir.file(QStringLiteral("pralix.dll")));
        // QByteArray compares the characters; comparing two char pointers would compare addresses.
        if (row.library && QByteArray(row.library) == "junk")
            program_dir.write(QStringLiteral("pralix.dll"), "junk");
        else if (row.library)
            install_library(row.library);
        prompter.clear();
        select({a, b});
        prompter.push_reply(kPassword);
        program->commands().CompatibilityDecryption1Click();
        // Two equal boxes show that the refusal for a.mvo did not keep b.mvo from being tried.
        EXPECT_EQ(prompter.box_texts(), (QStringList{row.box, row.box}));
        EXPECT_EQ(windows.selected->countLb1(), 0);
    }
}

TEST_F(CompatibilityCommandTest, PasswordRefusals)
{
    const QString a = files.write(QStringLiteral("a.mvo"), "a");
    program->commands().CompatibilityDecryption1Click();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("You have not selected any files to decrypt.")});
    prompter.clear();
    select({a});
    program->commands().CompatibilityDecryption1Click();  // cancelled
    EXPECT_TRUE(prompter.box_texts().isEmpty());
    // A queued empty string is a blank password that was entered, unlike the run above, where
    // nothing was queued and the command ended without a box.
    prompter.push_reply(QString());
    program->commands().CompatibilityDecryption1Click();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("You may not use blank password.\rOperation aborted.")});
    EXPECT_EQ(windows.selected->countLb1(), 1);  // nothing was taken
}

}  // namespace
