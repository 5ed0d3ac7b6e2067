/*
 * Works out where a window must go to stay on its screen or to sit centred over another, and moves
 * a widget there only when its place changes.
 */
#include "looks/keep_on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace settings {

QPoint keep_on_screen(const QRect &window, const QRect &screen)
{
    int left = window.left() - screen.left();
    int top = window.top() - screen.top();
    const int w = window.width();
    const int h = window.height();
    if (left < 0)
        left = 5;
    if (top < 0)
        top = 5;
    // A window 300 wide at 900 on a screen 1024 wide goes to 1024 - 300 - 5 = 719. A window wider
    // than the screen ends with a negative left, since this rule runs after the left one.
    if (left + w > screen.width())
        left = screen.width() - w - 5;
    if (top + h > screen.height())
        top = screen.height() - h - 5;
    return {screen.left() + left, screen.top() + top};
}

QPoint centre_over(const QRect &owner, const QSize &own)
{
    // A difference of 5 gives 2 and one of 7 gives 4.
    const auto half = [](int d) { return static_cast<int>(std::nearbyint(d / 2.0)); };
    return {owner.left() + half(owner.width() - own.width()),
            owner.top() + half(owner.height() - own.height())};
}

void keep_on_screen(QWidget *w)
{
    if (!w)
        return;
    QScreen *screen = w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // For a top-level window frameGeometry and move both count the frame, so the result needs no
    // correction.
    const QPoint p = keep_on_screen(w->frameGeometry(), screen->geometry());
    if (p != w->frameGeometry().topLeft())
        w->move(p);
}

}  // namespace settings
