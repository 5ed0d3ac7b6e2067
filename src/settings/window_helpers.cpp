#include "settings/window_helpers.h"

#include <QProgressBar>
#include <QWidget>

namespace settings {

void set_stays_on_top(QWidget *w, bool on)
{
    if (!w || bool(w->windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        w->show();
}

int step_wrapping(int position, int step, int minimum, int maximum)
{
    const int next = position + step;
    if (next < minimum)
        return minimum;
    if (next > maximum) {
        const int span = maximum - minimum;
        return span > 0 ? minimum + (next - minimum) % span : minimum;
    }
    return next;
}

void step_wrapping(QProgressBar *bar, int step)
{
    if (bar)
        bar->setValue(step_wrapping(bar->value(), step, bar->minimum(), bar->maximum()));
}

}  // namespace settings
