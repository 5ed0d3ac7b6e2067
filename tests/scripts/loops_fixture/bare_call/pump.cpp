/*
 * Calls process_messages() once on the window the caller passes in.
 */
#include <QCoreApplication>

struct Window {
    void process_messages();
};

void walk(Window &w)
{
    // Repaints first.
    w.process_messages();
}
