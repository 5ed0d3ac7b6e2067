#pragma once

// The thumbnails window and the picture viewer as the program keeps them:
// the windows, the program's side of their link (decrypting a picture
// again, docking, the rename and destination questions), the state of the
// folder runs and the thumbnail commands.

#include "app/thumbnail_commands.h"
#include "app/thumbnails_dock.h"
#include "links/picture_link.h"
#include "platform/window_messages.h"

#include <memory>

namespace platform {
class OutputFileOps;
class Prompter;
}

class Tcrypt_frm;

namespace viewers {
class Pictures;
}

namespace app {

class Configuration;
class MainCommands;
class RunState;

class MainPictures : public links::PictureHost, public ThumbnailsDock {
public:
    // Makes the windows and installs them and this host; window docks the
    // thumbnails window.
    // main: the main window's message handle; prompter shows the windows'
    // boxes. outputs: the file operations of the pictures the viewer saves
    // (not owned; none: the real ones).
    MainPictures(Tcrypt_frm &window, platform::Prompter &prompter, platform::WindowHandle main,
                 MainCommands &commands, Configuration &configuration, RunState &state,
                 platform::OutputFileOps *outputs = nullptr);
    ~MainPictures() override;

    ThumbnailRuns &runs() { return runs_; }
    links::PictureLink &pictures();
    // The thumbnails window, its size dialog and the picture viewer.
    viewers::Pictures &picture_windows() { return *pictures_; }
    // The thumbnail commands over the commands' context now.
    void run(const std::function<void(ThumbnailCommands &)> &command);

    // The folder run for Dir (ending with "/").
    void thumb_the_dir(const QString &Dir);
    // A running folder run stops and its queue is emptied.
    void stop_folder_run();
    // The browser's "Thumbnail selected images" and its button that shows
    // the selected pictures.
    void put_in_panels_images();
    void show_selected_images_file_in_panel_frm();

    int decrypt_picture(const QString &container, const engine::PasswordBytes &password, QByteArray &picture,
                        QString &inner_ext) override;
    QString current_folder() const override;
    void refresh_file_list() override;
    bool decrypting_to_memory() const override;
    bool dock_thumbnails(QWidget *window) override;
    void undock_thumbnails() override;
    void show_right_panel(bool show) override;
    QString ask_new_name(const QString &name) override;
    QString ask_destination(const QString &path) override;
    void show_selected_images() override;
    int move_file(const QString &source, const QString &destination) override;
    QWidget *main_window() const override;
    void stop_thumbnails() override;
    void thumbnails_busy(bool busy) override;
    bool live_help_on() const override;
    void toggle_live_help() override;
    bool serious_look() const override;
    engine::StatusSink status_memo() const override;
    void run_on_worker(std::function<void()> body, std::function<void()> end) override;
    QCursor cursor(int number, Qt::CursorShape fallback) const override;

    // The dock of the main window's right side.
    QWidget *window() override;
    QRect floating_bounds() const override;
    void set_docked(bool docked) override;
    void arrange_panels() override;
    void scroll(bool up) override;

private:
    Tcrypt_frm &window_;
    platform::Prompter &prompter_;
    platform::WindowHandle main_;
    MainCommands &commands_;
    Configuration &configuration_;
    RunState &state_;
    ThumbnailRuns runs_;
    std::unique_ptr<viewers::Pictures> pictures_;
};

}  // namespace app
