/*
 * Watches the application's events and answers F1 for widgets outside the main window, letting
 * other events pass.
 */
#include "app/help_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace app {

HelpKey::HelpKey(QWidget *main, std::function<void()> on_f1)
    : QObject(main), main_(main), on_f1_(std::move(on_f1))
{
    qApp->installEventFilter(this);
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
        return false;
    // A key press also passes through window objects that are no widgets; those are let through.
    auto *w = qobject_cast<QWidget *>(watched);
    if (w == nullptr || w->window() == main_)
        return false;
    on_f1_();
    return true;
}

}  // namespace app
