#pragma once

// The program's toolbar background: the "papera" bitmap as a pattern, or a
// plain colour while the main window's plain look is on (or the bitmap is
// missing).

#include <QColor>

class QToolBar;

namespace settings {

// bar paints its background so from now on; its buttons paint over it.
void paper_toolbar(QToolBar *bar, const QColor &plain);

}  // namespace settings
