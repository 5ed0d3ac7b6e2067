/*
 * Makes the thumbnails window, the viewer and the size dialog, links the first two to each other
 * and passes the calls of links::PictureLink on to them. PicturesPart offers the thumbnails calls
 * as a links::ViewerLink and works through the PictureLink interface, not the windows. The windows
 * are held in QPointers, which turn null when a window is destroyed elsewhere, so forwarding
 * methods test the pointer and otherwise do nothing or return a neutral value.
 */
#include "viewers/pictures.h"

#include "dialogs/window_helpers.h"
#include "viewers/change_pnl_wid_form.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"
#include "viewers/viewer_options.h"

#include <QAction>
#include <QToolBar>

namespace viewers {

links::ViewerKinds PicturesPart::available() const
{
    links::ViewerKinds kinds;
    kinds.thumbnails = pictures_.available();
    return kinds;
}

int PicturesPart::add_picture_thumbnail(const QByteArray &picture, const QString &container,
                                        const QString &inner_ext, const engine::PasswordBytes &password)
{
    // Folds the result into success or failure: 0 or above, say 3, becomes 0, and a negative one
    // becomes -1.
    return pictures_.thumbnail_decrypted(picture, container, inner_ext, password) >= 0 ? 0 : -1;
}

// part_ is given *this while the object is still being built, which works because PicturesPart's
// constructor only stores the reference. host is kept by reference too and must outlive this
// object.
Pictures::Pictures(settings::ProgramSettings &program, platform::Prompter &prompter, links::PictureHost &host,
                   QWidget *parent)
    : host_(host), part_(*this, host)
{
    panels_ = new Tpanels_frm(program, prompter, host);
    viewer_ = new Tpic_frm(program, prompter, host);
    viewer_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Each of the two windows is given the other, so both must exist before this step.
    panels_->set_viewer(viewer_);
    viewer_->set_thumbnails(panels_);
    size_dialog_ = new Tchange_pnl_wid_frm(panels_, parent);
    viewer_->set_slide_show_delay(option_slide_delay(program));
}

Pictures::~Pictures()
{
    // A window already destroyed, such as a dialog freed by its parent, has left its QPointer
    // null, and deleting null does nothing. The dialog was given the thumbnails window, so it goes
    // before it.
    delete size_dialog_.data();
    delete viewer_.data();
    delete panels_.data();
}

Tpanels_frm *Pictures::panels() const
{
    return panels_;
}

Tpic_frm *Pictures::viewer() const
{
    return viewer_;
}

Tchange_pnl_wid_frm *Pictures::size_dialog() const
{
    return size_dialog_;
}

void Pictures::set_context_menu(QMenu *menu)
{
    if (panels_)
        panels_->set_context_menu(menu);
}

void Pictures::show_thumbnails(bool stay_on_top)
{
    if (!panels_)
        return;
    panels_->set_stay_on_top(stay_on_top);
    panels_->show();
    if (stay_on_top)
        panels_->raise();
}

int Pictures::thumbnail_count() const
{
    // With the window gone the count is 0, which makes PicturesPart::has_thumbnails false.
    return panels_ ? panels_->panelakia_count() : 0;
}

void Pictures::clear_thumbnails()
{
    if (panels_)
        panels_->clear_all_images();
}

void Pictures::remove_thumbnail(int index)
{
    if (panels_)
        panels_->bash_a_panel(index);
}

void Pictures::arrange_thumbnails()
{
    if (panels_)
        panels_->arrange_panels();
}

int Pictures::thumbnail_file(const QString &path, const QString &ext)
{
    return panels_ ? panels_->thumbnail_file_to_panels(path, ext) : -1;
}

void Pictures::thumbnail_files(const QStringList &paths, ThumbnailArrived arrived, ThumbnailsEnded ended)
{
    // Without a window arrived is not called, but ended still is, with true, so a caller waiting
    // for the end is not left waiting. An empty ended is skipped.
    if (panels_)
        panels_->thumbnail_files(paths, std::move(arrived), std::move(ended));
    else if (ended)
        ended(true);
}

void Pictures::stop_thumbnail_files()
{
    if (panels_)
        panels_->stop_thumbnail_files();
}

int Pictures::thumbnail_decrypted(const QByteArray &picture, const QString &container, const QString &inner_ext,
                                  const engine::PasswordBytes &password)
{
    return panels_ ? panels_->thumbnail_stream(picture, container, inner_ext, password, true) : -1;
}

void Pictures::set_thumbnail_timer(bool on)
{
    if (panels_)
        panels_->set_timer(on);
}

void Pictures::set_thumbnail_status(int panel, const QString &text)
{
    if (panels_)
        panels_->set_status_text(panel, text);
}

void Pictures::scroll_thumbnails_to_end()
{
    if (panels_)
        panels_->scroll_to_end();
}

void Pictures::show_thumb_size_dialog()
{
    if (size_dialog_)
        size_dialog_->exec();
}

QWidget *Pictures::thumbnails_window()
{
    return panels_;
}

void Pictures::thumbnails_docked(bool docked)
{
    if (panels_)
        panels_->set_docked(docked);
}

void Pictures::set_thumbnails_on_top(bool on)
{
    if (panels_)
        panels_->set_stay_on_top(on);
}

bool Pictures::view_picture(const QString &path)
{
    return viewer_ && viewer_->show_picture(path, false, engine::PasswordBytes(), 0);
}

void Pictures::keep_viewer_on_top()
{
    if (!viewer_)
        return;
    settings::set_stays_on_top(viewer_, true);
    // A hidden viewer only gets the flag; it is neither shown nor raised.
    if (viewer_->isVisible())
        viewer_->raise();
}

void Pictures::set_slide_show_delay(int seconds)
{
    if (viewer_)
        viewer_->set_slide_show_delay(seconds);
}

void Pictures::refresh_looks()
{
    // Asked once, so both windows get the same answer.
    const bool live_help = host_.live_help_on();
    if (viewer_)
        viewer_->refresh_looks(live_help);
    if (panels_)
        panels_->refresh_looks(live_help);
}

void Pictures::show_toolbar_captions(bool on)
{
    if (viewer_)
        viewer_->show_toolbar_captions(on);
    if (panels_)
        panels_->show_toolbar_captions(on);
}

}  // namespace viewers
