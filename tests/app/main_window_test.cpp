/*
 * Starts the program's main window inside a test fixture, drives it through commands, posted
 * messages and closes, and checks what it leaves in the settings, the message boxes, the log, the
 * memo and on disk. A test usually stores settings first, scripts the replies the prompter will
 * give, then creates the windows, because the start already reads those settings and may ask for
 * the lock password. Results of a close are read back after the registry cache has been reset.
 * Worker ends arrive as messages, so tests with workers keep the event loop turning until the
 * count is zero or the window has closed. Table-driven cases put one row each through the same
 * steps, while the rest are single scenarios.
 */
#include "app/lock_check.h"
#include "app/main_block.h"
#include "app/null_browser.h"
#include "app/main_window.h"
#include "archive/compressor_frame.h"
#include "engine/enc_decr.h"
#include "main_window_fixture.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "platform/window_messages.h"
#include "platform/worker_thread.h"
#include "settings/associations.h"
#include "links/selected_files.h"
#include "dialogs/compressing_wait_form.h"
#include "dialogs/list_of_selected_form.h"
#include "dialogs/log_form.h"
#include "dialogs/message_form.h"
#include "settings/my_registry.h"
#include "options/option_form.h"
#include "settings/super_password_functions.h"
#include "dialogs/wait_form.h"
#include "dialogs/which_threads_form.h"
#include "support/test_dirs.h"
#include "utilities/globals.h"
#include "viewers/owned_copy.h"
#include "support/passwords.h"

#include "settings/program_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace {

using platform::Answer;

// Key that the tests open directly, past the settings code, to plant a bad value or to see what a
// run left behind.
const QString kMainKey = QStringLiteral("software\\Morvane");

// Base of all the tests here. The order matters: store() and the lock file come before create(),
// since the start acts on them, and w and program are usable only after create().
class MainWindowTest : public main_window_test::MainWindowFixture {
protected:
    // A parameter keeps the splash and the tips away.
    void create(const QStringList &params = {QStringLiteral("--")})
    {
        // The program object has to exist before its windows are created, and it takes the command
        // line with it, so parameters cannot be changed after this.
        make_program(app::CommandLine(params, files.path()));
        create_windows();
    }
    // Writes the main key as a previous run would have left it.
    void store(const std::function<void(settings::MainSettings &)> &change)
    {
        settings::MainSettings s;
        main_registry(false, s);  // the first use writes the defaults
        change(s);
        // Saving and then resetting the cache makes the start that follows read the stored values,
        // as a separate run would.
        save_main_registry(s);
        platform::Registry::reset_cache();
    }
    // The cast is unchecked, so it holds only while the window's browser is a NullBrowser or
    // derives from it. A test that installs another kind must not call this.
    NullBrowser &browser() { return static_cast<NullBrowser &>(w->browser()); }
    void write_lock_file(const QString &password)
    {
        // The qualified name is needed, as a plain call would find this member again. A failed
        // ASSERT leaves this helper only: the calling test carries on with the failure recorded.
        ASSERT_EQ(settings::write_lock_file(test_support::password(password)), settings::LockWrite::Written);
    }
};

// Each row of the tables below runs in a fresh fixture: its own settings,
// folders and window.
struct SortRow {
    // The number written to the registry; the two fields after it are what the run's settings must
    // hold once the window has started.
    int stored;
    int sort_type;
    bool ascending;
};
class StoredSortRules : public MainWindowTest, public testing::WithParamInterface<SortRow> {};

TEST_P(StoredSortRules, AreApplied)
{
    const SortRow &row = GetParam();
    SCOPED_TRACE(row.stored);
    // Known values from before the start make an ignored number visible: the row storing 9 expects
    // exactly this pair, 0 and not ascending, while the row storing 0 must turn ascending on.
    run_settings.set(&settings::MainSettings::sort_type, 0);
    run_settings.set_sort_ascending(false);
    store([&](settings::MainSettings &s) { s.sort_type = row.stored; });
    create();
    EXPECT_EQ(run_settings.get(&settings::MainSettings::sort_type), row.sort_type);
    EXPECT_EQ(run_settings.sort_ascending(), row.ascending);
    // The size item is ticked for sort type 1 alone, so the rows ending in 0 or 2 check that it
    // stays clear.
    EXPECT_EQ(w->menu_action("sort_by_size")->isChecked(), row.sort_type == 1);
}
// Ascending is not simply on or off for known numbers: 0 and 2 give true, 1 gives false. The 9 is
// outside the known range and must change nothing.
INSTANTIATE_TEST_SUITE_P(MainWindow, StoredSortRules,
                         testing::Values(SortRow{0, 0, true}, SortRow{1, 1, false}, SortRow{2, 2, true},
                                         SortRow{9, 0, false}));

// Three stored colour parts and the colour the browser must end up with. The two differ in kind
// for 0,0,0, where an invalid QColor is expected.
struct ColourRow {
    int r, g, b;
    QColor applied;
};
class StoredValuesAndListColour : public MainWindowTest, public testing::WithParamInterface<ColourRow> {};

