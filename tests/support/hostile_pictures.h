#pragma once

// Hostile pictures for the tests and the picture benchmark: metafiles that
// ask for too much drawing or too large a canvas, and animated cursors of
// huge frames. Each is written whole into memory. No test framework here:
// the benchmark includes it too.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace test_support {

// Little-endian record writer.
class Words {
public:
    void u16(quint32 v) { put(v, 2); }
    void u32(quint32 v) { put(v, 4); }
    void s32(qint32 v) { put(quint32(v), 4); }
    void bytes(const QByteArray &b) { data_.append(b); }
    qsizetype size() const { return data_.size(); }
    void patch32(qsizetype at, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            data_[at + i] = char((v >> (8 * i)) & 0xff);
    }
    QByteArray &data() { return data_; }

private:
    void put(quint32 v, int n)
    {
        for (int i = 0; i < n; ++i)
            data_.append(char((v >> (8 * i)) & 0xff));
    }
    QByteArray data_;
};

// An enhanced metafile of side x side pixels whose records body() writes;
// the header, a wide pen and the end record around them.
template <class Body>
QByteArray emf(int side, Body body)
{
    Words w;
    const int hundredths = side * 2540 / 96;
    w.u32(1);
    w.u32(108);
    for (int v : {0, 0, side - 1, side - 1, 0, 0, hundredths, hundredths})
        w.s32(v);
    w.u32(0x464D4520);  // " EMF"
    w.u32(0x10000);
    w.u32(0);  // bytes, patched below
    w.u32(0);  // records
    w.u16(2);  // handles
    w.u16(0);
    w.u32(0);
    w.u32(0);
    w.u32(0);
    for (int v : {1024, 1024, 270, 270})  // device pixels, millimetres: 96 dpi
        w.s32(v);
    w.u32(0);
    w.u32(0);
    w.u32(0);
    w.s32(270000);
    w.s32(270000);
    // CREATEPEN 1: solid, 5 wide, red; SELECTOBJECT 1.
    for (quint32 v : {38u, 28u, 1u, 0u, 5u, 0u, 0x0000ffu})
        w.u32(v);
    for (quint32 v : {37u, 12u, 1u})
        w.u32(v);
    body(w);
    for (quint32 v : {14u, 20u, 0u, 16u, 20u})  // EOF
        w.u32(v);
    w.patch32(48, quint32(w.size()));
    return w.data();
}

// Random 16-bit points inside side x side.
inline void points16(Words &w, int count, int side, std::mt19937 &random)
{
    std::uniform_int_distribution<int> at(0, side - 1);
    for (int i = 0; i < count; ++i) {
        w.u16(quint32(at(random)));
        w.u16(quint32(at(random)));
    }
}

// A record of type (a POLYGON16 or POLYLINE16) of count random points.
inline void poly16(Words &w, quint32 type, int count, int side, std::mt19937 &random)
{
    w.u32(type);
    w.u32(quint32(28 + 4 * count));
    for (int v : {0, 0, side - 1, side - 1})
        w.s32(v);
    w.u32(quint32(count));
    points16(w, count, side, random);
}

// One polygon of points points over a side x side picture (a million over
// 2000 x 2000: a 4 MB file).
inline QByteArray polygon_emf(int side, int points)
{
    std::mt19937 random(1);
    return emf(side, [&](Words &w) { poly16(w, 86, points, side, random); });  // POLYGON16
}

// count rectangles, each over the whole picture.
inline QByteArray rectangles_emf(int side, int count)
{
    return emf(side, [&](Words &w) {
        for (int i = 0; i < count; ++i) {
            w.u32(43);  // RECTANGLE
            w.u32(24);
            for (int v : {0, 0, side - 1, side - 1})
                w.s32(v);
        }
    });
}

// polygons polygons of points points.
inline QByteArray polygons_emf(int side, int polygons, int points)
{
    std::mt19937 random(2);
    return emf(side, [&](Words &w) {
        for (int i = 0; i < polygons; ++i)
            poly16(w, 86, points, side, random);
    });
}

