#pragma once

// The main window's state as the auxiliary windows follow it. Every call
// does nothing for a null window.

class QWidget;

namespace looks {

// True when window exists and is minimised.
bool is_minimized(const QWidget *window);
// Minimises window (to the task bar).
void minimize(QWidget *window);
// Repaints and shows window, restoring it when it is minimised.
void restore(QWidget *window);

}  // namespace looks
