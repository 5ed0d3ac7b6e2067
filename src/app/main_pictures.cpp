#include "app/main_pictures.h"

#include "app/main_window.h"
#include "app/open_by_kind.h"
#include "platform/prompter.h"
#include "settings/enter_string_form.h"
#include "viewers/pictures.h"

#include <QFileDialog>
#include <QLayout>
#include <QVBoxLayout>

namespace app {

MainPictures::MainPictures(Tcrypt_frm &w) : w_(w), runs_(w.stop_thumbs)
{
    pictures_ = std::make_unique<viewers::Pictures>(&w);
    pictures_->install();
    links::set_picture_host(this);
}

MainPictures::~MainPictures()
{
    links::set_picture_host(nullptr);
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

int MainPictures::decrypt_picture(const QString &container, const QString &password, QByteArray &picture,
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
    QWidget *site = w_.right_panel_docksite;
    if (!site || !window)
        return false;
    if (!site->layout()) {
        auto *layout = new QVBoxLayout(site);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    window->setParent(site, Qt::Widget);
    site->layout()->addWidget(window);
    pictures_->thumbnails_docked(true);
    return true;
}

void MainPictures::show_right_panel(bool show)
{
    w_.hide_show_right_panel(show);
}

QString MainPictures::ask_new_name(const QString &name)
{
    const std::optional<QString> answer =
        settings::enter_string(QStringLiteral("Enter the new name of: ") + name, true);
    return answer ? *answer : QString();
}

QString MainPictures::ask_destination(const QString &path)
{
    const QVariant answer = platform::prompter().ask(
        QStringLiteral("destination"), {{QStringLiteral("text"), path}}, [this]() -> QVariant {
            return QFileDialog::getExistingDirectory(&w_, QStringLiteral("Move all selected file. "), w_.dir);
        });
    QString folder = answer.toString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void MainPictures::show_selected_images()
{
    run([](ThumbnailCommands &c) { c.show_selected_images(); });
}

}  // namespace app
