/*
 * Filters the whole application's events, offers vertical wheel turns over widgets to a handler
 * and swallows those it uses; a separate test recognises the thumbnails by walking up the parents'
 * object names.
 */
#include "app/docked_wheel.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace app {

bool is_over_thumbnails(const QWidget *w)
{
    for (; w != nullptr; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name == QLatin1String("container_panel") || name == QLatin1String("panel_pics"))
            return true;
        // The window's own name has been tested by now; its parents belong to another window.
        if (w->isWindow())
            break;
    }
    return false;
}

DockedWheel::DockedWheel(Handler handler, QObject *parent) : QObject(parent), handler_(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool DockedWheel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    // A purely sideways turn gives 0 and passes on; 120 counts as up, -120 as down.
    const int turn = wheel->angleDelta().y();
    // The wheel goes to the control under the pointer.
    if (turn == 0 || !handler_(static_cast<QWidget *>(watched), turn > 0))
        return QObject::eventFilter(watched, event);
    wheel->accept();
    return true;
}

}  // namespace app
