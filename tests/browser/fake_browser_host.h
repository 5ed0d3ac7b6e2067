#pragma once

#include "browser/shelly_fame.h"
#include "links/selected_files.h"
#include "platform/prompter.h"
#include "dialogs/list_of_selected_form.h"
#include "utilities/some_utility_functions.h"
#include "links/program_flags.h"
#include "settings/program_settings.h"

#include <QList>
#include <QStringList>

namespace browser_test {

// The main window as the frame sees it: remembers what it was told.
class FakeHost : public BrowserHost {
public:
    void folder_changed(const QString &folder) override { folders << folder; }
    void wait_onoff(bool on, int) override { busy << on; }
    int put_folder_files(const QString &folder, bool clear_first) override
    {
        QStringList files;
        (void)list_files_of_dir(folder + QStringLiteral("*.*"), true, files, show_hidden, QString());
        if (clear_first)
            selected.clear();
        for (const QString &f : files)
            selected.put(f);
        return int(files.size());
    }
    bool decrypt_no_extension_files() const override { return false; }
    bool preview_wanted() const override { return preview; }
    bool outlook_available() const override { return false; }
    void set_main_commands(const links::MainCommandStates &s) override { main = s; }
    void list_window_closed() override {}
    void sort_column_clicked(int column) override { clicked << column; }
    void view_picture(const QString &) override {}

    QStringList folders;
    QList<bool> busy;
    QList<int> clicked;
    links::MainCommandStates main;
    bool show_hidden = false;
    bool preview = false;
    // The selected-files list the frame fills and the folder's files go
    // into, and where its beeps go.
    platform::ScriptedPrompter list_prompter;
    links::SelectedFiles selected{list_prompter};
};

// The program-wide sort and listing state as a fresh start has it, with
// run_settings the run's settings.
inline void start_browser_state(settings::ProgramSettings &run_settings)
{
    links::startup_done = true;
    run_settings.set(&settings::MainSettings::exclude_lnk, false);
    run_settings.set(&settings::MainSettings::sort_type, 0);
    run_settings.set_sort_ascending(true);
}

// A new window of host's selected-files list, which frame fills, with
// confirm (may be null) as its confirmation window.
inline Tlist_of_selected_frm *give_selected_list(TShelly_Frame &frame, FakeHost &host, TFileList_frm *confirm)
{
    auto *list = new Tlist_of_selected_frm(host.selected);
    frame.set_selected_files(&host.selected);
    frame.set_selection_windows(list, confirm);
    list->set_host(&frame);
    return list;
}

}  // namespace browser_test