TEST_P(StoredValuesAndListColour, AreApplied)
{
    const ColourRow &row = GetParam();
    SCOPED_TRACE(testing::Message() << row.r << "," << row.g << "," << row.b);
    store([&](settings::MainSettings &s) {
        s.stv_red = row.r;
        s.stv_green = row.g;
        s.stv_blue = row.b;
        // The values from here on are the same in each row. They check that ordinary settings pass
        // from the registry to the run unchanged, whatever the colour is.
        s.cipher = 4;
        s.wipe_loop = 3;
        s.original_hash = true;
        s.retype_password_on_decrypt = false;
    });
    create();
    EXPECT_EQ(browser().colour(), row.applied);
    EXPECT_EQ(run_settings.get(&settings::MainSettings::cipher), 4);
    EXPECT_EQ(run_settings.get(&settings::MainSettings::wipe_loop), 3);
    EXPECT_TRUE(run_settings.get(&settings::MainSettings::original_hash));
    EXPECT_FALSE(run_settings.get(&settings::MainSettings::retype_password_on_decrypt));
    // A readable set of settings must neither end the run nor raise a question.
    EXPECT_FALSE(program->terminate_requested());
    EXPECT_TRUE(prompter.asked().empty());
}
// QColor() compares unequal to QColor(0, 0, 0), so the second row proves that three zeros mean no
// colour set rather than black.
INSTANTIATE_TEST_SUITE_P(MainWindow, StoredValuesAndListColour,
                         testing::Values(ColourRow{10, 20, 30, QColor(10, 20, 30)}, ColourRow{0, 0, 0, QColor()},
                                         ColourRow{255, 255, 255, QColor(Qt::white)}));

TEST_F(MainWindowTest, SettingsWrittenBackAtTheEnd)
{
    create();
    run_settings.set(&settings::MainSettings::cipher, 5);
    run_settings.set(&settings::MainSettings::wipe_loop, 2);
    // The close is what writes the settings. The cache is reset before reading, so that the values
    // 5 and 2 must come from the store and not from memory.
    close_program();
    platform::Registry::reset_cache();
    settings::MainSettings s;
    ASSERT_TRUE(main_registry(false, s).ok());
    EXPECT_EQ(s.cipher, 5);
    EXPECT_EQ(s.wipe_loop, 2);
}

TEST_F(MainWindowTest, UnreadableSettingsAreResetAndNotWrittenBack)
{
    store([](settings::MainSettings &s) { s.cipher = 3; });
    {
        platform::Registry reg;
        ASSERT_TRUE(reg.open_key(kMainKey, false));
        // Text where a number belongs makes the read of this entry fail. The other entries stay as
        // store() wrote them, so one bad value is enough to reset everything.
        reg.write_string(QStringLiteral("cipher"), QStringLiteral("three"));
        platform::Registry::reset_cache();
    }
    create();
    EXPECT_TRUE(program->terminate_requested());
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral(
                                        "One or more of the registry entries for MVN could not be read.\rThe application needs to be restarted.\r")});
    // A change made after the failed start must be lost as well. At the end cipher is 1: neither
    // the 3 stored first nor this 6.
    run_settings.set(&settings::MainSettings::cipher, 6);
    close_program();
    platform::Registry::reset_cache();
    settings::MainSettings s;
    ASSERT_TRUE(main_registry(false, s).ok());
    EXPECT_EQ(s.cipher, 1);  // the defaults, not what the window held
}

// One start with the lock on. An empty reply means nothing is scripted, which the prompter treats
// as a cancelled question, and a null box means that no message may appear.
struct LockRow {
    const char *what;
    bool lock_file;
    std::optional<QString> reply;
    bool ends;
    const char *box;
};
class ApplicationLockAtStart : public MainWindowTest, public testing::WithParamInterface<LockRow> {};

TEST_P(ApplicationLockAtStart, AsksForThePassword)
{
    const LockRow &row = GetParam();
    SCOPED_TRACE(row.what);
    // The flag in the settings and the lock file are separate, which is why a row can have the
    // lock on and no file to check a password against.
    store([](settings::MainSettings &s) { s.app_lock = true; });
    if (row.lock_file)
        write_lock_file(QStringLiteral("lockpw"));
    else
        delete_lock_file();
    if (row.reply)
        prompter.push_reply(*row.reply);
    create();
    EXPECT_EQ(program->terminate_requested(), row.ends);
    // The whole list is compared, so an extra box fails the test just as a missing one does.
    EXPECT_EQ(prompter.box_texts(), row.box ? QStringList{QString::fromLatin1(row.box)} : QStringList{});
}
// Cancelling gives the same box and the same end as a wrong password. Without the lock file no
// password could be right, so that row scripts none and expects the other text.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ApplicationLockAtStart,
    testing::Values(
        LockRow{"right password", true, QStringLiteral("lockpw"), false, nullptr},
        LockRow{"wrong password", true, QStringLiteral("other"), true,
                "\rThe application lock password you entered is Not correct.\r\rThe application will now exit.\r"},
        LockRow{"cancelled", true, std::nullopt, true,
                "\rThe application lock password you entered is Not correct.\r\rThe application will now exit.\r"},
        LockRow{"no lock file", false, std::nullopt, true,
                "\rAlthough the application settings indicate that the application is locked,\rThe corresponding "
                "password file could not be found.\r\rMorvane application will now exit.\r"}));

TEST_F(MainWindowTest, DelSwitchRemovesTheKeyAndDoesNotWriteItBack)
{
    store([](settings::MainSettings &s) { s.cipher = 2; });
    create({QStringLiteral("/del")});
    EXPECT_TRUE(program->terminate_requested());
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("Going to reset the registry of Morvane.")});
    // The close is the step that could write the settings back and so create the key again. The
    // key is therefore looked for after it, not straight after the start.
    close_program();
    platform::Registry::reset_cache();
    EXPECT_FALSE(platform::Registry().key_exists(kMainKey));
}

// /clr with the lock on: a wrong password resets nothing, the right one
// switches the lock off.
struct ClrRow {
    // The password typed, and whether app_lock must still be set in the registry when the run is
    // over.
    const char *reply;
    bool lock_after;
};
class ClrSwitchBehindTheLock : public MainWindowTest, public testing::WithParamInterface<ClrRow> {};

