#pragma once

// Small helpers the auxiliary windows share.

class QProgressBar;
class QWidget;

namespace settings {

// Switches a window's stay-on-top style, keeping it shown when it was.
void set_stays_on_top(QWidget *w, bool on);

// The next position of an activity bar that starts over when it passes its
// maximum.
int step_wrapping(int position, int step, int minimum, int maximum);
void step_wrapping(QProgressBar *bar, int step);

}  // namespace settings
