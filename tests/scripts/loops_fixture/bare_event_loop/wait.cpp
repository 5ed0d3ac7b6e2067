/*
 * Blocks the caller in a nested event loop that still dispatches events.
 */
#include <QEventLoop>

void wait_here()
{
    QEventLoop loop;
    loop.exec();
}