TEST_P(ClrSwitchBehindTheLock, SwitchesTheLockOffOnlyForTheRightPassword)
{
    const ClrRow &row = GetParam();
    SCOPED_TRACE(row.reply);
    store([](settings::MainSettings &s) { s.app_lock = true; });
    write_lock_file(QStringLiteral("lockpw"));
    prompter.push_reply(QString::fromLatin1(row.reply));
    create({QStringLiteral("/clr")});
    // The run ends for the right and the wrong password alike, so this does not tell the two
    // apart; the stored app_lock below does.
    EXPECT_TRUE(program->terminate_requested());
    close_program();
    platform::Registry::reset_cache();
    platform::Registry reg;
    ASSERT_TRUE(reg.open_key(kMainKey, false));
    EXPECT_EQ(reg.read_bool(QStringLiteral("app_lock")), row.lock_after);
}
INSTANTIATE_TEST_SUITE_P(MainWindow, ClrSwitchBehindTheLock,
                         testing::Values(ClrRow{"nope", true}, ClrRow{"lockpw", false}));

// /del and /clr when the lock is on: the password decides, and /clr never
// locks the owner out.
enum class LockFile { none, good, damaged };
// One reset switch met with the lock on. goes_on says whether the switch is carried out, not
// whether the program keeps running, since the run ends in each row. boxes lists the messages in
// the order they appear.
struct BehindTheLockRow {
    const char *what;
    const char *parameter;
    LockFile lock_file;
    std::optional<QString> reply;
    bool goes_on;
    QStringList boxes;
};

// Builds the table in a function because several rows share long texts and two of them fill in a
// word. A row without a reply either stands for Escape or has no usable lock file to check a
// password against.
std::vector<BehindTheLockRow> behind_the_lock_rows()
{
    const QString wrong =
        "\rThe application lock password you entered is Not correct.\r\rThe application will now exit.\r";
    const QString missing =
        "\rAlthough the application settings indicate that the application is locked,\rThe corresponding "
        "password file could not be found.\r\rMorvane application will now exit.\r";
    // Without a readable lock file /clr switches the lock off after saying why.
    const auto switched_off = [](const char *why) {
        // The word replaces %1: "found" for a missing file and "read" for a damaged one. The rest
        // of the sentence is the same in both.
        return QStringLiteral("\rAlthough the application settings indicate that the application is locked,\rThe "
                              "corresponding password file could not be %1.\r\rThe application lock will now be "
                              "switched off.\r")
            .arg(QLatin1String(why));
    };
    // The two switches part ways when the lock file is missing: /del is refused, so goes_on is
    // false, while /clr goes on and takes the lock off.
    return {
        {"/del, right password", "/del", LockFile::good, QStringLiteral("lockpw"), true,
         {"Going to reset the registry of Morvane."}},
        {"/del, wrong password", "/del", LockFile::good, QStringLiteral("nope"), false, {wrong}},
        {"/del, Escape", "/del", LockFile::good, std::nullopt, false, {wrong}},
        {"/del, no lock file", "/del", LockFile::none, std::nullopt, false, {missing}},
        {"/clr, right password", "/clr", LockFile::good, QStringLiteral("lockpw"), true, {}},
        {"/clr, wrong password", "/clr", LockFile::good, QStringLiteral("nope"), false, {wrong}},
        {"/clr, no lock file", "/clr", LockFile::none, std::nullopt, true, {switched_off("found")}},
        {"/clr, damaged lock file", "/clr", LockFile::damaged, std::nullopt, true, {switched_off("read")}},
    };
}

// Adds the one piece of cleanup that the base fixture cannot know about, as the shell integration
// belongs to the test body.
class ResetSwitchesBehindTheLock : public MainWindowTest, public testing::WithParamInterface<BehindTheLockRow> {
protected:
    void TearDown() override
    {
        // The integration is a local of the test body and is already destroyed when this runs. The
        // pointer has to be taken out before the base teardown, so that nothing there can reach
        // the dead object.
        run_settings.set_shell_integration(nullptr);
        MainWindowTest::TearDown();
    }
};

TEST_P(ResetSwitchesBehindTheLock, PasswordDecides)
{
    const BehindTheLockRow &row = GetParam();
    SCOPED_TRACE(row.what);
    settings::DesktopShellIntegration shell(prompter, program_paths());
    run_settings.set_shell_integration(&shell);
    QFile::copy(QStringLiteral(MORVANE_BIN_DIR) + "/mvn_res.dll", program_dir.file("mvn_res.dll"));
    store([](settings::MainSettings &s) { s.app_lock = true; });
    // Sets up the file association first, so that /del has a .mvn class and a desktop entry to
    // remove and /clr has something it must leave alone. The assertion on the entry keeps the
    // later checks from passing on an empty setup.
    ASSERT_TRUE(associate_extensions(prompter, program_paths(), 1, 2, 4));
    const QString entry = env.data_home() + "applications/morvane.desktop";
    ASSERT_TRUE(QFile::exists(entry));
    // LockFile::none has no branch: nothing is written, and the fresh fixture has no lock file.
    if (row.lock_file == LockFile::good)
        write_lock_file(QStringLiteral("lockpw"));
    if (row.lock_file == LockFile::damaged) {
        QFile damaged(lock_file_name());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(3400, 'x'));  // no signature where it belongs
    }
    if (row.reply)
        prompter.push_reply(*row.reply);
    create({QString::fromLatin1(row.parameter)});
    EXPECT_TRUE(program->terminate_requested());
    EXPECT_EQ(prompter.box_texts(), row.boxes);
    close_program();
    platform::Registry::reset_cache();
    const bool del = QString::fromLatin1(row.parameter) == "/del";
    platform::Registry reg;
    if (del) {
        // With the right password goes_on is true, so the main key, the .mvn class and the desktop
        // entry must all be gone. A refused /del must leave all three, which is why each check is
        // the negation of goes_on.
        EXPECT_EQ(reg.key_exists(kMainKey), !row.goes_on);
        EXPECT_EQ(platform::Registry(platform::RegistryRoot::ClassesRoot).key_exists(".mvn"), !row.goes_on);
        EXPECT_EQ(QFile::exists(entry), !row.goes_on);
    } else {
        // After /clr the key must still be there in each row. The lock flag follows the password
        // or the state of the lock file, and the association is never touched.
        ASSERT_TRUE(reg.open_key(kMainKey, false));
        EXPECT_EQ(reg.read_bool(QStringLiteral("app_lock")), !row.goes_on);
        EXPECT_TRUE(QFile::exists(entry));
    }
    // Refused /del rows and the /clr rows still have the association at this point, so it is
    // removed here for all rows, together with any lock file.
    disassociate_extensions(prompter, false);
    delete_lock_file();
}
INSTANTIATE_TEST_SUITE_P(MainWindow, ResetSwitchesBehindTheLock, testing::ValuesIn(behind_the_lock_rows()));

