// The picture decoder as the viewer and the thumbnails call it, on bytes in
// memory. One target per build flavour (PICTURE_KIND):
//   jpeg    JPEG through libjpeg, at the scale and speed the input's length picks
//   picture GIF, BMP, ICO or CUR, chosen by the first byte (the rest is the file)
//   ani     animated cursors (our own RIFF reader and its frames)

#include "viewers/jpeg_codec.h"
#include "viewers/picture_decoder.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    // Qt's readers warn about every damaged field; printing them would take
    // most of each run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using viewers::PictureKind;
#if defined(PICTURE_JPEG)
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)viewers::read_jpeg_header(bytes);
    const int scale = 1 << (size % 4);
    (void)viewers::decode_picture(bytes, PictureKind::Jpeg, scale, (size / 4) % 2 == 1);
#elif defined(PICTURE_ANI)
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)viewers::decode_picture(bytes, PictureKind::AnimatedCursor);
#else
    if (size < 1)
        return 0;
    static const PictureKind kinds[] = {PictureKind::Gif, PictureKind::Bitmap, PictureKind::Icon,
                                        PictureKind::Cursor};
    const PictureKind kind = kinds[data[0] % 4];
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    (void)viewers::decode_picture(bytes, kind);
#endif
    return 0;
}
