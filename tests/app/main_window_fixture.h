#pragma once

// The main window with the windows it talks to, in an isolated environment.

#include "app/lock_check.h"
#include "app/main_block.h"
#include "app/main_pictures.h"
#include "app/main_window.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "settings/list_of_selected_form.h"
#include "settings/log_form.h"
#include "settings/message_form.h"
#include "settings/which_threads_form.h"
#include "support/test_dirs.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"
#include "viewers/pictures.h"
#include "utilities/globals.h"

#include <gtest/gtest.h>

#include <memory>

namespace main_window_test {

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Registry::reset_cache();
        app_dir = program.path();
        app::set_start_lock_check({});
    }
    void TearDown() override
    {
        w.reset();
        delete windows.log.data();
        delete windows.selected.data();
        delete windows.threads.data();
        delete windows.progress.data();
        platform::Registry::reset_cache();
    }

    // The log, selected-files, threads and progress windows, handed to the
    // main window's parts as the program's start hands them.
    void create_windows()
    {
        windows.log = new Tlog_frm;
        windows.selected = new Tlist_of_selected_frm;
        windows.threads = new Twhich_threads_frm;
        windows.progress = new Tmessage_frm;
        app::connect_windows(*w, windows);
    }
    // The thumbnails window and the picture viewer of the main window.
    Tpanels_frm *thumbs_window() const { return w->pictures()->picture_windows().panels(); }
    Tpic_frm *picture_viewer() const { return w->pictures()->picture_windows().viewer(); }
    // The log window's rows as "text|status".
    QStringList log_rows() const
    {
        QStringList rows;
        for (int i = 0; i < windows.log->rows().count(); ++i)
            rows << windows.log->rows().row(i).text + QLatin1Char('|') + windows.log->rows().row(i).status;
        return rows;
    }

    test_support::IsolatedEnvironment env;
    test_support::ScratchDir program;
    test_support::ScratchDir files;
    platform::ScriptedPrompter prompter;
    // The run's other windows; they outlive the main window.
    settings::RunWindows windows;
    std::unique_ptr<Tcrypt_frm> w;
};

}  // namespace main_window_test