// A parameter whose treatment raises shows the error box naming it, and the
// run ends (the start gives a non-zero exit code).
TEST_F(MainWindowTest, ParameterThatRaisesEndsTheRun)
{
    // Derives from NullBrowser to keep the rest of the browser harmless; only going to a path
    // raises.
    class ThrowingBrowser : public NullBrowser {
    public:
        bool goto_path(const QString &) override { throw std::runtime_error("unreadable folder"); }
    };
    const QString file = files.write(QStringLiteral("notes.txt"), "x");
    create({file});
    // The exchange must fall between creating the windows and treating the command line, so that
    // the file parameter meets the goto_path that raises.
    w->set_browser(std::make_unique<ThrowingBrowser>());
    EXPECT_FALSE(program->treat_command_line());
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("Error reading the input parameter: [") + file +
                                                QStringLiteral("]\r\rThe Morvane application will now exit.")});
    EXPECT_EQ(prompter.asked().at(0).box, platform::BoxKind::Error);
    EXPECT_TRUE(program->terminate_requested());
    // The run was already told to end, so the start must give back 1, the non-zero exit code,
    // instead of waiting for the user.
    EXPECT_EQ(app::run_main_window(*program, false), 1);
}

TEST_F(MainWindowTest, StatusMemoEmptiesWhenFull)
{
    create();
    w->set_memo_capacity(20);
    w->into_m3(QStringLiteral("0123456789"));
    EXPECT_EQ(w->m3_text(), QStringLiteral("0123456789"));
    w->into_m3(QStringLiteral("abcdefghij"));  // 10 + break + 10 > 20
    // The line that would not fit is not kept either: the memo is empty afterwards, not left with
    // the second line. The next line is then taken as usual.
    EXPECT_TRUE(w->m3_text().isEmpty());
    w->into_m3(QStringLiteral("next#"));
    EXPECT_EQ(w->m3_text(), QStringLiteral("next#"));
}

// Status lines of a batch reach the memo together: the first at once, the
// rest with the next beat, not one layout per line.
TEST_F(MainWindowTest, StatusLinesOfABatchAreAppendedTogether)
{
    create();
    QTextDocument *doc = control<QPlainTextEdit>(w, "m3")->document();
    // Counts the document's changes, which stand for layouts. Lines appended one by one would make
    // about 200 of them.
    int changes = 0;
    QObject::connect(doc, &QTextDocument::contentsChanged, [&] { ++changes; });
    QStringList lines;
    for (int i = 0; i < 200; ++i) {
        lines << QStringLiteral("line %1#").arg(i);
        w->into_m3(lines.last());
    }
    // Reads the control itself, because m3_text() would take the waiting lines in and hide the
    // fact that only the first has arrived.
    EXPECT_EQ(control<QPlainTextEdit>(w, "m3")->toPlainText(), lines.first());
    QTRY_COMPARE_WITH_TIMEOUT(control<QPlainTextEdit>(w, "m3")->toPlainText(), lines.join(QLatin1Char('\n')), 5000);
    // One change for the first line and one for the other 199 together.
    EXPECT_LE(changes, 2);
    // Reading the memo takes waiting lines in; clearing drops them.
    w->into_m3(QStringLiteral("next#"));
    w->into_m3(QStringLiteral("last#"));
    EXPECT_TRUE(w->m3_text().endsWith(QStringLiteral("next#\nlast#")));
    // This line is still waiting when the memo is cleared, so the empty text that follows shows
    // that the queue was dropped as well.
    w->into_m3(QStringLiteral("dropped#"));
    w->clear_m3();
    EXPECT_TRUE(w->m3_text().isEmpty());
}

TEST_F(MainWindowTest, ResultLinesBecomeLogRows)
{
    create();
    // The first character sorts the line and is cut off: O gives OK, E gives ERROR and W gives
    // WARNING, so "Eb Error." becomes a row starting "b Error.". The line starting with S and the
    // empty line make no row.
    for (const char *line : {"O<a> Encrypted to: <a.mvn>", "Eb Error. Could not open file. Code (-1)",
                             "Wc Warning. Could finalize. Code (1)", "SCompressed", ""})
        platform::send_copydata(program->handle(), 0, QByteArray(line));
    EXPECT_EQ(log_rows(), (QStringList{QStringLiteral("<a> Encrypted to: <a.mvn>|OK"),
                                       QStringLiteral("b Error. Could not open file. Code (-1)|ERROR"),
                                       QStringLiteral("c Warning. Could finalize. Code (1)|WARNING")}));
}

