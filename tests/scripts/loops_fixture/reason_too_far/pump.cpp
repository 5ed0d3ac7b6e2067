#include <QCoreApplication>

void walk()
{
    // Reason: this comment is too far from the loop below.
    int a = 1;
    int b = 2;
    int c = 3;
    int d = 4;
    int e = a + b + c + d;
    (void)e;
    QCoreApplication::processEvents();
}
