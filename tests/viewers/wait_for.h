#pragma once

// Lets the event loop run until done() holds or a generous limit passes;
// true when it holds. For work that Qt Multimedia and WebEngine do on their
// own (loading, playing), not for measuring time.

#include <QTest>

template <typename Done>
bool wait_for(Done done, int limit_ms = 30000)
{
    return QTest::qWaitFor(done, limit_ms);
}