// The archive jobs' messages, sent through the main window's compressor
// frame, reach the program: the "Working..." window shows while a file is
// packed and goes when it is done.
TEST_F(MainWindowTest, CompressorFrameMessagesReachTheProgram)
{
    create();
    auto *working = new Tcompressing_wait_frm;
    // The program finds the window through this set of windows, so it has to be entered before the
    // first file is packed.
    windows.compressing = working;
    QStringList shown;
    // Notes the label's text at each show. Packing shows and hides the window within one call, so
    // looking at it afterwards would miss it. Returning false lets the event go on to the window.
    struct ShowSpy : QObject {
        explicit ShowSpy(Tcompressing_wait_frm *w, QStringList &shown) : w_(w), shown_(shown) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                shown_ << control<QLabel>(w_, "st_lbl")->text();
            return false;
        }
        Tcompressing_wait_frm *w_;
        QStringList &shown_;
    } spy(working, shown);
    working->installEventFilter(&spy);

    auto *frame = w->findChild<Tcompressor_frame *>();
    ASSERT_NE(frame, nullptr);
    const QString packed = files.file("packed");
    // The first call succeeds with 1 and leaves the window hidden again. The second is given a
    // file that was never packed, returns -4 and leaves the window up with the error text.
    EXPECT_EQ(frame->compress_file(files.write("src", "some bytes"), packed), 1);
    EXPECT_EQ(shown, QStringList{"Compressing."});
    EXPECT_FALSE(working->isVisible());
    EXPECT_EQ(frame->decompress_file(files.write("plain", "not packed"), files.file("never")), -4);
    EXPECT_EQ(shown, (QStringList{"Compressing.", "De-compressing"}));
    EXPECT_TRUE(working->isVisible());
    EXPECT_EQ(control<QLabel>(working, "st_lbl")->text(), "Error Decompressing.");
    delete working;
}

TEST_F(MainWindowTest, MemoDoubleClickMakesRows)
{
    create();
    w->into_m3(QStringLiteral("first#"));
    w->into_m3(QStringLiteral("second"));
    w->into_m3(QStringLiteral("third#"));
    double_click_memo();
    // A row ends at the # and not at the line break: "second" has none, so it runs on into
    // "third#" and the two make one row. Nothing stands after the bar because memo lines carry no
    // result.
    EXPECT_EQ(log_rows(), (QStringList{QStringLiteral("first|"), QStringLiteral("secondthird|")}));
    EXPECT_EQ(control<QLabel>(windows.log, "Label1")->text(), QStringLiteral("List of operations performed"));
    EXPECT_TRUE(prompter.asked().empty());

    // A huge memo asks first; No leaves the log as it was.
    control<QPlainTextEdit>(w, "m3")->setPlainText(QString(20001, QLatin1Char('x')));
    // The answer is queued before the double click, as the question comes up inside it.
    prompter.push_answer(Answer::No);
    double_click_memo();
    EXPECT_EQ(prompter.box_texts().size(), 1);
    // Still the two rows from before, so the refused walk neither cleared the log nor added to it.
    EXPECT_EQ(log_rows().size(), 2);
}

// The walk runs between turns of the message loop: a stop that comes
// meanwhile ends it, and the log shows the rows walked so far.
TEST_F(MainWindowTest, MemoWalkStopsWhenAskedAndShowsWhatItHas)
{
    create();
    QString memo;
    for (int i = 0; i < 2000; ++i)
        memo += QStringLiteral("e%1#").arg(i, 4, 10, QLatin1Char('0'));
    control<QPlainTextEdit>(w, "m3")->setPlainText(memo);
    program->m3DblClick();
    // The double click returns with the walk still under way. Without this check a walk that had
    // already finished would make the stop below meaningless.
    ASSERT_TRUE(program->commands().status().making_log());
    platform::send_message(program->handle(), platform::WM_STOP_ALL);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !program->commands().status().making_log(); }, 10000));
    EXPECT_TRUE(windows.log->isVisible());
    EXPECT_TRUE(windows.log->isModal());
    const QStringList rows = log_rows();
    // Both bounds are needed: some rows must be there and fewer than all 2000, or the stop either
    // lost the rows or came to nothing.
    EXPECT_GT(rows.size(), 0);
    EXPECT_LT(rows.size(), 2000);
    EXPECT_EQ(rows.first(), QStringLiteral("e0000|"));
    windows.log->close();
    // The log is modal while it shows the walked rows, and closing it must undo that, so that a
    // later show does not block the other windows.
    EXPECT_FALSE(windows.log->isModal());
}

TEST_F(MainWindowTest, StopMessages)
{
    create();
    program->selected_files().put(QStringLiteral("/x"));
    program->selected_files().set_work_in_progress(true);
    platform::send_message(program->handle(), platform::WM_STOP_ALL);
    EXPECT_TRUE(program->state().stop_requested());
    EXPECT_FALSE(program->selected_files().work_in_progress());
    EXPECT_EQ(windows.selected->countLb1(), 0);
    // The flag is cleared between the messages so that each one has to set it by itself.
    program->state().set_stop_requested(false);
    platform::send_message(program->handle(), platform::WM_STOP_REQUESTED);
    EXPECT_TRUE(program->state().stop_requested());
    program->state().set_stop_requested(false);
    platform::send_message(program->handle(), platform::WM_ENCRYPTION_FAILED);
    EXPECT_TRUE(program->state().stop_requested());
    // Only the failure message brings up a box. The list holds this one text, so the two stop
    // messages must have been silent.
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("An error occured while encypting.\rEcryption will now stop.")});
}

