#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace platform_test {

// Runs the GUI thread's event loop until done() holds. The deadline only
// keeps a broken build from hanging the test run; nothing is measured.
inline bool run_events_until(const std::function<bool()> &done, int give_up_ms = 30000)
{
    QDeadlineTimer deadline(give_up_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace platform_test
