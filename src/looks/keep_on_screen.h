#pragma once

// Small windows keep themselves on the screen when they are activated.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace settings {

// The top left corner that keeps window (its outer rectangle) on screen: a
// left or top before the screen's start becomes 5 in; a right edge past the
// screen moves the window to 5 before the edge; a bottom past the screen
// likewise. The four rules apply in this order.
QPoint keep_on_screen(const QRect &window, const QRect &screen);

// The top left corner that centres a window of size own over owner's outer
// rectangle (halves rounded to even).
QPoint centre_over(const QRect &owner, const QSize &own);

// Moves w (a top-level window) by the rule above on the screen it is on.
void keep_on_screen(QWidget *w);

}  // namespace settings
