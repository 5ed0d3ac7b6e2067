#include "app/list_updates.h"

#include <QTimer>

namespace app {

ListUpdates::ListUpdates(std::function<void(const QStringList &)> apply, QObject *parent)
    : QObject(parent), apply_(std::move(apply)), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { flush(); });
}

void ListUpdates::files_changed(const QStringList &paths)
{
    for (const QString &p : paths)
        if (!p.isEmpty() && !paths_.contains(p))
            paths_ << p;
    // The first change of a quiet list waits out the interval, so a batch's
    // changes land together.
    if (!paths_.isEmpty() && !timer_->isActive())
        timer_->start();
}

void ListUpdates::flush()
{
    timer_->stop();
    if (paths_.isEmpty())
        return;
    const QStringList paths = std::exchange(paths_, {});
    apply_(paths);
}

}  // namespace app
