#pragma once

// Live help on and off: the main window's button and menu item, the options
// window's switch, the program's cursor and the bubble that shows a
// control's help entry while it is on.

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QToolButton;
class Tbubble_frm;
namespace looks {
class CursorSource;
}
namespace settings {
struct RunWindows;
}

namespace app {

class LiveHelpSwitch : public QObject {
public:
    // set_cursor gives every control of the main window (and the windows
    // that follow its looks) a cursor number;
    // windows: the options window and the bubble (made here when the run
    // has none), which takes its cursors from cursors.
    LiveHelpSwitch(QToolButton *button, QAction *item, std::function<void(int)> set_cursor,
                   settings::RunWindows &windows, const looks::CursorSource &cursors, QObject *parent);
    ~LiveHelpSwitch() override;

    bool on() const { return on_; }
    void start_stop_live_help();

private:
    bool on_ = false;
    QToolButton *button_;
    QAction *item_;
    std::function<void(int)> set_cursor_;
    settings::RunWindows &windows_;
    std::unique_ptr<Tbubble_frm> owned_bubble_;
};

}  // namespace app
