#pragma once

// Lets the event loop run until done() holds or a generous limit passes;
// true when it holds. For work that Qt Multimedia and WebEngine do on their
// own (loading, playing), not for measuring time.

#include <QDeadlineTimer>
#include <QTest>

template <typename Done>
bool wait_for(Done done, int limit_ms = 30000)
{
    QDeadlineTimer limit(limit_ms);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}
