/*
 * Reads and changes a window's minimised state through Qt.
 */
#include "looks/window_state.h"

#include <QWidget>

namespace looks {

bool is_minimized(const QWidget *window)
{
    return window && (window->windowState() & Qt::WindowMinimized);
}

void minimize(QWidget *window)
{
    if (window)
        window->showMinimized();
}

void restore(QWidget *window)
{
    if (!window)
        return;
    window->update();
    // showNormal would also undo a maximised state, so a window that is not minimised gets plain
    // show.
    if (is_minimized(window))
        window->showNormal();
    else
        window->show();
}

}  // namespace looks
