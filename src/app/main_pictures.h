#pragma once

// The thumbnails window and the picture viewer as the main window keeps
// them: the windows, the main window's side of their link (decrypting a
// picture again, docking, the rename and destination questions) and the
// state of the folder runs.

#include "app/thumbnail_commands.h"
#include "app/thumbnails_dock.h"
#include "links/picture_link.h"

#include <memory>

class Tcrypt_frm;

namespace viewers {
class Pictures;
}

namespace app {

class MainPictures : public links::PictureHost, public ThumbnailsDock {
public:
    // Makes the windows and installs them and this host.
    explicit MainPictures(Tcrypt_frm &w);
    ~MainPictures() override;

    ThumbnailRuns &runs() { return runs_; }
    links::PictureLink &pictures();
    // The thumbnails window, its size dialog and the picture viewer.
    viewers::Pictures &picture_windows() { return *pictures_; }
    // The thumbnail commands over the main window's context now.
    void run(const std::function<void(ThumbnailCommands &)> &command);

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

    // The dock of the main window's right side.
    QWidget *window() override;
    QRect floating_bounds() const override;
    void set_docked(bool docked) override;
    void arrange_panels() override;
    void scroll(bool up) override;

private:
    Tcrypt_frm &w_;
    ThumbnailRuns runs_;
    std::unique_ptr<viewers::Pictures> pictures_;
};

}  // namespace app
