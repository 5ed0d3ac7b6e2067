#pragma once

// The thumbnails window: thumbnail panels in rows that fit its width, chosen
// with the mouse or the arrow keys, opened in the picture viewer, renamed,
// moved or wiped from a popup menu. It floats beside the main window (one
// tick a second keeps it there) or docks into the main window.

#include "engine/password_bytes.h"
#include "viewers/panels_rules.h"
#include "viewers/thumbnail_panel.h"
#include "viewers/thumbnails_and_viewer.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

namespace platform {
class Prompter;
}
namespace engine {
struct FileWipe;
class WipeFileOps;
}

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class QToolBar;
class QToolButton;
namespace links {
class PictureHost;
}
namespace settings {
class ProgramSettings;
}

namespace viewers {
class ThumbnailWork;
}

class Tpanels_frm : public QWidget, public viewers::ThumbnailSource {
    Q_OBJECT
public:
    // The window reads its options in settings and saves its place there;
    // host (not owned) is the main window.
    Tpanels_frm(settings::ProgramSettings &settings, platform::Prompter &prompter, links::PictureHost &host,
                QWidget *parent = nullptr);
    ~Tpanels_frm() override;

    // The viewer the thumbnails open (not owned).
    void set_viewer(viewers::PictureShower *viewer) { viewer_ = viewer; }
    // The menu of the thumbnails' background (not owned; may be null).
    void set_context_menu(QMenu *menu);

    // ---- The set of thumbnails ----
    // shown: the thumbnail already decoded (and fitted), when the caller has it.
    int add_panelaki(const QByteArray &Stream, const QString &FileName, const QString &Ext,
                     const engine::PasswordBytes &Password, bool Encrypted, int Factor, int Quality,
                     const QImage &shown = QImage());
    int panelakia_count() const override { return int(panels_.size()); }
    TPanelaki *panel(int index) const;
    int get_panel_info(int Index, QString &FileName, bool &Encrypted, engine::PasswordBytes &Password) override;
    int get_prev_next(int Index, bool &HasNext, bool &HasPrev) override;
    int get_selected() const;
    void clear_selected();
    void select_panel(int index);
    void bash_a_panel(int Index);
    void clear_all_images();
    void arrange_panels();
    void scroll(bool Up);
    void scroll_to_end();

    // The maker on a plain picture file, then the thumbnail added; its
    // index or -1.
    int thumbnail_file_to_panels(const QString &FileName, const QString &Ext);
    // Thumbnails of plain picture files made on worker threads and added in
    // the order of paths as they are made; returns at once. arrived gets
    // each file's index (-1: none made) and may stop the work; ended says
    // whether the batch was stopped. Clear, closing the window and a stop
    // end the work.
    void thumbnail_files(const QStringList &paths, std::function<bool(const QString &, int)> arrived,
                         std::function<void(bool)> ended);
    void stop_thumbnail_files();
    bool making_thumbnails() const;
    // The number of worker threads that make them.
    int thumbnail_threads() const;
    // The maker on a picture held in memory (of a container) for the size
    // and quality now chosen; the index or -1.
    int thumbnail_stream(const QByteArray &Source, const QString &FileName, const QString &Ext,
                         const engine::PasswordBytes &Password, bool Encrypted);

    // ---- Window ----
    void pop_the_menu(const QString &Path, bool Encrypted, int Factor, int Quality,
                      const QString &FileSizeText, int ThumbSize, int Id);
    void readIni();
    void WriteIni();
    void Timer1Timer();
    void set_timer(bool on);
    void set_status_text(int panel, const QString &text);
    QString status_text(int panel) const;
    // Opens the thumbnail in the viewer; missing_tail ends the missing-file
    // box.
    void open_panel(int index, const QString &missing_tail);
    void panel_pressed(TPanelaki *p, Qt::MouseButton button);
    void set_docked(bool docked);
    void set_stay_on_top(bool on);
    void set_cursor_to_all_controls(const QCursor &cursor);
    // The toolbar drawn again (the plain or the paper look) and the cursors
    // of live help (on) or the arrow.
    void refresh_looks(bool live_help);
    void show_toolbar_captions(bool on);
    // Where the window floats again when undocked: its last floating place,
    // wide enough for four thumbnails of the size chosen.
    QRect undocked_bounds() const;

