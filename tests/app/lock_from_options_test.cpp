// The application lock switched on through the real options window, and the
// starts of the real program that follow.

#include "app/command_line.h"
#include "app/program.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "program_fixture.h"
#include "links/selected_files.h"
#include "dialogs/list_of_selected_form.h"
#include "dialogs/log_form.h"
#include "dialogs/message_form.h"
#include "options/option_form.h"
#include "settings/program_settings.h"
#include "support/run_settings.h"
#include "support/controls.h"
#include "settings/super_password_functions.h"
#include "dialogs/which_threads_form.h"
#include "utilities/globals.h"
#include "support/passwords.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <utility>
#include <vector>

namespace {

// Sets the application lock by driving the options window inside the test process, then starts the
// real program several times to see what it asks. Both sides meet in the settings folder under the
// test's root: Environment points this process there for one block and then restores its
// variables. The order of starts matters, as each relies on the settings the earlier steps left:
// first none locked, then the right password, a wrong one, the lock switched off, and a last start
// without questions.
class LockFromOptionsTest : public program_test::ProgramFixture {
protected:
    // Points this process at the folders the program's starts use.
    struct Environment {
        std::vector<std::pair<const char *, QByteArray>> saved;
        explicit Environment(const LockFromOptionsTest &t)
        {
            // Has to be in place before the settings are first read in the block; the folder names
            // are built on paths that already end in a slash.
            const std::pair<const char *, QString> values[] = {
                {"MORVANE_CONFIG_DIR", t.root.path() + "cfg"},
                {"TMPDIR", t.root.path() + "tmp"},
                {"HOME", t.home()},
                {"XDG_DATA_HOME", t.home() + ".local/share"},
                {"XDG_CONFIG_HOME", t.home() + ".config"},
            };
            for (const auto &[name, value] : values) {
                // qgetenv gives a null array for an unset variable and an empty one for a variable
                // set to nothing, so the two can be told apart on restoring.
                saved.emplace_back(name, qgetenv(name));
                qputenv(name, value.toUtf8());
            }
        }
        ~Environment()
        {
            // A null value means the variable was not set before, so it is removed instead of
            // being set to an empty text.
            for (const auto &[name, value] : saved)
                value.isNull() ? qunsetenv(name) : qputenv(name, value);
        }
    };
};

TEST_F(LockFromOptionsTest, ALockSetInTheOptionsWindowAsksForItsPasswordAtTheNextStart)
{
    // A first start makes the settings.
    int code = -1;
    QStringList t = run({}, {QStringLiteral("close-when-idle")}, &code, "first");
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(with_prefix(t, "dialog ").isEmpty()) << t.join('\n').toStdString();

    // The options window of a run in this process: tick the lock, type the
    // password twice, set it, close the window and end the run.
    {
        // Declared first in the block and so destroyed last: the program and its windows are gone
        // before the variables change back.
        Environment env(*this);
        // Drops what the process cached earlier, so that the settings are read from the test's
        // folder.
        platform::Registry::reset_cache();
        platform::ScriptedPrompter prompts;
        const QString saved_dir = app_dir;
        // app_dir is a global shared by the tests of this process; it is put back at the end of
        // the block.
        app_dir = bin();
        settings::RunWindows windows;
        test_support::RunSettings run_settings;
        auto program =
            std::make_unique<app::Program>(app::CommandLine({QStringLiteral("--")}, data()), run_settings, windows);
        windows.log = new Tlog_frm;
        windows.options = new Toptions_frm(run_settings, program.get());
        windows.progress = new Tmessage_frm;
        windows.selected = new Tlist_of_selected_frm(program->selected_files());
        windows.threads = new Twhich_threads_frm;
        ASSERT_FALSE(program->terminate_requested());

        bool closed = false;
        // Queued now, run when an event loop turns. tbn_show_optionsClick below runs that loop, so
        // these steps act on the open window.
        QTimer::singleShot(0, windows.options, [&] {
            Toptions_frm &o = *windows.options;
            control<QToolButton>(&o, "AppLock_btn")->click();
            control<QCheckBox>(&o, "cb_application_lock")->click();
            QTest::keyClicks(control<QLineEdit>(&o, "ed1"), "s3cret");
            QTest::keyClicks(control<QLineEdit>(&o, "ed2"), "s3cret");
            control<QPushButton>(&o, "set_new_password")->click();
            control<QPushButton>(&o, "ok_btn")->click();
            closed = !o.isVisible();
        });
        // If this returned without running its event loop, closed would still be false and the
        // next check would fail.
        program->tbn_show_optionsClick();
        EXPECT_TRUE(closed);
        EXPECT_EQ(prompts.box_texts(),
                  QStringList{"The new password for accessing the application has been set."});
        // Checks the stored password in this process; the starts that follow check it from new
        // processes.
        EXPECT_TRUE(settings::lock_password_matches(test_support::password("s3cret")));

        // The program goes before the windows it was handed, which are then deleted in the reverse
        // order of their making.
        program.reset();
        for (QWidget *window : std::initializer_list<QWidget *>{windows.threads, windows.selected, windows.progress,
                                                                 windows.options, windows.log})
            delete window;
        app_dir = saved_dir;
        // Keeps later tests from seeing settings cached from this folder.
        platform::Registry::reset_cache();
    }

    // The lock file is private to the user.
    EXPECT_EQ(QFile::permissions(root.path() + "cfg/raisepo.unf"),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // The next start asks for the password and goes on with it...
    t = run({}, {QStringLiteral("reply s3cret"), QStringLiteral("close-when-idle")}, &code, "right");
    EXPECT_EQ(code, 0);
    // The full list is compared, so a second question would fail too.
    EXPECT_EQ(with_prefix(t, "dialog "), QStringList{"lock_password Enter password here:"});
    EXPECT_TRUE(with_prefix(t, "box ").isEmpty()) << t.join('\n').toStdString();

    // ...and ends with another one.
    t = run({}, {QStringLiteral("reply guess"), QStringLiteral("close-when-idle")}, &code, "wrong");
    EXPECT_EQ(with_prefix(t, "dialog "), QStringList{"lock_password Enter password here:"});
    // The transcript writes a carriage return as a backslash and "r", hence the doubled
    // backslashes.
    EXPECT_EQ(with_prefix(t, "box "),
              QStringList{"1 \\rThe application lock password you entered is Not correct.\\r\\rThe "
                          "application will now exit.\\r"});

    // /clr with the password switches it off; the next start asks nothing.
    t = run({"/clr"}, {QStringLiteral("reply s3cret")}, &code, "clear");
    EXPECT_EQ(with_prefix(t, "dialog "), QStringList{"lock_password Enter password here:"});
    // A new process has only the stored settings to go by, so silence here shows that the
    // switch-off was saved.
    t = run({}, {QStringLiteral("close-when-idle")}, &code, "after");
    EXPECT_TRUE(with_prefix(t, "dialog ").isEmpty()) << t.join('\n').toStdString();
    EXPECT_TRUE(with_prefix(t, "box ").isEmpty()) << t.join('\n').toStdString();
}

}  // namespace
