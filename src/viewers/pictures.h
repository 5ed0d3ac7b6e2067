#pragma once

// The thumbnails window, its size dialog and the picture viewer, made
// together and offered to the main window and the browser through
// links::PictureLink, and to the commands as the thumbnails part of the
// viewers (links::ViewerLink).

#include "links/picture_link.h"
#include "links/viewer_link.h"

#include <QPointer>

namespace platform {
class Prompter;
}

class QMenu;
class QWidget;
class Tchange_pnl_wid_frm;
class Tpanels_frm;
class Tpic_frm;
namespace settings {
class ProgramSettings;
}

namespace viewers {

// The thumbnails calls of links::ViewerLink, answered by pictures and host.
class PicturesPart : public links::ViewerLink {
public:
    PicturesPart(links::PictureLink &pictures, links::PictureHost &host) : pictures_(pictures), host_(host) {}
    links::ViewerKinds available() const override;
    int add_picture_thumbnail(const QByteArray &picture, const QString &container, const QString &inner_ext,
                              const engine::PasswordBytes &password) override;
    void arrange_thumbnails() override { pictures_.arrange_thumbnails(); }
    bool has_thumbnails() const override { return pictures_.thumbnail_count() > 0; }
    void show_thumbnails(bool stay_on_top) override { pictures_.show_thumbnails(stay_on_top); }
    void show_selected_images() override { host_.show_selected_images(); }

private:
    links::PictureLink &pictures_;
    links::PictureHost &host_;
};

class Pictures : public links::PictureLink {
public:
    // The windows are made hidden; the size dialog's owner is parent. The
    // windows read their options in settings and reach the main window
    // through host (not owned).
    Pictures(settings::ProgramSettings &settings, platform::Prompter &prompter, links::PictureHost &host,
             QWidget *parent = nullptr);
    ~Pictures() override;
    Pictures(const Pictures &) = delete;
    Pictures &operator=(const Pictures &) = delete;

    // The windows as the thumbnails part of the viewers.
    links::ViewerLink &viewer_part() { return part_; }

    Tpanels_frm *panels() const;
    Tpic_frm *viewer() const;
    Tchange_pnl_wid_frm *size_dialog() const;
    // The menu of the thumbnails' background (the options window's).
    void set_context_menu(QMenu *menu);

    bool available() const override { return true; }
    void show_thumbnails(bool stay_on_top) override;
    int thumbnail_count() const override;
    void clear_thumbnails() override;
    void remove_thumbnail(int index) override;
    void arrange_thumbnails() override;
    int thumbnail_file(const QString &path, const QString &ext) override;
    void thumbnail_files(const QStringList &paths, ThumbnailArrived arrived, ThumbnailsEnded ended) override;
    void stop_thumbnail_files() override;
    int thumbnail_decrypted(const QByteArray &picture, const QString &container, const QString &inner_ext,
                            const engine::PasswordBytes &password) override;
    void set_thumbnail_timer(bool on) override;
    void set_thumbnail_status(int panel, const QString &text) override;
    void scroll_thumbnails_to_end() override;
    void show_thumb_size_dialog() override;
    QWidget *thumbnails_window() override;
    void thumbnails_docked(bool docked) override;
    void set_thumbnails_on_top(bool on) override;
    bool view_picture(const QString &path) override;
    void keep_viewer_on_top() override;
    void set_slide_show_delay(int seconds) override;
    void refresh_looks() override;
    void show_toolbar_captions(bool on) override;

private:
    QPointer<Tpanels_frm> panels_;
    QPointer<Tpic_frm> viewer_;
    QPointer<Tchange_pnl_wid_frm> size_dialog_;
    links::PictureHost &host_;
    PicturesPart part_;
};

}  // namespace viewers
