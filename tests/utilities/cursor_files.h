#pragma once

// Writers of small cursor files for the tests: .cur/.ico images in their
// bitmap form and RIFF "ACON" animated cursors built from them.

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <optional>
#include <vector>

namespace cursor_files {

inline void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The bitmap part of one icon image: header, 32-bit pixels bottom-up, AND mask.
inline QByteArray dib(const QImage &source)
{
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(h * 2));
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = img.pixel(x, y);
            out.append(char(qBlue(p)));
            out.append(char(qGreen(p)));
            out.append(char(qRed(p)));
            out.append(char(qAlpha(p)));
        }
    const int mask_row = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(mask_row, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(img.pixel(x, y)) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

// A two-colour (1 bit per pixel) cursor of size x size: white where white(x, y),
// black elsewhere inside, transparent where clear(x, y).
template <typename White, typename Clear>
QByteArray mono_cur(int size, White white, Clear clear, int hot_x, int hot_y)
{
    QByteArray body;
    put32(body, 40);
    put32(body, quint32(size));
    put32(body, quint32(size * 2));
    put16(body, 1);
    put16(body, 1);
    for (int i = 0; i < 6; ++i)
        put32(body, 0);
    put32(body, 0x00000000);  // palette: black
    put32(body, 0x00FFFFFF);  //          white
    const int row_bytes = ((size + 31) / 32) * 4;
    for (int pass = 0; pass < 2; ++pass)  // XOR bits, then the AND mask
        for (int y = size - 1; y >= 0; --y) {
            QByteArray row(row_bytes, '\0');
            for (int x = 0; x < size; ++x) {
                const bool bit = pass == 0 ? (!clear(x, y) && white(x, y)) : clear(x, y);
                if (bit)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
            body += row;
        }
    QByteArray out;
    put16(out, 0);
    put16(out, 2);
    put16(out, 1);
    out.append(char(size & 0xFF));
    out.append(char(size & 0xFF));
    out.append(char(2));
    out.append(char(0));
    put16(out, quint32(hot_x));
    put16(out, quint32(hot_y));
    put32(out, quint32(body.size()));
    put32(out, 22);
    return out + body;
}

struct Entry {
    QImage image;
    int hot_x = 0, hot_y = 0;
};

// A .cur (type 2) or .ico (type 1) file holding the given images.
inline QByteArray icon_file(const std::vector<Entry> &entries, int type = 2)
{
    QByteArray out;
    put16(out, 0);
    put16(out, quint32(type));
    put16(out, quint32(entries.size()));
    std::vector<QByteArray> bodies;
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (const Entry &e : entries) {
        bodies.push_back(dib(e.image));
        out.append(char(e.image.width() & 0xFF));
        out.append(char(e.image.height() & 0xFF));
        out.append(char(0));
        out.append(char(0));
        put16(out, type == 2 ? quint32(e.hot_x) : 1);
        put16(out, type == 2 ? quint32(e.hot_y) : 32);
        put32(out, quint32(bodies.back().size()));
        put32(out, offset);
        offset += quint32(bodies.back().size());
    }
    for (const QByteArray &b : bodies)
        out += b;
    return out;
}

inline QImage solid(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

inline QByteArray cur(QColor colour, int hot_x, int hot_y, int size = 32)
{
    return icon_file({{solid(size, size, colour), hot_x, hot_y}});
}

inline QByteArray chunk(const char *id, const QByteArray &payload)
{
    QByteArray out(id, 4);
    put32(out, quint32(payload.size()));
    out += payload;
    if (payload.size() % 2)
        out.append('\0');
    return out;
}

inline QByteArray words(const std::vector<quint32> &values)
{
    QByteArray out;
    for (quint32 v : values)
        put32(out, v);
    return out;
}

// The parts of an animated cursor; each can be left out or spoilt.
struct Ani {
    std::vector<QByteArray> frames;
    quint32 header_frames = 0;  // 0: the number of frames
    quint32 steps = 0;
    quint32 display_rate = 6;
    quint32 flags = 1;          // frames are icon data
    quint32 header_size = 36;   // bytes of the "anih" chunk
    bool with_header = true;
    std::optional<std::vector<quint32>> rate;
    std::optional<std::vector<quint32>> seq;
    QByteArray extra;           // chunks put before the header
    const char *form = "ACON";

    QByteArray build() const
    {
        QByteArray body = extra;
        if (with_header) {
            QByteArray h;
            put32(h, 36);
            put32(h, header_frames ? header_frames : quint32(frames.size()));
            put32(h, steps);
            for (int i = 0; i < 4; ++i)
                put32(h, 0);  // width, height, bit count, planes
            put32(h, display_rate);
            put32(h, flags);
            body += chunk("anih", h.left(header_size));
        }
        if (rate)
            body += chunk("rate", words(*rate));
        if (seq)
            body += chunk("seq ", words(*seq));
        QByteArray fram("fram");
        for (const QByteArray &f : frames)
            fram += chunk("icon", f);
        body += chunk("LIST", fram);
        QByteArray out("RIFF");
        put32(out, quint32(4 + body.size()));
        out += QByteArray(form, 4);
        out += body;
        return out;
    }
};

}  // namespace cursor_files
