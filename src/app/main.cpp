#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Morvane"));
    QTextStream(stdout) << "Morvane: the main window is not built yet.\n";
    return 0;
}
