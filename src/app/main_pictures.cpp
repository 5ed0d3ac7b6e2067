/*
 * Joins the picture windows to the main window, in both directions. Commands from the browser go
 * through run, which builds a fresh ThumbnailCommands over the current context, while the pictures
 * call back through the host methods for decryption, file questions, cursors and messages. The
 * docking code uses the same object as its dock, and those methods pass on to the pictures. The
 * run state and the queue in runs_ are shared by successive commands, which is how stop_folder_run
 * can affect a run started by an earlier call.
 */
#include "app/main_pictures.h"
#include "platform/prompter.h"

#include "app/configuration.h"
#include "app/main_commands.h"
#include "app/live_help_switch.h"
#include "app/main_window.h"
#include "app/run_state.h"
#include "app/workers.h"
#include "app/open_by_kind.h"
#include "browser/copy_to_form.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"
#include "viewers/pictures.h"


namespace app {

MainPictures::MainPictures(Tcrypt_frm &window, platform::Prompter &prompter, platform::WindowHandle main,
                           MainCommands &commands, Configuration &configuration, RunState &state,
                           platform::OutputFileOps *outputs)
    : window_(window), prompter_(prompter), main_(main), commands_(commands), configuration_(configuration),
      state_(state), runs_(state.stop_thumbs(), state.startup_done())
{
    // The pictures receive this object as their host while it is still being constructed. The
    // members declared before pictures_ are already set by then, but pictures_ itself is still
    // null until this assignment is done, so a host method that uses it must not be called from
    // the Pictures constructor.
    pictures_ = std::make_unique<viewers::Pictures>(configuration.settings(), prompter_, *this, &window);
    if (Tpic_frm *viewer = pictures_->viewer())
        viewer->set_outputs(outputs);
    // Comes last, because the dock methods dereference pictures_.
    window.docking().set_thumbnails_dock(this);
}

MainPictures::~MainPictures()
{
    // The window has to forget this dock before the pictures go: window, set_docked and the other
    // dock methods would otherwise dereference a null pictures_.
    window_.docking().set_thumbnails_dock(nullptr);
    pictures_.reset();
}

links::PictureLink &MainPictures::pictures()
{
    return *pictures_;
}

void MainPictures::run(const std::function<void(ThumbnailCommands &)> &command)
{
    // Context, folder and settings are read anew for each command, so a change of folder counts
    // from the next call. The commands object lives only until this method returns; a callback
    // must not keep the reference it is given. What has to last between calls belongs in runs_.
    CommandContext ctx = commands_.command_context();
    ThumbnailCommands commands(ctx, runs_, *pictures_, configuration_.dir(), configuration_.main(&settings::MainSettings::clear_many));
    command(commands);
}

void MainPictures::thumb_the_dir(const QString &Dir)
{
    run([&Dir](ThumbnailCommands &c) { c.thumb_the_dir(Dir); });
}

void MainPictures::stop_folder_run()
{
    // The flag is raised before the queue is emptied, so a run that checks it sees the stop, and
    // clearing the queue leaves no folder waiting to start afterwards. The thumbnail files are
    // stopped last.
    state_.stop_thumbs() = true;
    runs_.queue.clear();
    pictures_->stop_thumbnail_files();
}

void MainPictures::put_in_panels_images()
{
    run([](ThumbnailCommands &c) { c.put_in_panels_images(); });
}

void MainPictures::show_selected_images_file_in_panel_frm()
{
    run([](ThumbnailCommands &c) { c.show_selected_images(); });
}

int MainPictures::decrypt_picture(const QString &container, const engine::PasswordBytes &password, QByteArray &picture,
                                  QString &inner_ext)
{
    // Every result other than memory_ok becomes -1, so the viewer learns that decryption failed
    // but not why.
    return commands_.decrypt_to_memory(container, inner_ext, password, picture, false) == memory_ok ? 0 : -1;
}

QString MainPictures::current_folder() const
{
    return configuration_.dir();
}

void MainPictures::refresh_file_list()
{
    window_.browser().sh_lv_refresh();
}

bool MainPictures::decrypting_to_memory() const
{
    return state_.decrypting_to_memory();
}

bool MainPictures::dock_thumbnails(QWidget *window)
{
    // Null is tested separately: if there were no thumbnails window either, a null argument would
    // compare equal to it and pass.
    if (!window || window != pictures_->thumbnails_window())
        return false;
    return window_.docking().dock_now();
}

void MainPictures::undock_thumbnails()
{
    // The button's handler runs only while the window is docked, so undocking twice does nothing
    // the second time.
    if (window_.docking().thumbnails_docked())
        window_.docking().tbn_doc_itClick();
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
    // Without panels the caller got a null rectangle above, so it must check for that before using
    // the bounds.
    return panels->undocked_bounds();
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
    window_.hide_show_right_panel(show);
}

QString MainPictures::ask_new_name(const QString &name)
{
    return commands_.file_dialogs().ask_new_name(name);
}

QString MainPictures::ask_destination(const QString &path)
{
    return browser::ask_destination_folder(prompter_, configuration_.dir(), QStringLiteral("Move all selected file. "), path,
                                           configuration_.main(&settings::MainSettings::sh), &window_);
}

int MainPictures::move_file(const QString &source, const QString &destination)
{
    return commands_.file_dialogs().move(source, destination);
}

void MainPictures::run_on_worker(std::function<void()> body, std::function<void()> end)
{
    // Both functions are moved into the launcher, so they are used up here and whatever they
    // captured must stay valid until the worker has finished with it.
    commands_.command_context().workers.run_command(std::move(body), std::move(end));
}

void MainPictures::show_selected_images()
{
    show_selected_images_file_in_panel_frm();
}

QWidget *MainPictures::main_window() const
{
    return &window_;
}

void MainPictures::stop_thumbnails()
{
    // Asks through a message to the main window instead of calling stop_folder_run directly.
    platform::post_message(main_, platform::WM_STOP_THUMBNAILS);
}

void MainPictures::thumbnails_busy(bool busy)
{
    // Every busy call needs a later one with false, or the main window is never told to resume.
    // Without a message handle nobody is told.
    if (main_)
        platform::send_message(main_, busy ? platform::WM_PAUSE_THUMBNAILS : platform::WM_RESUME_THUMBNAILS, 0, 0);
}

bool MainPictures::live_help_on() const
{
    return window_.live_help().on();
}

QCursor MainPictures::cursor(int number, Qt::CursorShape fallback) const
{
    return window_.cursor(number, fallback);
}

engine::StatusSink MainPictures::status_memo() const
{
    return main_memo(window_);
}

bool MainPictures::serious_look() const
{
    return configuration_.serious_look();
}

void MainPictures::toggle_live_help()
{
    window_.live_help().start_stop_live_help();
}

}  // namespace app
