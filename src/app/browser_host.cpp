/*
 * Connects the file browser to the rest of the program. What the browser asks of its host is
 * passed on to the main window, the commands, the pictures, the viewers or the configuration, all
 * reached through one Program reference. In the other direction, the browser's command states are
 * turned into enabled or disabled buttons and menu items of the main window. make_browser_frame
 * builds the browser, gives it its host and the program's selected files, adds its commands and
 * clears the selection last, once everything is attached.
 */
#include "app/browser_host.h"

#include "app/configuration.h"
#include "app/main_commands.h"
#include "app/main_pictures.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/run_state.h"
#include "browser/shelly_commands.h"
#include "browser/shelly_fame.h"
#include "links/viewer_link.h"
#include "dialogs/FileList_form.h"
#include "links/program_flags.h"

#include <QAction>
#include <QListWidget>
#include <QObject>
#include <QToolButton>

namespace app {

namespace {

// Keeps no state beyond the Program reference, so each answer is looked up when the browser asks
// and nothing here needs refreshing when options or the folder change. The QObject base gives it a
// parent that deletes it.
class MainBrowserHost : public QObject, public BrowserHost {
public:
    MainBrowserHost(Program &p, QObject *parent) : QObject(parent), p_(p) {}

    void folder_changed(const QString &folder) override { p_.folder_changed(folder); }
    void wait_onoff(bool on, int cursor) override { p_.window().wait_onoff(on, cursor); }
    int put_folder_files(const QString &folder, bool clear_first) override
    {
        return p_.commands().selection().get_all_files_of_dir_and_put_in_lb1(folder, clear_first);
    }
    bool decrypt_no_extension_files() const override { return p_.configuration().options().No_extension; }
    bool preview_wanted() const override
    {
        // The tick on the menu item is itself the setting read here; if the item is not found, the
        // answer is no preview.
        QAction *item = p_.window().menu_action("Showimagepreview1");
        return item && item->isChecked();
    }
    bool outlook_available() const override { return links::outlook_available; }
    void set_main_commands(const links::MainCommandStates &s) override
    {
        Tcrypt_frm &w = p_.window();
        // Looks the button up by object name among all descendants of the window and gives null
        // when there is none, so renaming a button silently detaches it from its state.
        auto button = [&w](const char *name) { return w.findChild<QToolButton *>(QString::fromLatin1(name)); };
        // QObject is the common base of the tool buttons and the menu actions, which lets both
        // kinds share one table. One state may drive several controls: with s.decompress false,
        // both decompress_btn and Decompress1 are disabled.
        const struct {
            QObject *control;
            bool on;
        } controls[] = {
            {button("compress_btn"), s.compress},
            {button("decompress_btn"), s.decompress},
            {w.menu_action("Decompress1"), s.decompress},
            {w.menu_action("Selfextractingfile1"), s.sfx},
            {w.menu_action("CreateSFXandEmailit1"), s.sfx_mail},
            {w.menu_action("CompatibilityDecryption1"), s.old_format},
        };
        // setEnabled belongs to QWidget and QAction separately, so the kind is found by cast.
        // qobject_cast of a null pointer gives null, so a control that was not found fails both
        // tests and is skipped.
        for (const auto &c : controls) {
            if (auto *button = qobject_cast<QWidget *>(c.control))
                button->setEnabled(c.on);
            else if (auto *item = qobject_cast<QAction *>(c.control))
                item->setEnabled(c.on);
        }
    }
    void list_window_closed() override
    {
        // Keeps the menu tick in step with the closed window. setChecked can emit toggled but not
        // triggered, so a handler connected to triggered does not run from here.
        if (QAction *item = p_.window().menu_action("ShowSelectedFiles1"))
            item->setChecked(false);
    }
    void sort_column_clicked(int column) override { p_.window().view_menus().sort_by_column(column); }
    void view_picture(const QString &path) override
    {
        // The lambda refers to path without copying it, so it is valid only while this call lasts.
        p_.pictures().run([&path](ThumbnailCommands &c) { c.view_preview_picture(path); });
    }

