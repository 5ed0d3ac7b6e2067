#pragma once

// The program with its main window and the windows it talks to, in an
// isolated environment.

#include "app/lock_check.h"
#include "app/main_window.h"
#include "app/configuration.h"
#include "app/help_commands.h"
#include "app/main_commands.h"
#include "app/main_pictures.h"
#include "app/program.h"
#include "app/run_state.h"
#include "app/workers.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "settings/list_of_selected_form.h"
#include "settings/log_form.h"
#include "settings/message_form.h"
#include "settings/which_threads_form.h"
#include "support/test_dirs.h"
#include "utilities/globals.h"

#include <gtest/gtest.h>

#include <memory>

// A control of the main window by its name (a failure when there is none).
template <typename T = QWidget>
T *control(const QObject *window, const char *name)
{
    T *c = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

namespace main_window_test {

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Registry::reset_cache();
        app_dir = program_dir.path();
        app::set_start_lock_check({});
    }
    void TearDown() override
    {
        close_program();
        delete log_frm;
        log_frm = nullptr;
        delete list_of_selected_frm;
        list_of_selected_frm = nullptr;
        delete which_threads_frm;
        which_threads_frm = nullptr;
        delete message_frm;
        message_frm = nullptr;
        platform::Registry::reset_cache();
    }

    // The program of command_line; w is its main window.
    void make_program(const app::CommandLine &command_line, const app::Program::BrowserMaker &make_browser = {})
    {
        program = std::make_unique<app::Program>(command_line, make_browser);
        w = &program->window();
    }
    void close_program()
    {
        w = nullptr;
        program.reset();
    }

    // The log, selected-files, threads and progress windows.
    static void create_windows()
    {
        log_frm = new Tlog_frm;
        list_of_selected_frm = new Tlist_of_selected_frm;
        which_threads_frm = new Twhich_threads_frm;
        message_frm = new Tmessage_frm;
    }
    // The log window's rows as "text|status".
    static QStringList log_rows()
    {
        QStringList rows;
        for (int i = 0; i < log_frm->rows().count(); ++i)
            rows << log_frm->rows().row(i).text + QLatin1Char('|') + log_frm->rows().row(i).status;
        return rows;
    }

    test_support::IsolatedEnvironment env;
    test_support::ScratchDir program_dir;
    test_support::ScratchDir files;
    platform::ScriptedPrompter prompter;
    std::unique_ptr<app::Program> program;
    Tcrypt_frm *w = nullptr;
};

}  // namespace main_window_test
