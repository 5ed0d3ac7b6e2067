/*
 * Turns the bytes of a picture file into a single QImage, with picture_kind choosing the reader
 * from the extension. decode_picture turns away empty input and hands the rest to decode_whole,
 * which runs the reader for the kind and makes an error text of the exceptions it catches. The
 * result travels as a DecodedPicture whose ok() looks at the image alone, so a picture can be ok
 * and still carry an error. GIFs and icons are flattened over white and cursors are drawn into a
 * fixed square.
 */
#include "viewers/picture_decoder.h"

#include "platform/status_text.h"
#include "utilities/animated_cursor.h"
#include "utilities/metafile.h"
#include "utilities/some_utility_functions.h"
#include "viewers/jpeg_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace viewers {

namespace {

// The image is left null, which is what makes ok() false.
DecodedPicture failed(const QString &text)
{
    DecodedPicture d;
    d.error = text;
    return d;
}

// Declared ahead because decode_picture calls it before its definition, which sits in the second
// unnamed namespace below.
DecodedPicture decode_whole(const QByteArray &bytes, PictureKind kind, int jpeg_scale, bool fast,
                            const utilities::MetafileReduction &reduce);

QString too_large(const QSize &size)
{
    return QStringLiteral("The picture is too large (%1 x %2 pixels).").arg(size.width()).arg(size.height());
}

// The picture drawn over white into a cursor_side square, as the system
// draws a cursor into a fresh bitmap.
QImage drawn_as_cursor(const QImage &picture)
{
    // A new QImage holds undefined pixels, so it is filled before drawing. A null picture draws
    // nothing and leaves a plain white square, so the result is a usable image even then.
    QImage out(cursor_side, cursor_side, QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, cursor_side, cursor_side), picture);
    painter.end();
    return out;
}

// Qt's reader for format: for icons and cursors the image nearest to 32
// pixels wide, for the rest the first one (a GIF's first frame).
DecodedPicture read_with_qt(const QByteArray &bytes, const char *format, bool nearest_32)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return failed(QStringLiteral("The data is not a picture of this kind."));
    // The record limit works on the byte count: 1000 bytes leave (1000 - 6) / 16 = 62 records at
    // most. With no room for a record the loop does not run and image 0 is tried.
    if (nearest_32 && reader.imageCount() > 1) {
        // Only entries whose 16-byte record lies within the directory's
        // bytes (after the 6-byte header) can be pictures; a damaged count
        // of thousands would otherwise send the reader past the end for each.
        const int count = int(std::min<qint64>(reader.imageCount(), (bytes.size() - 6) / 16));
        int best = 0;
        int best_distance = 1 << 30;
        for (int i = 0; i < count; ++i) {
            if (!reader.jumpToImage(i))
                break;
            const int distance = std::abs(reader.size().width() - cursor_side);
            // Strictly less, so the earlier image wins a tie: widths 16 and 48 are both 16 away
            // from 32, and the one listed first is kept.
            if (distance < best_distance) {
                best_distance = distance;
                best = i;
            }
        }
        // The search leaves the reader at the last image it tried, so it must go back to the
        // chosen one before size() and read().
        reader.jumpToImage(best);
    }
    const QSize size = reader.size();
    // Checked before read() so that an oversized picture is refused without decoding its pixels. A
    // reader that cannot tell the size yet gives an invalid one, and the check after decoding
    // covers that case.
    if (size.isValid() && !picture_size_allowed(size.width(), size.height()))
        return failed(too_large(size));
    QImage image = reader.read();
    if (image.isNull())
        return failed(reader.errorString());
    if (!picture_size_allowed(image.width(), image.height()))
        return failed(too_large(image.size()));
    DecodedPicture d;
    d.image = image;
    return d;
}

// A picture with transparency flattened over white, as drawn on a fresh
// 24-bit bitmap.
QImage flattened(const QImage &image)
{
    // An image without alpha is returned in its own format, so callers cannot count on RGB888
    // here.
    if (!image.hasAlphaChannel())
        return image;
    QImage out(image.size(), QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.end();
    return out;
}

}  // namespace

