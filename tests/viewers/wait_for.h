#pragma once

// Lets the event loop run until done() holds or a generous limit passes;
// true when it holds. For work that Qt Multimedia and WebEngine do on their
// own (loading, playing), not for measuring time. The loop waits for events
// rather than sleeping between rounds: WebEngine hands the window thread
// hundreds of small tasks per page, and a sleep after each costs seconds.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

template <typename Done>
bool wait_for(Done done, int limit_ms = 30000)
{
    const QDeadlineTimer deadline(limit_ms);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    if (done())
        return true;
    tick.start();
    loop.exec();
    return done();
}
