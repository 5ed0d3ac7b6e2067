#pragma once

// The picture viewer: one picture at a time, from a plain file or from a
// container decrypted into memory (it never reaches the disk), fitted, at
// its own size or zoomed; previous and next thumbnail, full screen, colour
// tools, rotation, saving as BMP, the wallpaper and the slide show.

#include "viewers/pic_rules.h"
#include "viewers/picture_decoder.h"
#include "viewers/thumbnails_and_viewer.h"

#include <QImage>
#include <QWidget>

namespace platform {
class OutputFileOps;
class Prompter;
}

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolBar;
namespace links {
class PictureHost;
}
namespace settings {
class ProgramSettings;
}

class Tpic_frm : public QWidget, public viewers::PictureShower {
    Q_OBJECT
public:
    // The viewer reads its options in settings; host (not owned) is the
    // main window.
    Tpic_frm(const settings::ProgramSettings &settings, platform::Prompter &prompter, links::PictureHost &host,
             QWidget *parent = nullptr);
    ~Tpic_frm() override;

    // The thumbnails previous, next and the slide show step through (not
    // owned).
    void set_thumbnails(viewers::ThumbnailSource *thumbnails) { thumbnails_ = thumbnails; }
    // The file operations of the pictures it saves (not owned; by default
    // the real ones).
    void set_outputs(platform::OutputFileOps *outputs) { outputs_ = outputs; }

    bool load_file(const QString &FileName, bool Encrypted, const engine::PasswordBytes &Password, int PanelIndex);
    void load_strm(const QByteArray &Stream, const QString &Ext, const QString &FileName);
    bool show_picture(const QString &file_name, bool encrypted, const engine::PasswordBytes &password, int index) override;
    void next_pnl();
    void prev_pnl();
    void postion_image(bool Center);
    void do_recalc_if_needed();
    void do_full_screen();
    void do_normal_screen();
    void set_cur(int cursor_number);

    void tb_fit_imageClick();
    void tb_full_szClick();
    void tb_zoom_inClick();
    void tb_zoom_outClick();
    void tb_enhanceClick();

    // Colour tools, rotation, saving and the wallpaper.
    void set_colors(int R, int G, int B, int Mode);
    void rotate_img_btnClick();
    bool Save_file(const QString &FileName);
    void Save_file_btnClick();
    void wallpaper_btnClick();

    void start_slide_show() override;
    void stop_slide_show() override;
    void slide_show_tmrTimer();
    bool slide_show_running() const;
    void set_slide_show_delay(int seconds);

    // What the viewer shows now.
    const QImage &picture() const { return picture_; }
    bool picture_from_container() const { return from_container_; }
    viewers::ViewMode mode() const { return mode_; }
    const viewers::Zoom &zoom() const { return zoom_; }
    bool is_full_screen() const { return full_screen_; }
    int current_index() const { return current_index_; }
    QString status_text(int panel) const;

    // The live-help item, the cursors (live_help: the live-help cursor) and
    // the toolbar (the plain or the paper look) drawn again.
    void refresh_looks(bool live_help);
    void show_toolbar_captions(bool on);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyDown(QKeyEvent *event);
    void set_status(int panel, const QString &text);
    void show_picture_image(const QImage &image);
    void clear_picture();
    void load_decoded(const QByteArray &bytes, viewers::PictureKind kind, bool from_file,
                      const QString &FileName);
    void apply_mode_checks();
    // The parts of the window, made once by the constructor.
    void build_toolbar();
    QHBoxLayout *build_picture_area();
    void build_status_row();
    void build_popup_menu();
    void connect_commands();
    void build_colors_panel();
    void step_scroll_bars(int dx, int dy);
    void centre_scroll_bars();

    QToolBar *tb1 = nullptr;
    QAction *prev_btn = nullptr, *next_btn = nullptr, *tb_full_sz = nullptr, *tb_fit_image = nullptr,
            *tb_zoom_in = nullptr, *tb_zoom_out = nullptr, *tb_enhance = nullptr, *slide_show_btn = nullptr,
            *full_scr_btn = nullptr;
    QScrollArea *panel1 = nullptr;
    QWidget *canvas = nullptr;
    QLabel *im = nullptr;
    QPushButton *close_on_image_btn = nullptr;
    QWidget *colors_panel = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *sb[4] = {};
    QPushButton *close_btn = nullptr;
    QMenu *pic_popup = nullptr;
    QAction *Nextimage1 = nullptr, *Previousimage1 = nullptr, *FittoScreen1 = nullptr, *Fullsize1 = nullptr,
            *FullScreen1 = nullptr, *EnableLiveHelp1 = nullptr;
    QTimer *slide_show_tmr = nullptr;

    const settings::ProgramSettings &settings_;
    platform::Prompter &prompter_;
    links::PictureHost &host_;
    viewers::ThumbnailSource *thumbnails_ = nullptr;
    QImage picture_;
    bool from_container_ = false;
    platform::OutputFileOps *outputs_ = nullptr;
    viewers::ViewMode mode_ = viewers::ViewMode::Fit;
    viewers::Zoom zoom_;
    bool full_screen_ = false;
    int current_index_ = 0;
    QPoint drag_;
    bool dragging_ = false;
};
