#pragma once

// Small pictures of every kind the viewers read, made in the test.

#include "../utilities/cursor_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <vector>

namespace picture_fixtures {

// A picture whose pixels tell where they are: red = x * 255 / w, green =
// y * 255 / h, blue 80.
inline QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(w > 1 ? x * 255 / (w - 1) : 0, h > 1 ? y * 255 / (h - 1) : 0, 80));
    return img;
}

inline QByteArray encoded(const QImage &img, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(img);
    return bytes;
}

// A JPEG made by Qt's own writer (an independent encoder).
inline QByteArray qt_jpeg(const QImage &img, int quality = 90) { return encoded(img, "jpg", quality); }

// The JPEG with the size in its frame header replaced.
inline QByteArray with_declared_size(QByteArray jpeg, int width, int height)
{
    for (int i = 0; i + 9 < jpeg.size(); ++i) {
        const auto m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            break;
        }
    }
    return jpeg;
}

// A BMP file header that declares width x height 24-bit pixels but holds
// none of them.
inline QByteArray bmp_declaring(quint32 width, quint32 height)
{
    QByteArray out("BM");
    const quint32 data = width * 3 * height;
    cursor_files::put32(out, 54 + data);
    cursor_files::put32(out, 0);
    cursor_files::put32(out, 54);
    cursor_files::put32(out, 40);
    cursor_files::put32(out, width);
    cursor_files::put32(out, height);
    cursor_files::put16(out, 1);
    cursor_files::put16(out, 24);
    for (int i = 0; i < 6; ++i)
        cursor_files::put32(out, 0);
    return out;
}

// A GIF of w x h pixels with a palette of up to four colours; indices
// gives each pixel's colour. Every code is written after a clear code, so
// the codes keep 3 bits and no string table is needed.
inline QByteArray gif(int w, int h, const std::vector<QRgb> &palette, const std::vector<int> &indices)
{
    QByteArray out("GIF89a");
    cursor_files::put16(out, quint32(w));
    cursor_files::put16(out, quint32(h));
    out.append(char(0x80 | 0x01));  // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QRgb c = i < int(palette.size()) ? palette[std::size_t(i)] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(',');
    cursor_files::put16(out, 0);
    cursor_files::put16(out, 0);
    cursor_files::put16(out, quint32(w));
    cursor_files::put16(out, quint32(h));
    out.append(char(0));
    out.append(char(2));  // minimum code size
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto emit_code = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int index : indices) {
        emit_code(4);
        emit_code(index);
    }
    emit_code(5);
    if (count > 0)
        data.append(char(bits & 0xFF));
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out += block;
    }
    out.append(char(0));
    out.append(';');
    return out;
}

}  // namespace picture_fixtures
