// The metafile reader (.wmf, .emf): records read and drawn from memory, at
// the largest size the program draws one (the viewer's, on a full HD
// screen), within the reader's own budget.

#include "utilities/metafile.h"
#include "viewers/pic_rules.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const utilities::MetafilePicture picture = utilities::draw_metafile(
        bytes, [](const QSize &own) { return viewers::shown_reduction(own, QSize(1920, 1080)); });
    if (picture.drawn && !picture.read())
        __builtin_trap();  // drawn means there is a picture
    if (picture.read() && (picture.image.width() > 1920 || picture.image.height() > 1080))
        __builtin_trap();  // never drawn larger than it is shown
    return 0;
}