// A path of polylines polylines of points points, stroked and filled.
inline QByteArray path_emf(int side, int polylines, int points)
{
    std::mt19937 random(3);
    return emf(side, [&](Words &w) {
        for (quint32 v : {59u, 8u})  // BEGINPATH
            w.u32(v);
        for (int i = 0; i < polylines; ++i)
            poly16(w, 87, points, side, random);  // POLYLINE16
        for (quint32 v : {60u, 8u})  // ENDPATH
            w.u32(v);
        for (int v : {63, 24, 0, 0, side - 1, side - 1})  // STROKEANDFILLPATH
            w.u32(quint32(v));
    });
}

// A placeable Windows metafile that declares side x side pixels and holds
// bytes of 100 x 100 rectangles (117 KB declaring 10000 x 10000: a canvas of
// 400 MB at that size).
inline QByteArray declared_wmf(int side, int bytes)
{
    Words w;
    w.u32(0x9AC6CDD7);
    w.u16(0);
    for (int v : {0, 0, side, side})
        w.u16(quint32(v));
    w.u16(96);  // units per inch: one unit a pixel
    w.u32(0);
    quint16 sum = 0;
    for (int i = 0; i < 10; i += 2)
        sum ^= quint16(quint8(w.data()[i]) | (quint8(w.data()[i + 1]) << 8));
    w.u16(sum);
    const qsizetype header_at = w.size();
    w.u16(1);
    w.u16(9);
    w.u16(0x300);
    w.u32(0);  // file size in words, patched below
    w.u16(0);
    w.u32(7);  // largest record in words
    w.u16(0);
    const int rectangles = bytes / 14;
    for (int i = 0; i < rectangles; ++i) {
        w.u32(7);
        w.u16(0x041B);  // RECTANGLE: bottom, right, top, left
        const int x = (i * 37) % std::max(1, side - 100), y = (i * 53) % std::max(1, side - 100);
        for (int v : {y + 100, x + 100, y, x})
            w.u16(quint32(v));
    }
    w.u32(3);
    w.u16(0);  // EOF
    w.patch32(header_at + 6, quint32((w.size() - header_at) / 2));
    return w.data();
}

// Hostile metafiles, square, by the side they declare: one over a canvas of
// 400 MB at that size, one of a million-point polygon, one of 100 000
// rectangles over the whole picture.
struct HostileMetafile {
    const char *name;
    QByteArray bytes;
    int side;
};

inline std::vector<HostileMetafile> hostile_metafiles()
{
    return {
        {"declared.wmf", declared_wmf(10000, 117 * 1024), 10000},
        {"polygon.emf", polygon_emf(2000, 1'000'000), 2000},
        {"rectangles.emf", rectangles_emf(2000, 100'000), 2000},
    };
}

// An animated cursor of frames frames, each a side x side PNG (red) in a
// cursor file; with damaged_after_first, every frame after the first is
// cut short (48 frames of 4096 x 4096: 3 GB when every one is decoded).
inline QByteArray animated_cursor(int frames, int side, bool damaged_after_first = false)
{
    QImage frame(side, side, QImage::Format_ARGB32);
    frame.fill(QColor(200, 40, 40, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "PNG");
    Words icon;
    icon.u16(0);
    icon.u16(2);  // cursor
    icon.u16(1);
    icon.u16(0);  // 256 (0) x 256 (0)
    icon.u16(0);
    icon.u16(0);  // hot spot
    icon.u16(0);
    icon.u32(quint32(png.size()));
    icon.u32(22);
    icon.bytes(png);
    if (icon.size() % 2)
        icon.bytes(QByteArray(1, '\0'));
    Words list;
    list.bytes("fram");
    for (int i = 0; i < frames; ++i) {
        const QByteArray bytes = i > 0 && damaged_after_first ? icon.data().left(30) : icon.data();
        list.bytes("icon");
        list.u32(quint32(bytes.size()));
        list.bytes(bytes);
    }
    Words w;
    w.bytes("RIFF");
    w.u32(0);
    w.bytes("ACON");
    w.bytes("anih");
    w.u32(36);
    for (quint32 v : {36u, quint32(frames), quint32(frames), 0u, 0u, 0u, 0u, 6u, 1u})
        w.u32(v);
    w.bytes("LIST");
    w.u32(quint32(list.size()));
    w.bytes(list.data());
    w.patch32(4, quint32(w.size() - 8));
    return w.data();
}

}  // namespace test_support
