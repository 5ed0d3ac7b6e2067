#pragma once

#include "browser/shelly_fame.h"
#include "settings/list_of_selected_form.h"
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
        list_files_of_dir(folder + QStringLiteral("*.*"), true, files, show_hidden, QString());
        if (clear_first)
            list_of_selected_frm->clear_lb1();
        for (const QString &f : files)
            list_of_selected_frm->put_into_lb1(f);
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
};

// The program-wide sort and listing state as a fresh start has it, and a new
// selected-files list for the frame to fill.
inline void start_browser_state()
{
    links::startup_done = true;
    settings::program_settings().set(&settings::MainSettings::exclude_lnk, false);
    settings::program_settings().set(&settings::MainSettings::sort_type, 0);
    settings::program_settings().set_sort_ascending(true);
    list_of_selected_frm = new Tlist_of_selected_frm;
}

}  // namespace browser_test