    // ---- Thumbnail size ----
    // The size of the thumbnails shown, and the size and JPEG quality that
    // new thumbnails are made for (the size the window takes at the next
    // clearing).
    QSize thumb_box() const { return QSize(thumb_w, thumb_h); }
    QSize new_thumb_box() const { return QSize(new_thumb_w, new_thumb_h); }
    int new_thumb_quality() const { return quality; }
    // The size dialog's choice: taken at once when no thumbnail is shown.
    void choose_thumb_size(const QSize &size, int Quality);
    // Thumbnails in a row as last arranged.
    int column_count() const { return columns; }

    void viewer_closed() override;
    void set_slide_button(bool down, bool enabled) override;

    // The popup's commands act on the thumbnail at index, as after a right
    // click on it.
    void set_popup_target(int index);
    // The file operations of the popup's wipe (not owned; none: the real
    // ones).
    void set_wipe_ops(engine::WipeFileOps *ops) { wipe_ops_ = ops; }
    // The popup's commands on popup_target.
    void Viewimage1Click();
    void Rename1Click();
    void MoveFile1Click();
    void DeleteFile1Click();
    void slide_show_btnClick();
    void Left_btnClick();
    void right_btnClick();
    void dock_btnClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of the window, made once by the constructor.
    void build_toolbar();
    void build_thumbnail_area();
    void build_status_bar();
    void build_popup_menu();
    void start_watching();

    bool keyDown(QKeyEvent *event);
    void renumber();
    // The position of p, -1 when it is not a thumbnail of this window.
    int index_of(const TPanelaki *p) const;
    // Removes the thumbnails whose files left folder (wiped, moved,
    // encrypted, deleted by another program).
    void folder_changed(const QString &folder);
    // The popup's wipe of path has ended; wiped is its thumbnail.
    void wipe_ended(const engine::FileWipe &wipe, const QString &path, const QPointer<TPanelaki> &wiped);
    // Places the panel at index in its slot without moving the others.
    void place_panel(int index);
    void follow_main_window();
    void update_stick_buttons();

    int thumb_w = 110;
    int thumb_h = 90;
    int new_thumb_w = 110;
    int new_thumb_h = 90;
    int quality = 65;  // the size dialog's quality for new thumbnails
    int columns = 1;
    bool keep_beside_main = true;
    bool stick_left = false;
    bool stick_right = false;
    QRect floating_bounds;

    struct PopupTarget {
        QString path;
        bool encrypted = false;
        int id = -1;
    } popup_target;

    QToolBar *panels_frm_tb1 = nullptr;
    QAction *dock_btn = nullptr;
    QAction *clear_all_images_btn = nullptr;
    QAction *Left_btn = nullptr;
    QAction *right_btn = nullptr;
    QAction *slide_show_btn = nullptr;
    QAction *tbn_stop_thubing = nullptr;
    QScrollArea *container_panel = nullptr;
    QWidget *panel_pics = nullptr;
    QLabel *sb_name = nullptr;
    PercentPanel *sb_count = nullptr;
    QLabel *sb_enc = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *panelaki_pop_menu = nullptr;
    QAction *fn1 = nullptr, *Enc1 = nullptr, *Factor1 = nullptr, *fsizemenu1 = nullptr, *humbsize1 = nullptr;

    settings::ProgramSettings &settings_;
    platform::Prompter &prompter_;
    links::PictureHost &host_;
    engine::WipeFileOps *wipe_ops_ = nullptr;
    // Thumbnails are being made or no longer (the main window holds back
    // its folder run meanwhile).
    const std::function<void(bool)> busy_;
    std::vector<TPanelaki *> panels_;
    viewers::PictureShower *viewer_ = nullptr;
    viewers::ThumbnailWork *work_ = nullptr;
    QFileSystemWatcher *folders_ = nullptr;  // the folders of the thumbnails' files
    bool docked_ = false;
    QPointer<QMenu> context_menu_;
};
