#include "app/browser_host.h"

#include "app/main_pictures.h"
#include "app/main_window.h"
#include "browser/shelly_commands.h"
#include "browser/shelly_fame.h"
#include "links/viewer_link.h"
#include "settings/FileList_form.h"
#include "links/program_flags.h"

#include <QAction>
#include <QListWidget>
#include <QObject>
#include <QToolButton>

namespace app {

namespace {

class MainBrowserHost : public QObject, public BrowserHost {
public:
    MainBrowserHost(Tcrypt_frm &w, QObject *parent) : QObject(parent), w_(w) {}

    void folder_changed(const QString &folder) override
    {
        w_.dir = folder;
        w_.stop_folder_run();
        if (!w_.option_auto_load_images())
            return;
        // No pause before the new run: a running folder run is below us on
        // the stack and sees the stop (and the new folder) only after we
        // return, however long we wait here.
        if (links::startup_done)
            w_.thumb_the_dir(folder);
    }
    void wait_onoff(bool on, int cursor) override { w_.wait_onoff(on, cursor); }
    int put_folder_files(const QString &folder, bool clear_first) override
    {
        return w_.get_all_files_of_dir_and_put_in_lb1(folder, clear_first);
    }
    bool decrypt_no_extension_files() const override { return w_.option_decrypt_no_extension(); }
    bool preview_wanted() const override { return w_.Showimagepreview1 && w_.Showimagepreview1->isChecked(); }
    bool outlook_available() const override { return links::outlook_available; }
    void set_main_commands(const links::MainCommandStates &s) override
    {
        const struct {
            QObject *control;
            bool on;
        } controls[] = {
            {w_.compress_btn, s.compress},
            {w_.decompress_btn, s.decompress},
            {w_.menu_action("Decompress1"), s.decompress},
            {w_.menu_action("Selfextractingfile1"), s.sfx},
            {w_.CreateSFXandEmailit1, s.sfx_mail},
            {w_.CompatibilityDecryption1, s.old_format},
        };
        for (const auto &c : controls) {
            if (auto *button = qobject_cast<QWidget *>(c.control))
                button->setEnabled(c.on);
            else if (auto *item = qobject_cast<QAction *>(c.control))
                item->setEnabled(c.on);
        }
    }
    void list_window_closed() override
    {
        if (w_.ShowSelectedFiles1)
            w_.ShowSelectedFiles1->setChecked(false);
    }
    void sort_column_clicked(int column) override { w_.sort_by_column(column); }
    void view_picture(const QString &path) override
    {
        if (app::MainPictures *p = w_.pictures())
            p->run([&path](ThumbnailCommands &c) { c.view_preview_picture(path); });
    }

    void run_main_command(links::MainCommand command) override
    {
        using links::MainCommand;
        switch (command) {
        case MainCommand::Encrypt:
            w_.run_command(Command::Encrypt);
            break;
        case MainCommand::Decrypt:
            w_.run_command(Command::Decrypt);
            break;
        case MainCommand::DecryptToMemory:
            w_.run_command(Command::DecryptToMemory);
            break;
        case MainCommand::Decompress:
            w_.run_command(Command::Decompress);
            break;
        case MainCommand::Wipe:
            w_.run_command(Command::Wipe);
            break;
        case MainCommand::MakeDirectory:
            w_.run_command(Command::MakeDirectory);
            break;
        case MainCommand::CopyMany:
            w_.run_command(Command::CopyFiles);
            break;
        case MainCommand::MoveMany:
            w_.run_command(Command::MoveFiles);
            break;
        case MainCommand::CreateSfx:
            w_.run_command(Command::CreateSfx);
            break;
        case MainCommand::CreateSfxAndEmail:
            w_.run_command(Command::CreateSfxAndEmail);
            break;
        case MainCommand::Compress:
            w_.run_command(Command::Compress);
            break;
        case MainCommand::StopThumbnails:
            w_.stop_folder_run();
            break;
        case MainCommand::ThumbnailSelectedImages:
            w_.put_in_panels_images();
            break;
        case MainCommand::ShowSelectedImages:
            w_.show_selected_images_file_in_panel_frm();
            break;
        }
    }
    void run_path_command(links::PathCommand command, const QString &path) override
    {
        using links::PathCommand;
        switch (command) {
        case PathCommand::OpenByKind:
            w_.a_node_was_picked(path);
            break;
        case PathCommand::ViewPicture:
        case PathCommand::ViewPictureWithThumbnail:
            if (app::MainPictures *p = w_.pictures())
                p->run([&path, command](ThumbnailCommands &c) {
                    c.view_browser_picture(path, command == PathCommand::ViewPictureWithThumbnail);
                });
            break;
        case PathCommand::UseDesktopToOpen:
            w_.use_windows_to_run(path);
            break;
        case PathCommand::OpenFolder:
            w_.OpenWindir(path);
            break;
        case PathCommand::ViewContents:
            w_.view_any_file(path);
            break;
        case PathCommand::FolderInformation:
            w_.get_dir_information(path);
            break;
        case PathCommand::EditTag:
            links::viewer_link().show_id3_tag(path, true);
            break;
        }
    }
    bool rename_file(const QString &path) override { return w_.rename_file(path); }
    int showselected_files() override
    {
        return confirm_selected_files(w_.windows().file_list, w_.windows().selected);
    }
    QString current_folder() const override { return w_.dir; }
    bool auto_load_images() const override { return w_.option_auto_load_images(); }
    bool is_iconed() const override { return w_.is_iconed; }

private:
    Tcrypt_frm &w_;
};

}  // namespace

BrowserHost *make_browser_host(Tcrypt_frm &w, QObject *parent)
{
    return new MainBrowserHost(w, parent);
}

std::unique_ptr<BrowserLink> make_browser_frame(Tcrypt_frm &w)
{
    auto frame = std::make_unique<TShelly_Frame>(nullptr);
    auto *host = make_browser_host(w, frame.get());
    frame->set_host(host);
    new browser::ShellyCommands(*frame, host);
    return frame;
}

}  // namespace app