// Closing while a worker runs: No keeps everything; Yes waits for the worker
// before the temporary folder is swept.
TEST_F(MainWindowTest, ClosingWaitsForWorkers)
{
    create();
    w->show();
    // Two files in the same folder: the name starting with ~@~ is swept at the close, the ordinary
    // one must survive.
    const QString temp_file = program->configuration().temp_dir() + QStringLiteral("~@~work.tmp");
    const QString other = program->configuration().temp_dir() + QStringLiteral("keep.txt");
    for (const QString &p : {temp_file, other}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain");
    }
    // Counts a worker without starting a thread, which leaves the test in charge of when it ends.
    // The WM_ENCRYPTION_DONE posted later brings the count back to zero.
    program->workers().note_worker_started();

    prompter.push_answer(Answer::No);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(QFile::exists(temp_file));

    // The worker ends a few turns of the event loop after the Yes; until
    // then its temporary file must still be there.
    bool present_while_running = false;
    int turns = 0;
    QTimer worker;
    QObject::connect(&worker, &QTimer::timeout, [&] {
        // A timer of 0 ms fires once per turn of the loop. The first two turns return here; on the
        // third the file is checked and the worker's end is posted, so the check falls before the
        // end can be handled.
        if (++turns < 3)
            return;
        worker.stop();
        present_while_running = QFile::exists(temp_file);
        platform::post_message(program->handle(), platform::WM_ENCRYPTION_DONE);
    });
    worker.start(0);
    prompter.push_answer(Answer::Yes);
    w->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->has_closed(); }, 30000));
    EXPECT_TRUE(present_while_running);
    EXPECT_EQ(program->workers().live_workers(), 0);
    EXPECT_FALSE(QFile::exists(temp_file));
    EXPECT_TRUE(QFile::exists(other));
    // One question for each of the two closes, so waiting for the worker did not ask again.
    EXPECT_EQ(prompter.box_texts().size(), 2);
}

// A close that finds a live worker returns to the event loop: the window is
// hidden, a second close asks nothing, and the close finishes once the
// worker's end has arrived.
TEST_F(MainWindowTest, CloseFinishesAfterTheLastWorkerHasEnded)
{
    create();
    w->show();
    const QString temp_file = program->configuration().temp_dir() + QStringLiteral("~@~work.tmp");
    {
        QFile f(temp_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    program->workers().note_worker_started();
    prompter.push_answer(Answer::Yes);
    // Qt's close() gives false because the close is put off, even though the user said Yes and the
    // window is already hidden. has_closed() is what tells that it is complete.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->has_closed());
    EXPECT_FALSE(w->close());
    // Turning the loop without the worker's end must not finish the close: the temporary file may
    // still be in use.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->has_closed());
    EXPECT_TRUE(QFile::exists(temp_file));
    platform::post_message(program->handle(), platform::WM_ENCRYPTION_DONE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->has_closed(); }, 30000));
    EXPECT_FALSE(QFile::exists(temp_file));
    // No answer was scripted for the second close, and the single box shows that none was asked
    // for.
    EXPECT_EQ(prompter.box_texts().size(), 1);
}

// Closing the program with the log window up hides both, and the main
// window does not come back in between.
TEST_F(MainWindowTest, ClosingWithTheLogUpKeepsTheMainWindowHidden)
{
    create();
    w->show();
    windows.log->show();
    int shown_while_closing = 0;
    struct ShowCounter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &shown_while_closing;
    // The counter is installed after both windows are up, so the show() calls above are not
    // counted and any show it sees belongs to the close.
    w->installEventFilter(&counter);

    EXPECT_TRUE(w->close());
    w->removeEventFilter(&counter);
    EXPECT_EQ(shown_while_closing, 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(windows.log->isVisible());
}

// The start's message loop: a window closed while the command line runs (here
// while its password question is up) ends the start without entering the
// loop; a window still open enters it.
struct StartLoopCase {
    const char *name;
    bool close_during_command_line;
    // GoogleTest finds this by argument lookup and prints the case's name in place of the raw
    // bytes of the struct.
    friend void PrintTo(const StartLoopCase &c, std::ostream *os) { *os << c.name; }
};

// Needs a prompter of its own, because the window has to be closed at the very moment the password
// question is up.
class StartLoopTest : public MainWindowTest, public ::testing::WithParamInterface<StartLoopCase> {
protected:
    // The user closes the window while the command asks for the password.
    class ClosingPrompter : public platform::ScriptedPrompter {
    public:
        std::function<void()> on_ask;
        QVariant ask(const QString &kind, const QVariantMap &args, const std::function<QVariant()> &show) override
        {
            // The hook runs before the scripted reply is given, so whatever it does happens while
            // the command still waits for its answer. With no hook set it behaves as the plain
            // scripted prompter.
            if (on_ask)
                on_ask();
            return ScriptedPrompter::ask(kind, args, show);
        }
    } closing;  // the program's, outliving it
};

TEST_P(StartLoopTest, EntersTheMessageLoopOnlyWhileTheWindowIsOpen)
{
    const StartLoopCase &c = GetParam();
    const QString a = files.write(QStringLiteral("a.txt"), "a");
    const QString b = files.write(QStringLiteral("b.txt"), "b");
    // Must be set before create(), which makes the program with this prompter.
    program_prompter = &closing;
    create({QStringLiteral("e"), a, b});
    program->configuration().set_all_at_once(true, true);
    closing.push_reply(QStringLiteral("pw"));
    // The -1 is a value loopLevel() does not give here, so the later check for 0 also fails if the
    // question never came.
    int loop_level_at_close = -1;
    if (c.close_during_command_line)
        closing.on_ask = [&] {
            loop_level_at_close = QThread::currentThread()->loopLevel();
            w->close();
        };
    // Inside the message loop this ends it (through a close while the window
    // is open); outside any loop it does nothing.
    bool loop_entered = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        // Level 0 means that no exec() is running in this thread. The timer can also fire while
        // the command line pumps events, and such a turn must not count as entering the loop.
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        loop_entered = true;
        guard.stop();
        // A loop entered after the window has closed would have nothing left to end it. Leaving
        // with 1 stops the test from hanging and makes the check for result 0 fail.
        if (w->has_closed())
            QCoreApplication::exit(1);
        else {
            closing.push_answer(Answer::Yes);  // exit while workers run
            w->close();
        }
    });
    guard.start(0);

    const int result = app::run_main_window(*program, false);
    guard.stop();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(loop_entered, !c.close_during_command_line);
    if (c.close_during_command_line) {
        EXPECT_EQ(loop_level_at_close, 0);
    }
    EXPECT_TRUE(w->has_closed());
    EXPECT_TRUE(w->isHidden());
    // The workers here are real threads and may outlast the window. Their ends arrive as events,
    // so the loop is pumped until the count is zero before the fixture goes.
    while (program->workers().live_workers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The hook holds references to locals of this body, while the prompter is a member and lives
    // on into the teardown.
    closing.on_ask = nullptr;
}

