// A second program for the single-instance tests.
//   instance_helper <lock folder> <title> once   prints "first" or "second", exits
//   instance_helper <lock folder> <title> hold   prints "first" or "second"; a first
//                                                instance then prints "activated"
//                                                for each activation until killed
#include "platform/single_instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    platform::SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    instance.set_lock_dir(QString::fromLocal8Bit(argv[1]));
    instance.set_on_activate([] {
        std::puts("activated");
        std::fflush(stdout);
    });
    const bool first = instance.acquire();
    std::puts(first ? "first" : "second");
    std::fflush(stdout);
    if (qstrcmp(argv[3], "hold") == 0 && first)
        return app.exec();
    return first ? 0 : 1;
}
