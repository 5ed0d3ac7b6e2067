#pragma once

// The bar above a window docked into a panel, as the docking of the old
// desktop drew it: dragging the bar out of the panel or a double click on it
// floats the window; its small button closes the window.

#include <QFrame>
#include <QPoint>

class QToolButton;

namespace browser {

class DockGrip : public QFrame {
    Q_OBJECT
public:
    explicit DockGrip(QWidget *parent);

signals:
    // The window leaves the panel with its top-left corner at at (global).
    void float_requested(QPoint at);
    void close_requested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The panel the bar lies in, in global coordinates.
    QRect panel_rect() const;

    QToolButton *close_btn = nullptr;
    bool dragging_ = false;
    QPoint pressed_at_;
};

}  // namespace browser
