#pragma once

// The program with its main window and the windows it talks to, in an
// isolated environment.

#include "app/browser_host.h"
#include "app/main_block.h"
#include "app/main_window.h"
#include "app/configuration.h"
#include "app/help_commands.h"
#include "app/main_commands.h"
#include "app/main_pictures.h"
#include "app/program.h"
#include "app/run_state.h"
#include "app/workers.h"
#include "browser/shelly_fame.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "links/selected_files.h"
#include "dialogs/list_of_selected_form.h"
#include "dialogs/log_form.h"
#include "dialogs/message_form.h"
#include "settings/program_settings.h"
#include "support/controls.h"
#include "support/run_settings.h"
#include "dialogs/which_threads_form.h"
#include "support/test_dirs.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"
#include "viewers/pictures.h"
#include "utilities/globals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <memory>


namespace main_window_test {

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Registry::reset_cache();
    }
    void TearDown() override
    {
        // A quit the closed main window left posted would end the next
        // test's waits before their workers are done.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        close_program();
        delete windows.log.data();
        delete windows.selected.data();
        delete windows.threads.data();
        delete windows.progress.data();
        platform::Registry::reset_cache();
    }

    // The program of command_line; w is its main window.
    void make_program(const app::CommandLine &command_line, const app::Program::BrowserMaker &make_browser = {})
    {
        program = std::make_unique<app::Program>(command_line, run_settings, *program_prompter, windows, program_paths(),
                                                 make_browser, viewer_link);
        w = &program->window();
    }
    // The program with its real browser, and the run's windows; its browser.
    TShelly_Frame *make_program_with_browser()
    {
        make_program(app::CommandLine({QStringLiteral("--")}, files.path()), app::make_browser_frame);
        create_windows();
        return dynamic_cast<TShelly_Frame *>(&w->browser());
    }
    // Runs the event loop until the program's workers have all ended (their
    // ends included); false when give_up_ms passed first.
    bool workers_ended(int give_up_ms)
    {
        return QTest::qWaitFor([this] { return program->workers().live_workers() == 0; }, give_up_ms);
    }
    void close_program()
    {
        w = nullptr;
        program.reset();
    }

    // The log, selected-files, threads and progress windows, handed to the
    // program's parts as the program's start hands them.
    void create_windows()
    {
        windows.log = new Tlog_frm(*program_prompter);
        windows.selected = new Tlist_of_selected_frm(program->selected_files());
        windows.threads = new Twhich_threads_frm;
        windows.progress = new Tmessage_frm;
        app::connect_windows(*program, windows);
    }
    // The thumbnails window and the picture viewer of the program.
    Tpanels_frm *thumbs_window() const { return program->pictures().picture_windows().panels(); }
    Tpic_frm *picture_viewer() const { return program->pictures().picture_windows().viewer(); }
    // A double click on the status memo: its lines become the log's rows
    // (the log window it shows modally is closed at once).
    void double_click_memo()
    {
        program->m3DblClick();
        // The log comes up, modal, once the memo has been walked.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !program->commands().status().making_log(); }, 10000));
        if (windows.log->isVisible())
            windows.log->close();
    }
    // The log window's rows as "text|status".
    QStringList log_rows() const
    {
        QStringList rows;
        for (int i = 0; i < windows.log->rows().count(); ++i)
            rows << windows.log->rows().row(i).text + QLatin1Char('|') + windows.log->rows().row(i).status;
        return rows;
    }

    // The program as if it ran from program_dir.
    utilities::ProgramPaths program_paths() const
    {
        return {program_dir.path() + QStringLiteral("morvane"), program_dir.path()};
    }

    test_support::IsolatedEnvironment env;
    // The run's settings, as the program's start makes them.
    test_support::RunSettings run_settings;
    test_support::ScratchDir program_dir;
    test_support::ScratchDir files;
    platform::ScriptedPrompter prompter;
    // The prompter make_program hands the program: the fixture's own unless a
    // test sets another first.
    platform::Prompter *program_prompter = &prompter;
    // The run's other windows; they outlive the program.
    settings::RunWindows windows;
    // The viewers make_program hands the program (none when null).
    links::ViewerLink *viewer_link = nullptr;
    std::unique_ptr<app::Program> program;
    Tcrypt_frm *w = nullptr;
};

}  // namespace main_window_test
