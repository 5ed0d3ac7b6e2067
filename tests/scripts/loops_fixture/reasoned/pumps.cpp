#include <QCoreApplication>
#include <QEventLoop>

struct Window {
    void process_messages();
    virtual void pump() = 0;
};

void Window::process_messages()
{
    // Reason: the Stop button is read between files.
    QCoreApplication::processEvents();
}

void walk(Window &w)
{
    // Reason: a wait that blocks the loop of files.
    QEventLoop loop;
    w.process_messages();  // Reason: repaints before the long read
    // processEvents() in a comment, and "QEventLoop" in a string, are no loops.
    const char *text = "processEvents()";
    (void)text;
}