PictureKind picture_kind(const QString &ext)
{
    // Lower-cased here as well, so ".JPG" gives Jpeg. An empty extension, or one without its dot,
    // gives Unknown.
    const QString e = utilities::ascii_lower(ext);
    if (e == QLatin1String(".jpg") || e == QLatin1String(".jpeg") || e == QLatin1String(".jpe"))
        return PictureKind::Jpeg;
    if (e == QLatin1String(".gif"))
        return PictureKind::Gif;
    if (e == QLatin1String(".bmp"))
        return PictureKind::Bitmap;
    if (e == QLatin1String(".ico"))
        return PictureKind::Icon;
    if (e == QLatin1String(".cur"))
        return PictureKind::Cursor;
    if (e == QLatin1String(".ani"))
        return PictureKind::AnimatedCursor;
    if (e == QLatin1String(".wmf") || e == QLatin1String(".emf"))
        return PictureKind::Metafile;
    return PictureKind::Unknown;
}

DecodedPicture decode_picture(const QByteArray &bytes, PictureKind kind, int jpeg_scale, bool fast,
                              const utilities::MetafileReduction &reduce)
{
    if (bytes.isEmpty())
        return failed(QStringLiteral("The file is empty."));
    DecodedPicture d = decode_whole(bytes, kind, jpeg_scale, fast, reduce);
    // Only the metafile case sets full_size itself; for the other kinds it becomes the size of the
    // image as decoded.
    if (d.ok() && d.full_size.isEmpty())
        d.full_size = d.image.size();
    return d;
}

namespace {

DecodedPicture decode_whole(const QByteArray &bytes, PictureKind kind, int jpeg_scale, bool fast,
                            const utilities::MetafileReduction &reduce)
{
    try {
        switch (kind) {
        case PictureKind::Jpeg: {
            platform::Result<QImage> decoded = decode_jpeg(bytes, jpeg_scale, fast);
            DecodedPicture d;
            d.image = std::move(decoded.value);
            d.error = platform::reason(decoded);
            return d;
        }
        case PictureKind::Gif: {
            DecodedPicture d = read_with_qt(bytes, "gif", false);
            if (d.ok())
                d.image = flattened(d.image);
            return d;
        }
        case PictureKind::Bitmap:
            return read_with_qt(bytes, "bmp", false);
        case PictureKind::Icon: {
            DecodedPicture d = read_with_qt(bytes, "ico", true);
            if (d.ok())
                d.image = flattened(d.image);
            return d;
        }
        case PictureKind::Cursor: {
            DecodedPicture d = read_with_qt(bytes, "cur", true);
            // The first reader's error is dropped whichever way the second one ends. If that gives
            // a null image too, drawn_as_cursor makes a white square of it and the result counts
            // as ok.
            if (!d.ok()) {
                // Qt's reader takes only some cursor files; ours the rest.
                d.image = utilities::decode_cursor_image(bytes).image;
                d.error.clear();
            }
            d.image = drawn_as_cursor(d.image);
            return d;
        }
        case PictureKind::AnimatedCursor: {
            DecodedPicture d;
            d.image = drawn_as_cursor(utilities::animated_cursor_first_frame(bytes).image);
            return d;
        }
        case PictureKind::Metafile: {
            const utilities::MetafilePicture m = utilities::draw_metafile(bytes, reduce);
            DecodedPicture d;
            if (!m.read())
                return failed(QStringLiteral("The metafile cannot be drawn: ") + m.error);
            d.image = m.image;
            d.full_size = m.size;
            d.reduced_by = m.reduced_by;
            d.drawing_stopped = m.stopped;
            // Here the metafile was read but its records could not be drawn. The blank image stays
            // in place, so ok() can be true while error holds the reason; callers tell the case by
            // metafile_not_drawn.
            if (!m.drawn) {
                d.metafile_not_drawn = true;
                d.error = QStringLiteral("The metafile cannot be drawn: ") + m.error;
            }
            return d;
        }
        case PictureKind::Unknown:
            break;
        }
        // Reached for Unknown, since the other cases return from inside the switch.
        return failed(QStringLiteral("Could not find handler for an image extension file..."));
    } catch (const utilities::SystemError &e) {
        return failed(e.message());
    } catch (const std::bad_alloc &) {
        // Exceptions other than these two kinds pass on to the caller.
        return failed(QStringLiteral("Not enough memory for the picture."));
    }
}

}  // namespace

}  // namespace viewers
