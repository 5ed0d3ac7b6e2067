/*
 * Draws a thin grip bar and turns mouse gestures on it into signals asking to float or close the
 * window. It moves nothing itself; whoever is connected acts on the signals. A left press records
 * the starting point, and the matching release decides whether the drag counted. Positions are
 * compared in global coordinates, because the pointer may be outside the bar by then.
 */
#include "browser/dock_grip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace browser {

namespace {

constexpr int kHeight = 14;

}  // namespace

DockGrip::DockGrip(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("dock_grip"));
    setFixedHeight(kHeight);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Drag out of the panel, or double click, to float this window."));
    close_btn = new QToolButton(this);
    close_btn->setObjectName(QStringLiteral("dock_grip_close"));
    close_btn->setAutoRaise(true);
    close_btn->setFixedSize(kHeight, kHeight);
    close_btn->setIconSize(QSize(kHeight - 4, kHeight - 4));
    close_btn->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // Without its own cursor the button would inherit the bar's open hand.
    close_btn->setCursor(Qt::ArrowCursor);
    close_btn->setToolTip(QStringLiteral("Close"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(close_btn);
    connect(close_btn, &QToolButton::clicked, this, &DockGrip::close_requested);
}

void DockGrip::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // Two grooves across the bar, up to its button.
    QPainter p(this);
    const int right = close_btn->geometry().left() - 3;
    // With a height of 14 the dark lines lie at y 5 and 8, each with a light line just below, at 6
    // and 9, which gives the engraved look.
    for (int y : {kHeight / 2 - 2, kHeight / 2 + 1}) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(2, y, right, y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(2, y + 1, right, y + 1);
    }
}

QRect DockGrip::panel_rect() const
{
    // A bar without a parent measures against itself.
    const QWidget *panel = parentWidget() ? parentWidget() : this;
    return QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
}

void DockGrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    pressed_at_ = event->globalPosition().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void DockGrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    // The drag ends here whether or not it leads to floating. Floating needs both a distance of at
    // least the platform's drag threshold and an end point outside the panel, so a slightly shaky
    // click does nothing.
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    const QPoint at = event->globalPosition().toPoint();
    // A drag that ends inside the panel leaves the window docked.
    if ((at - pressed_at_).manhattanLength() >= QApplication::startDragDistance() && !panel_rect().contains(at))
        emit float_requested(at);
}

void DockGrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers the second press as this event, not as a press. With the flag cleared, the
    // release that follows cannot ask for floating a second time.
    dragging_ = false;
    emit float_requested(panel_rect().topLeft());
}

}  // namespace browser
