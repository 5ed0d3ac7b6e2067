/*
 * Turns raw metafile bytes into Qt values: points, rectangles, text, pictures and a check on
 * transforms. The functions keep no shared state; those that read through Bytes raise BadRecord
 * when a read would pass the end. A DIB takes two steps: dib_image decodes it, then
 * dib_source_rect uses the decoded height to place the record's source rectangle within it.
 */
#include "utilities/metafile_parts.h"

#include "utilities/picture_limits.h"

#include <QStringDecoder>

#include <uemf.h>

#include <cmath>

namespace utilities::meta {

// The entries are tested before the determinant, so NaN and infinity never reach it. A transform
// that flattens one axis, such as a zero x scale without shear, has determinant 0 and is refused.
bool finite_transform(const QTransform &t)
{
    const double v[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (double x : v)
        if (!std::isfinite(x) || std::abs(x) > 1e12)
            return false;
    return std::abs(t.determinant()) > 1e-30;
}

QPainterPath rect_path(const QRectF &r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
}

// Checks the header, colour table and pixel sizes, then builds a BMP file in memory for Qt to
// decode. Refusals give a null image rather than BadRecord, so callers must test for it.
QImage dib_image(const Bytes &bmi, const Bytes &bits, quint32 usage)
{
    if (usage != U_DIB_RGB_COLORS || bmi.size() < 12)
        return QImage();
    const quint32 header = bmi.u32(0);
    qint64 width, height;
    int bit_count;
    quint32 compression = U_BI_RGB;
    qint64 colors = 0;
    int entry = 4;
    qint64 masks = 0;
    if (header == 12) {  // core header
        width = bmi.u16(4);
        height = bmi.s16(6);
        bit_count = bmi.u16(10);
        entry = 3;
    } else if (header >= 40 && header <= quint32(bmi.size())) {
        width = bmi.s32(4);
        height = bmi.s32(8);
        bit_count = bmi.u16(14);
        compression = bmi.u32(16);
        colors = bmi.u32(32);
        // With a plain 40-byte header the three colour masks follow it as 12 extra bytes; longer
        // headers hold them inside.
        if (compression == U_BI_BITFIELDS && header == 40)
            masks = 12;
    } else {
        return QImage();
    }
    // A negative height marks a top-down DIB. It is held in 64 bits, so even -2147483648 has an
    // absolute value.
    const qint64 rows = std::abs(height);
    if (height == 0 || !picture_size_allowed(width, rows))
        return QImage();
    if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 &&
        bit_count != 32)
        return QImage();
    if (compression == U_BI_BITFIELDS && bit_count != 16 && bit_count != 32)
        return QImage();
    if ((compression == U_BI_RLE8 && bit_count != 8) || (compression == U_BI_RLE4 && bit_count != 4))
        return QImage();
    if (compression > U_BI_BITFIELDS)
        return QImage();
    if ((compression == U_BI_RLE8 || compression == U_BI_RLE4) && height < 0)
        return QImage();
    if (bit_count <= 8) {
        // Zero means a full table: 256 entries at 8 bits.
        if (colors == 0)
            colors = qint64(1) << bit_count;
        if (colors > (qint64(1) << bit_count))
            return QImage();
    } else if (colors > 256) {
        return QImage();
    }
    const qint64 info_bytes = qint64(header) + masks + colors * entry;
    if (info_bytes > bmi.size())
        return QImage();
    // Run-length data has no size computable from the dimensions, so its bytes are all passed on.
    qint64 pixel_bytes = bits.size();
    if (compression == U_BI_RGB || compression == U_BI_BITFIELDS) {
        // Rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes, stored as 16.
        const qint64 stride = ((width * bit_count + 31) / 32) * 4;
        pixel_bytes = stride * rows;
        if (pixel_bytes > bits.size())
            return QImage();
    } else if (pixel_bytes == 0) {
        return QImage();
    }
    QByteArray file;
    const qint64 total = 14 + info_bytes + pixel_bytes;
    file.reserve(total);
    auto put32 = [&file](quint32 v) {
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xff));
    };
    file.append("BM", 2);
    put32(quint32(total));
    put32(0);
    // Pixels start after the 14-byte file header and the info: 14 + 40 + 1024 = 1078 for 256
    // four-byte colours.
    put32(quint32(14 + info_bytes));
    file.append(reinterpret_cast<const char *>(bmi.data()), info_bytes);
    file.append(reinterpret_cast<const char *>(bits.data()), pixel_bytes);
    QImage image = QImage::fromData(file, "BMP");
    if (image.isNull() || !picture_size_allowed(image.width(), image.height()))
        return QImage();
    return image;
}

QRectF dib_source_rect(const Bytes &r, quint32 off_bmi, const QImage &img, double x, double y, double w, double h)
{
    const bool bottom_up =
        r.fits(off_bmi, 12) && (r.u32(off_bmi) == 12 ? r.s16(off_bmi + 6) > 0 : r.s32(off_bmi + 8) > 0);
    // In a 100-row image, y 10 with h 20 becomes 70 from the top.
    if (bottom_up)
        y = img.height() - y - h;
    return QRectF(x, y, w, h);
}

QString text_of_8bit(const uchar *data, qint64 n)
{
    QStringDecoder decoder("windows-1252");
    const QByteArray bytes(reinterpret_cast<const char *>(data), n);
    // Falls back to Latin-1 when Qt has no such decoder; bytes 0x80 to 0x9F then decode
    // differently.
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

QPointF pointl(const Bytes &r, qint64 o) { return QPointF(r.s32(o), r.s32(o + 4)); }
QPointF point16(const Bytes &r, qint64 o) { return QPointF(r.s16(o), r.s16(o + 2)); }
QRectF rectl(const Bytes &r, qint64 o)
{
    return QRectF(QPointF(r.s32(o), r.s32(o + 4)), QPointF(r.s32(o + 8), r.s32(o + 12)));
}

std::vector<QPointF> points(const Bytes &r, qint64 offset, qint64 count, bool small)
{
    const qint64 item = small ? 4 : 8;
    // Must precede the reserve, so a false count raises BadRecord before memory is requested for
    // it.
    r.need_array(offset, count, item);
    std::vector<QPointF> pts;
    pts.reserve(std::size_t(count));
    for (qint64 i = 0; i < count; ++i)
        pts.push_back(small ? point16(r, offset + i * 4) : pointl(r, offset + i * 8));
    return pts;
}

}  // namespace utilities::meta
