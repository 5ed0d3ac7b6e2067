#include "settings/paint_throttle.h"

namespace settings {

PaintThrottle::PaintThrottle(QList<QWidget *> widgets, QObject *parent, int interval_ms)
    : QObject(parent)
{
    for (QWidget *w : widgets)
        widgets_.append(w);
    timer_.setSingleShot(true);
    timer_.setInterval(interval_ms);
    connect(&timer_, &QTimer::timeout, this, [this] { interval_ended(); });
}

void PaintThrottle::changed()
{
    if (!timer_.isActive()) {
        // A change after a quiet spell paints as usual and opens an interval.
        timer_.start();
        return;
    }
    if (holding_)
        return;
    holding_ = true;
    for (QWidget *w : widgets_)
        if (w)
            w->setUpdatesEnabled(false);
}

void PaintThrottle::flush()
{
    if (!holding_)
        return;
    holding_ = false;
    // Enabling updates again repaints each widget once.
    for (QWidget *w : widgets_)
        if (w)
            w->setUpdatesEnabled(true);
}

void PaintThrottle::interval_ended()
{
    if (!holding_)
        return;
    flush();
    // Changes keep coming: the next ones wait for the next interval.
    timer_.start();
}

}  // namespace settings
