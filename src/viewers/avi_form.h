#pragma once

// The media player "Media File.": plays one sound or video file through a
// MediaBackend, with its position and volume bars, steps, loop, tiny and
// original-size shapes, and the settings of the "AviWindow" key. A
// decrypted file it plays from memory is wiped on every way out.

#include "platform/window_messages.h"
#include "viewers/media_backend.h"
#include "viewers/owned_copy.h"
#include "viewers/player_state.h"
#include "viewers/viewer_host.h"

#include <QProgressBar>
#include <QWidget>

#include <memory>

namespace platform {
class Prompter;
}

class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;

namespace viewers {

// A bar that tells where it was clicked.
class ClickBar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
signals:
    void clicked_at(int x);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

}  // namespace viewers

namespace settings {
class ProgramSettings;
}

class Tavi_frm : public QWidget {
    Q_OBJECT
public:
    // backend null: Qt Multimedia. Reads the "AviWindow" settings; its
    // options in settings.
    explicit Tavi_frm(const settings::ProgramSettings &settings, platform::Prompter &prompter,
                      std::unique_ptr<viewers::MediaBackend> backend = nullptr, QWidget *parent = nullptr);
    ~Tavi_frm() override;
    // The main window (not owned; may be null).
    void set_host(viewers::ViewerHost *host);

    // Opens file (ext: its lower-case extension with the dot) and lays the
    // window out; false after the warning box when it cannot be played.
    // With is_temp the player owns the file and wipes it on every way out.
    bool loadOne(const QString &file, const QString &ext, bool is_temp);
    // The same for a decrypted file held in memory under name (the name the
    // user knows). The player keeps a share of bytes and wipes them when it
    // closes or cannot play them.
    bool load_memory(const QByteArray &bytes, const QString &name, const QString &ext);
    void play_it();
    void stop_now();

    // The commands of the buttons and the menu.
    void Play_btnClick();
    void pause_btnClick();
    void stop_btnClick();
    void step_back();
    void step_forward();
    void position_click(int x);
    void volume_click(int x);
    void mute_click();
    void toggle_loop();
    void makeTiny();
    void make_normal();
    void toggle_original_size();
    void hide_show_border(bool show);
    void sound_propetries_btnClick();
    // One tick of the 500 ms timer.
    void Timer1Timer();

    platform::WindowHandle handle() const { return handle_; }

    // The file and the shape it is played in.
    const viewers::PlayerState &state() const { return state_; }

    viewers::MediaBackend &backend() { return *backend_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Controls.
    QFrame *tool_pnl = nullptr;
    QToolButton *Play_btn = nullptr;
    QToolButton *pause_btn = nullptr;
    QToolButton *stop_btn = nullptr;
    QToolButton *tb_step_back = nullptr;
    QToolButton *tb_step_forw = nullptr;
    QToolButton *original_size_btn = nullptr;
    QToolButton *sound_propetries_btn = nullptr;
    QCheckBox *cb_loop = nullptr;
    viewers::ClickBar *sb_ixos = nullptr;
    QFrame *dipslay_pnl = nullptr;
    QWidget *sound_pnl = nullptr;
    QLabel *effect_lbl = nullptr;
    QFrame *position_pnl = nullptr;
    viewers::ClickBar *pb1 = nullptr;
    QStatusBar *sb1 = nullptr;
    QLabel *sb1_panels[3] = {};
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *TinyWindow1 = nullptr;
    QAction *NormalWindow1 = nullptr;
    QAction *Originalsize1 = nullptr;
    QAction *Play1 = nullptr;
    QAction *Stop1 = nullptr;
    QAction *AutoRestartloop1 = nullptr;
    QAction *Mutesound1 = nullptr;
    QAction *Closeplayer1 = nullptr;
    QAction *HideShowBorder1 = nullptr;

    // bytes null: file is read from the disk.
    bool load(const QString &file, const QByteArray *bytes, const QString &ext, bool temp);
    void build();
    void build_tool_panel();
    void build_display();
    void build_popup_menu();
    void connect_commands();
    void Resize_me();
    void resize_to_Original_size();
    void set_fixed(bool fixed);
    void set_maximize_icon(bool shown);
    void set_cursor_number(int number);
    void set_volume_percent(int percent);
    void error_box_unless(bool ok, const QString &text);

    const settings::ProgramSettings &settings_;
    platform::Prompter &prompter_;
    viewers::PlayerState state_;
    viewers::ViewerHost *host_ = nullptr;
    std::unique_ptr<viewers::MediaBackend> backend_;
    viewers::OwnedCopy copy_{settings_, prompter_};
    QByteArray memory_;
    QActionGroup *shape_group_ = nullptr;
    platform::WindowHandle handle_ = 0;
    bool released_ = false;
    bool dragging_ = false;
};
