/*
 * Keeps the single record through which other windows reach the main window, with helpers that
 * check the window or cursor callback before using it.
 */
#include "links/main_window_link.h"

namespace settings {

MainWindowLink &main_window_link()
{
    static MainWindowLink link;
    return link;
}

bool main_window_minimized()
{
    QWidget *w = main_window_link().window;
    return w && (w->windowState() & Qt::WindowMinimized);
}

void minimize_application()
{
    if (QWidget *w = main_window_link().window)
        w->showMinimized();
}

QCursor program_cursor(int number, Qt::CursorShape fallback)
{
    const MainWindowLink &link = main_window_link();
    return link.cursor ? link.cursor(number) : QCursor(fallback);
}

void restore_main_window()
{
    QWidget *w = main_window_link().window;
    if (!w)
        return;
    w->update();
    // showNormal() would also undo a maximised state, so only a minimised window gets it.
    if (w->windowState() & Qt::WindowMinimized)
        w->showNormal();
    else
        w->show();
}

}  // namespace settings
