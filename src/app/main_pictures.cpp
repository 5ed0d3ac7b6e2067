#include "app/main_pictures.h"

#include "app/main_window_file_services.h"
#include "app/main_window.h"
#include "app/open_by_kind.h"
#include "browser/change_file_name_form.h"
#include "browser/copy_to_form.h"
#include "viewers/panels_form.h"
#include "viewers/pictures.h"


namespace app {

MainPictures::MainPictures(Tcrypt_frm &w) : w_(w), runs_(w.stop_thumbs)
{
    pictures_ = std::make_unique<viewers::Pictures>(&w);
    pictures_->install();
    links::set_picture_host(this);
    w.set_thumbnails_dock(this);
}

MainPictures::~MainPictures()
{
    links::set_picture_host(nullptr);
    w_.set_thumbnails_dock(nullptr);
    pictures_.reset();
}

links::PictureLink &MainPictures::pictures()
{
    return *pictures_;
}

void MainPictures::run(const std::function<void(ThumbnailCommands &)> &command)
{
    CommandContext ctx = w_.command_context();
    ThumbnailCommands commands(ctx, runs_, *pictures_, w_.dir, w_.clear_many);
    command(commands);
}

int MainPictures::decrypt_picture(const QString &container, const engine::PasswordBytes &password, QByteArray &picture,
                                  QString &inner_ext)
{
    return w_.decrypt_to_memory(container, inner_ext, password, picture, false) == memory_ok ? 0 : -1;
}

QString MainPictures::current_folder() const
{
    return w_.dir;
}

void MainPictures::refresh_file_list()
{
    w_.browser().sh_lv_refresh();
}

bool MainPictures::decrypting_to_memory() const
{
    return w_.decrypting_to_memory;
}

bool MainPictures::dock_thumbnails(QWidget *window)
{
    if (!window || window != pictures_->thumbnails_window())
        return false;
    if (!w_.thumbnails_docked())
        w_.tbn_doc_itClick();
    return w_.thumbnails_docked();
}

void MainPictures::undock_thumbnails()
{
    if (w_.thumbnails_docked())
        w_.tbn_doc_itClick();
}

QWidget *MainPictures::window()
{
    return pictures_->thumbnails_window();
}

QRect MainPictures::floating_bounds() const
{
    const Tpanels_frm *panels = pictures_->panels();
    if (!panels)
        return QRect();
    // Floated again at its old place, wide enough for four thumbnails.
    QRect r = panels->floating_bounds;
    r.setWidth(4 * panels->new_thumb_w + 60);
    return r;
}

void MainPictures::set_docked(bool docked)
{
    pictures_->thumbnails_docked(docked);
}

void MainPictures::arrange_panels()
{
    pictures_->arrange_thumbnails();
}

void MainPictures::scroll(bool up)
{
    if (Tpanels_frm *panels = pictures_->panels())
        panels->scroll(up);
}

void MainPictures::show_right_panel(bool show)
{
    w_.hide_show_right_panel(show);
}

QString MainPictures::ask_new_name(const QString &name)
{
    return browser::ask_new_file_name(name);
}

QString MainPictures::ask_destination(const QString &path)
{
    return browser::ask_destination_folder(w_.dir, QStringLiteral("Move all selected file. "), path, w_.sh, &w_);
}

int MainPictures::move_file(const QString &source, const QString &destination)
{
    return MainWindowFileServices(w_).move(source, destination);
}

void MainPictures::show_selected_images()
{
    run([](ThumbnailCommands &c) { c.show_selected_images(); });
}

}  // namespace app
