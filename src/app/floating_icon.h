#pragma once

// The floating icon: the main window's small form, a 66 x 66 picture without
// a border that stays above the other windows. Files dropped on it go to the
// main window's drop path; its popup menu brings the full window back,
// minimizes, opens the help or ends the program.

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace settings {
class MenuLook;
}

class QAction;
class QDropEvent;
class QMenu;

namespace app {

class FloatingIcon : public QWidget {
    Q_OBJECT
public:
    // Gets the drag enter, drag move and drop events that reach the icon,
    // ignored; it accepts those it takes.
    using DropHandler = std::function<void(QDropEvent *)>;
    // look: its menu's (outliving the icon).
    FloatingIcon(settings::MenuLook &look, DropHandler drops, QWidget *parent = nullptr);

    static constexpr int kSide = 66;

    // Shows the icon with its top-left corner at at (an edge below 0 goes to 5).
    void show_at(QPoint at);
    static QPoint placed(QPoint at);

signals:
    void full_size_requested();
    void minimize_requested();
    void help_requested();
    void exit_requested();
    void about_requested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void pass_on(QDropEvent *event);

    DropHandler drops_;
    QPixmap picture_;
    QMenu *pop_up_vanish = nullptr;
    QAction *Runasnormalwindow1 = nullptr;
    QAction *Minimize1 = nullptr;
    QAction *Help1 = nullptr;
    QAction *Exit1 = nullptr;
};

}  // namespace app
