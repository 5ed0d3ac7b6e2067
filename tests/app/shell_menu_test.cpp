/*
 * Runs the built regsvr32 companion as a real process and clicks the options window's buttons,
 * then looks on the disk for the shell actions that either road wrote or removed. One probe
 * answers that question for both tests. The rows of each table run in order within one isolated
 * environment, so the state a row expects rests on the rows before it.
 */
#include "platform/prompter.h"
#include "platform/shell_actions.h"
#include "settings/associations.h"
#include "options/option_form.h"
#include "settings/program_settings.h"
#include "support/run_settings.h"
#include "support/controls.h"
#include "settings/shell_integration.h"
#include "support/test_dirs.h"
#include "utilities/globals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

using test_support::ScratchDir;

namespace {

const QString kBin = QStringLiteral(MORVANE_BIN_DIR) + QLatin1Char('/');

// A process that does not end normally gives -1, which matches none of the codes 0 to 5 in the
// table below, so a crash cannot pass for an expected failure.
int regsvr32(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(kBin + "regsvr32", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The last listed file may exist without counting, as it must also contain morvane-encrypt; the
// files before it count by existing. An empty list never reaches files.last() and gives false.
bool any_action_written()
{
    const QStringList files = platform::shell_action_files();
    for (const QString &f : files)
        if (QFile::exists(f) && (f != files.last() || ScratchDir::read(f).contains("morvane-encrypt")))
            return true;
    return false;
}

TEST(ShellMenu, Regsvr32LoadsTheLibraryAndCallsItsEntry)
{
    test_support::IsolatedEnvironment env;
    ScratchDir alone;
    // The library's copy is alone in this folder, which is what the row with code 5 needs. The
    // same folder has no none.dll for the row with code 3.
    ASSERT_TRUE(QFile::copy(kBin + "MVN_Tolq.dll", alone.file("MVN_Tolq.dll")));
    const QString library = kBin + "MVN_Tolq.dll";
    // The failing rows come before the first registration, so finding no actions after them shows
    // that they wrote none. Registering and unregistering are both done twice, since a repeat must
    // also end with 0.
    const struct {
        const char *what;
        QStringList args;
        int code;
        bool actions_after;
    } runs[] = {
        {"no library", {"/s"}, 1, false},
        {"unknown switch", {"/x", library}, 1, false},
        {"two libraries", {"/s", library, library}, 1, false},
        {"missing library", {"/s", alone.file("none.dll")}, 3, false},
        {"no register entry", {"/s", OLD_FORMAT_LIB_OK}, 4, false},
        {"no program beside the library", {"/s", alone.file("MVN_Tolq.dll")}, 5, false},
        {"register", {"/s", library}, 0, true},
        {"register again", {"-s", library}, 0, true},
        {"unregister", {"/u/s", library}, 0, false},
        {"unregister again", {"/u", "/s", library}, 0, false},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(regsvr32(r.args), r.code);
        EXPECT_EQ(any_action_written(), r.actions_after);
    }
    EXPECT_EQ(settings::regsvr32_arguments(false, "/x/MVN_Tolq.dll"),
              (QStringList{"/u", "/s", "/x/MVN_Tolq.dll"}));
}

TEST(ShellMenu, OptionsButtonsRegisterThroughTheCompanionAndSaySo)
{
    test_support::IsolatedEnvironment env;
    platform::ScriptedPrompter prompts;
    settings::DesktopShellIntegration integration;
    settings::set_shell_integration(&integration);
    const QString saved_dir = app_dir;
    test_support::RunSettings run_settings;
    Toptions_frm w(run_settings, nullptr);
    control<QToolButton>(&w, "directory_btn")->click();

    ScratchDir empty;
    // The rows without the companion follow the removal, so no action left by the first row can
    // blur their result.
    const struct {
        const char *what;
        QString folder;
        QPushButton *button;
        bool install, done, actions_after;
    } clicks[] = {
        {"integrate", kBin, control<QPushButton>(&w, "btn_menu_integrate"), true, true, true},
        {"remove", kBin, control<QPushButton>(&w, "btn_menu_Deintegrate"), false, true, false},
        {"integrate without the companion", empty.path(), control<QPushButton>(&w, "btn_menu_integrate"), true, false, false},
        {"remove without the companion", empty.path(), control<QPushButton>(&w, "btn_menu_Deintegrate"), false, false, false},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.what);
        // Old boxes must go first, because the check below expects this click's report and nothing
        // else.
        prompts.clear();
        app_dir = c.folder;
        c.button->click();
        EXPECT_EQ(prompts.box_texts(), QStringList{settings::context_menu_report(c.install, c.done)});
        EXPECT_EQ(any_action_written(), c.actions_after);
    }
    // app_dir is a global and the integration is a local object, so both are put back before the
    // test returns; otherwise later code would see the last row's folder and a dangling pointer.
    app_dir = saved_dir;
    settings::set_shell_integration(nullptr);
}

}  // namespace