// The last argument names each case after its row. GoogleTest accepts only letters, digits and
// underscores there, so a new row's name must keep to them.
INSTANTIATE_TEST_SUITE_P(Start, StartLoopTest,
                         ::testing::Values(StartLoopCase{"ClosedDuringTheCommandLine", true},
                                           StartLoopCase{"OpenAfterTheCommandLine", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Adds a way to fill the selection, which the encrypt command works on, with real files.
class EncryptCommandTest : public MainWindowTest {
protected:
    // Each file holds "contents of " and its own name, so a test can tell after decrypting that
    // the right data came back under the right name. The paths come back in the order of the
    // names.
    QStringList select(const QStringList &names)
    {
        QStringList paths;
        for (const QString &n : names) {
            paths << files.write(n, ("contents of " + n).toUtf8());
            program->selected_files().put(paths.last());
        }
        return paths;
    }
};

TEST_F(EncryptCommandTest, EncryptsTheSelectionAndForgetsThePassword)
{
    create();
    const QStringList paths = select({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    prompter.push_reply(QStringLiteral("s3cret"));
    program->commands().tbn_encrypt_selectedClick();
    // The command returns before the workers have reported their ends, so the files, the log and
    // the selection are looked at only after this.
    ASSERT_TRUE(workers_ended(30000));
    // Two files and a single question: the password is asked once for the whole selection.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].kind, QStringLiteral("password"));
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("Files Selected: [2]"));
    for (const QString &p : paths) {
        const QByteArray plain =
            decrypt_file_to_memory(p + QStringLiteral(".mvn"), test_support::password(QStringLiteral("s3cret")), {}).plain;
        EXPECT_EQ(plain, "contents of " + QFileInfo(p).fileName().toUtf8());
        EXPECT_FALSE(QFile::exists(p));  // the source is wiped by default
    }
    ASSERT_EQ(log_rows().size(), 2);
    EXPECT_TRUE(log_rows()[0].endsWith(QStringLiteral("|OK")));
    EXPECT_EQ(windows.selected->countLb1(), 0);
    EXPECT_FALSE(program->selected_files().work_in_progress());
    EXPECT_EQ(program->workers().live_workers(), 0);
    EXPECT_TRUE(w->m3_text().contains(QStringLiteral("Finished Encryption of file.#")));
}

TEST_F(EncryptCommandTest, PasswordRefusals)
{
    create();
    const QStringList paths = select({QStringLiteral("a.txt")});
    program->commands().tbn_encrypt_selectedClick();  // no reply: cancelled
    EXPECT_EQ(windows.selected->countLb1(), 1);
    EXPECT_TRUE(prompter.box_texts().isEmpty());
    // An empty reply differs from no reply: the first call counts as cancelled and is silent,
    // while this one is an answer with a blank password and brings up the box.
    prompter.push_reply(QString());
    program->commands().tbn_encrypt_selectedClick();
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("You may not use blank password.\rEncryption operation aborted.")});
    EXPECT_FALSE(QFile::exists(paths[0] + QStringLiteral(".mvn")));
}

TEST_F(EncryptCommandTest, ThreadThatCannotStartStopsTheRun)
{
    create();
    const QStringList paths = select({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    prompter.push_reply(QStringLiteral("pw"));
    // Only the first thread is made to fail, yet neither file may be encrypted: the failure must
    // stop the run before it reaches b.txt. The call with 0 afterwards leaves later threads
    // unaffected.
    program->workers().fail_next_threads(1);
    program->commands().tbn_encrypt_selectedClick();
    program->workers().fail_next_threads(0);
    // The three boxes are compared in order, from the thread that was not created to the end of
    // the whole run.
    EXPECT_EQ(prompter.box_texts(),
              (QStringList{QStringLiteral("Could not create the Encryption thread."),
                           QStringLiteral("THREAD WAS NOT INITIALIZED.\rEncrpyption of remaining files is going to stop\rThreads that have already started are not affected by this."),
                           QStringLiteral("An error occured during encryption.")}));
    for (const QString &p : paths) {
        EXPECT_TRUE(QFile::exists(p));
        EXPECT_FALSE(QFile::exists(p + QStringLiteral(".mvn")));
    }
    // The selection is emptied after a failed run too, unlike a cancelled password, which keeps
    // it.
    EXPECT_EQ(windows.selected->countLb1(), 0);
}

TEST_F(EncryptCommandTest, AllAtOnceRunsWithoutWaitWindows)
{
    create();
    program->configuration().set_all_at_once(true, true);
    const QStringList paths = select({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().tbn_encrypt_selectedClick();
    // A worker leaves the count when its end is handled as an event, so the wait has to pump the
    // loop. WaitForMoreEvents sleeps until something arrives instead of spinning.
    while (program->workers().live_workers() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (const QString &p : paths)
        EXPECT_TRUE(QFile::exists(p + QStringLiteral(".mvn"))) << p.toStdString();
    EXPECT_EQ(log_rows().size(), 3);
}

// The options window is the live store: the 200-file rule unchecks its box.
TEST_F(EncryptCommandTest, TooManyFilesAtOnceUnchecksTheOption)
{
    create();
    Toptions_frm options(run_settings, prompter, program.get());
    // Points at a local object, so it is set back to null further down, before the options window
    // is destroyed.
    windows.options = &options;
    // The option as a command sets it: the options object, shown by the window.
    program->commands().command_context().window.set_all_at_once(true, true);
    EXPECT_TRUE(control<QCheckBox>(&options, "cb_start_all_encryption_threads_at_once")->isChecked());
    EXPECT_TRUE(run_settings.get(&settings::Options::all_threads_enc));
    // A missing first file keeps the run from encrypting anything.
    program->selected_files().put(files.file(QStringLiteral("missing.txt")));
    // With the missing file in front, this makes 201 selected files, one over the limit of 200.
    // These files are never written, as the run stops at the first one.
    for (int i = 0; i < 200; ++i)
        program->selected_files().put(files.file(QStringLiteral("f%1").arg(i)));
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().tbn_encrypt_selectedClick();
    windows.options = nullptr;
    // The command itself must have unticked the box; nothing in the test touches it after it was
    // switched on.
    EXPECT_FALSE(control<QCheckBox>(&options, "cb_start_all_encryption_threads_at_once")->isChecked());
    // First the notice about the limit, then the missing file. Going over the limit changes how
    // the run would start its threads but does not end it.
    ASSERT_EQ(prompter.box_texts().size(), 2);
    EXPECT_TRUE(prompter.box_texts()[0].startsWith(QStringLiteral("The number of selected files exceeds 200.")));
    EXPECT_TRUE(prompter.box_texts()[1].startsWith(QStringLiteral("The file: \r")));
    EXPECT_EQ(windows.selected->countLb1(), 0);
}

// A viewer's copy wiped through the program as its host writes the wipe's
// lines to the main window's memo; once the main window is gone the copy is
// still wiped and its lines are dropped.
TEST_F(MainWindowTest, AViewersWipeWritesToTheMainWindowsMemoWhileThereIsOne)
{
    create();
    // Taken as the host a viewer sees, so the memo is reached by the same way a viewer would use.
    const viewers::ViewerHost &host = *program;
    test_support::ScratchDir dir;
    const QString first = dir.write("first.txt", "secret");
    {
        // The inner scope ends the copy's life while the main window is still there, so the wipe
        // is over and its lines are in the memo before the checks.
        viewers::OwnedCopy copy(run_settings, prompter);
        copy.set_memo(host.status_memo());
        copy.take(first, true);
    }
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(w->m3_text().contains(QStringLiteral("Wipe pass:1 of")));

    const QString second = dir.write("second.txt", "secret");
    viewers::OwnedCopy copy(run_settings, prompter);
    copy.set_memo(host.status_memo());
    copy.take(second, true);
    // The memo was handed over while the window existed, and the wipe comes after the window has
    // gone. release() must therefore cope with a target that no longer exists and still remove the
    // file.
    close_program();
    copy.release();
    EXPECT_FALSE(QFile::exists(second));
}

// The run's windows are handed the program's main window: the threads list
// stays hidden while it is minimised, and closing the log restores it.
TEST_F(MainWindowTest, TheRunsWindowsFollowTheMainWindow)
{
    create();
    w->show();
    w->showMinimized();
    ASSERT_TRUE(w->windowState() & Qt::WindowMinimized);
    // A worker's entry would normally bring the threads list up. The minimised main window is what
    // must hold it back here.
    ASSERT_TRUE(platform::send_copydata(windows.threads->handle(), 0, "1[E]/home/u/a.txt"));
    EXPECT_FALSE(windows.threads->isVisible());

    windows.log->show();
    windows.log->close();
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(w->isVisible());
}

// A worker's wait window shows the program's own stopwatch, not the
// standard busy cursor.
TEST_F(MainWindowTest, AWorkersWaitWindowShowsTheProgramsStopwatch)
{
    create();
    w->show();
    // If the two shapes were the same, the comparison at the end could not tell the program's
    // cursor from the busy one.
    ASSERT_NE(w->cursor(6).shape(), Qt::BusyCursor);
    // Files are then handled one at a time, the mode in which a wait window appears.
    run_settings.set(&settings::Options::all_threads_enc, false);
    // The shape of each wait window as it shows.
    class WaitShown : public QObject {
    public:
        QList<Qt::CursorShape> shapes;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                if (auto *wait = qobject_cast<Twait_frm *>(watched))
                    shapes << wait->cursor().shape();
            return false;
        }
    } shown;
    // Installed on the application, the filter sees the events of each object in it, which is
    // needed because the wait window is created inside the call and cannot be reached beforehand.
    qApp->installEventFilter(&shown);
    const QString path = files.write("plain.txt", "plain");
    program->workers().encrypt_one_using_thread(path, path + QStringLiteral(".mvn"), test_support::password("pw"),
                                                true, false, run_settings.get(&settings::MainSettings::cipher), false);
    qApp->removeEventFilter(&shown);
    // Comparing whole lists also checks the number: exactly one wait window showed, and it had
    // this shape.
    EXPECT_EQ(shown.shapes, QList<Qt::CursorShape>{w->cursor(6).shape()});
    EXPECT_TRUE(workers_ended(20000));
}

}  // namespace
