#pragma once

// The main window: the toolbar, the menus, the keys, the browser in the left
// panel, the status memo and the docking site on the right. It keeps its
// controls to itself (each has an object name) and hands every command that
// is not its own frame's to its host (app::WindowHost, the application
// object).

#include "app/live_help_switch.h"
#include "app/main_window_tables.h"
#include "app/program_resources.h"
#include "app/thumbnails_docking.h"
#include "app/view_menus.h"
#include "looks/cursor_source.h"
#include "looks/menu_look.h"
#include "links/browser_link.h"

#include <QMainWindow>

#include <memory>

namespace platform {
class OutputFileOps;
class Prompter;
}

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QVBoxLayout;

namespace settings {
class ProgramSettings;
struct RunWindows;
}
namespace app {
class FloatingIcon;
class StatusMemoView;
class WindowHost;
}

class Tcrypt_frm : public QMainWindow, public looks::CursorSource {
    Q_OBJECT
public:
    // settings: the program's settings (the view menus' sort order);
    // windows: the run's other windows (the window's frame shows some).
    Tcrypt_frm(app::WindowHost &host, settings::ProgramSettings &settings, settings::RunWindows &windows,
               platform::Prompter &prompter, QWidget *parent = nullptr);
    ~Tcrypt_frm() override;

    // The browser, placed into the left panel; the window keeps it.
    void set_browser(std::unique_ptr<BrowserLink> browser);
    BrowserLink &browser() { return *browser_; }
    // A menu item of the main menu by its name (nullptr when none).
    QAction *menu_action(const char *name) const;
    // Runs the command of a toolbar button, menu item or key.
    void run_command(app::Command command);

    // ---- Status memo ----
    void into_m3(const QString &Text);
    void clear_m3();
    // The memo's text, lines still waiting to be shown included.
    QString m3_text();
    // Capacity of the status memo in characters (tests make it small).
    void set_memo_capacity(qsizetype c);

    // ---- Layout, busy state and looks ----
    void show_hide_panel_memos(bool Show);
    void hide_show_right_panel(bool Show);
    // The busy look: the title and the cursors (wait_onoff is the same).
    void wait_onoff(bool On, int Cursor);
    void set_busy_look(bool On, int Cursor);
    void set_cursor_to_all_controls(int Cursor);
    // Loads the toolbar's pattern and the cursors; the box when one fails.
    void load_resources();
    QCursor cursor(int number) const { return resources_.cursor(number); }
    QCursor cursor(int number, Qt::CursorShape) const override { return cursor(number); }
    // Toolbar captions on or off.
    void show_captions(bool on);
    // The toolbar paints itself again in the look of the moment.
    void repaint_toolbar();
    // Brings the window up when it is minimized or maximized.
    void bring_up();
    // Shows the window again after the program hid it: never minimised
    // (an Esc before it hid leaves no trace), raised and active.
    void show_again();

    app::ThumbnailsDocking &docking() { return *docking_; }
    app::ViewMenus &view_menus() { return view_menus_; }
    app::LiveHelpSwitch &live_help() { return *live_help_; }

    // ---- The floating icon ----
    // Full false shrinks the window into the icon at (X, Y), true brings
    // the full window back.
    void kripseme(bool Full, int X, int Y);
    bool is_iconed() const { return is_iconed_; }
    app::FloatingIcon *floating_icon() const { return floating_icon_; }
    // The look of the program's menus (the window's, its floating icon's
    // and the browser's).
    settings::MenuLook &menu_look() { return menu_look_; }

    // The window has been closed for good (the run is ending).
    bool has_closed() const { return closing_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // outputs: what the docked switch is stored through.
    void build_layout(settings::RunWindows &windows, platform::OutputFileOps *outputs);
    void build_toolbar();
    void offer_cut_off_buttons();
    void build_menus();
    bool window_key(QKeyEvent *key);
    void Vanish1Click();

    app::WindowHost &host_;
    platform::Prompter &prompter_;
    app::ProgramResources resources_;
    settings::MenuLook menu_look_;
    std::unique_ptr<BrowserLink> browser_;
    QVBoxLayout *browser_slot_ = nullptr;
    app::StatusMemoView *memo_ = nullptr;
    app::ViewMenus view_menus_;
    app::ThumbnailsDocking *docking_ = nullptr;
    app::LiveHelpSwitch *live_help_ = nullptr;
    app::FloatingIcon *floating_icon_ = nullptr;
    bool is_iconed_ = false;
    bool closing_ = false;
    int cursor_shown_ = -1;
};
