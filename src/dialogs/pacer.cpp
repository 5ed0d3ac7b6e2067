/*
 * A single-shot timer marks the interval after an update; requests during it only set a flag,
 * which the timeout turns into one update.
 */
#include "dialogs/pacer.h"

#include <QTimer>

namespace settings {

Pacer::Pacer(int interval_ms, std::function<void()> update, QObject *parent)
    : QObject(parent), timer_(new QTimer(this)), update_(std::move(update))
{
    timer_->setSingleShot(true);
    timer_->setInterval(interval_ms);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!waiting_)
            return;
        flush();
        // A late update opens a new interval too. With 100 ms, requests at 0, 30 and 60 give
        // updates at 0 and 100.
        timer_->start();
    });
}

void Pacer::request()
{
    if (timer_->isActive()) {
        waiting_ = true;
        return;
    }
    waiting_ = false;
    update_();
    timer_->start();
}

void Pacer::flush()
{
    if (!waiting_)
        return;
    waiting_ = false;
    update_();
}

}  // namespace settings