    void run_main_command(links::MainCommand command) override
    {
        using links::MainCommand;
        // Translates the browser's command values into the window's own, whose names differ in
        // places: CopyMany becomes CopyFiles and MoveMany becomes MoveFiles. With no default
        // branch, a value that has no case does nothing, so a new command needs its own case.
        switch (command) {
        case MainCommand::Encrypt:
            p_.window().run_command(Command::Encrypt);
            break;
        case MainCommand::Decrypt:
            p_.window().run_command(Command::Decrypt);
            break;
        case MainCommand::DecryptToMemory:
            p_.window().run_command(Command::DecryptToMemory);
            break;
        case MainCommand::Decompress:
            p_.window().run_command(Command::Decompress);
            break;
        case MainCommand::Wipe:
            p_.window().run_command(Command::Wipe);
            break;
        case MainCommand::MakeDirectory:
            p_.window().run_command(Command::MakeDirectory);
            break;
        case MainCommand::CopyMany:
            p_.window().run_command(Command::CopyFiles);
            break;
        case MainCommand::MoveMany:
            p_.window().run_command(Command::MoveFiles);
            break;
        case MainCommand::CreateSfx:
            p_.window().run_command(Command::CreateSfx);
            break;
        case MainCommand::CreateSfxAndEmail:
            p_.window().run_command(Command::CreateSfxAndEmail);
            break;
        case MainCommand::Compress:
            p_.window().run_command(Command::Compress);
            break;
        // From here on the commands go straight to the pictures part and do not pass through the
        // window's run_command.
        case MainCommand::StopThumbnails:
            p_.pictures().stop_folder_run();
            break;
        case MainCommand::ThumbnailSelectedImages:
            p_.pictures().put_in_panels_images();
            break;
        case MainCommand::ShowSelectedImages:
            p_.pictures().show_selected_images_file_in_panel_frm();
            break;
        }
    }
    void run_path_command(links::PathCommand command, const QString &path) override
    {
        using links::PathCommand;
        switch (command) {
        case PathCommand::OpenByKind:
            p_.commands().a_node_was_picked(path);
            break;
        // Both kinds share one call and differ only in its flag: ViewPicture passes false and
        // ViewPictureWithThumbnail passes true. command is captured by value, path by reference.
        case PathCommand::ViewPicture:
        case PathCommand::ViewPictureWithThumbnail:
            p_.pictures().run([&path, command](ThumbnailCommands &c) {
                c.view_browser_picture(path, command == PathCommand::ViewPictureWithThumbnail);
            });
            break;
        case PathCommand::UseDesktopToOpen:
            p_.commands().use_windows_to_run(path);
            break;
        case PathCommand::OpenFolder:
            p_.commands().OpenWindir(path);
            break;
        case PathCommand::ViewContents:
            p_.commands().view_any_file(path);
            break;
        case PathCommand::FolderInformation:
            p_.commands().get_dir_information(path);
            break;
        case PathCommand::EditTag:
            p_.viewers().show_id3_tag(path, true);
            break;
        }
    }
    bool rename_file(const QString &path) override { return p_.commands().rename_file(path); }
    int showselected_files() override
    {
        return confirm_selected_files(p_.prompter(), p_.windows().file_list);
    }
    QString current_folder() const override { return p_.configuration().dir(); }
    bool auto_load_images() const override { return p_.configuration().options().auto_load_images; }
    bool is_iconed() const override { return p_.window().is_iconed(); }

private:
    // Not owned; the Program must outlive this host.
    Program &p_;
};

}  // namespace

// The returned host belongs to parent and is deleted with it, so the caller must not delete it
// while that parent lives. With a null parent the caller would have to delete it.
BrowserHost *make_browser_host(Program &program, QObject *parent)
{
    return new MainBrowserHost(program, parent);
}

std::unique_ptr<BrowserLink> make_browser_frame(Program &program)
{
    auto frame = std::make_unique<TShelly_Frame>(program.configuration().settings(), program.prompter(), nullptr);
    // The frame is the host's parent, so the host lasts as long as the frame and goes with it. It
    // must be made before the commands below, which take it in their constructor.
    auto *host = make_browser_host(program, frame.get());
    frame->set_host(host);
    // The frame is given the address of the program's own selection, not a copy, so both work on
    // one object and the Program must outlive the frame.
    frame->set_selected_files(&program.selected_files());
    new browser::ShellyCommands(*frame, program.prompter(), host);
    // The commands start as an empty selection switches them.
    frame->unselect_all();
    return frame;
}

}  // namespace app
