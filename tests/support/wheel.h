#pragma once

// A turn of the mouse wheel sent to a widget, as the pointer over it gives it.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace test_support {

// Sends a wheel turn of delta (positive: up) to target; true when a handler
// used it.
inline bool turn_wheel(QWidget *target, int delta)
{
    const QPointF at(2, 2);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    e.setAccepted(false);
    QApplication::sendEvent(target, &e);
    return e.isAccepted();
}

}  // namespace test_support
