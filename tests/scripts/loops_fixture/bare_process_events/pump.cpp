/*
 * Delivers pending Qt events now, so handlers may run before it returns.
 */
#include <QCoreApplication>

void repaint_now()
{
    QCoreApplication::processEvents();
}
