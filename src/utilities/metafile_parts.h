#pragma once

// What the metafile readers share: the checked view of the bytes, the work
// limits, the GDI constants, the drawing state and the decoders of points,
// pictures and texts that both kinds of file use. Internal to the metafile
// reader (metafile.h is its public face).

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstring>
#include <variant>
#include <vector>

namespace utilities::meta {

// A record or header that breaks its own sizes: the file is damaged.
struct BadRecord {};

// A view of bytes whose every read is checked against its end.
class Bytes {
public:
    Bytes(const uchar *data, qint64 size) : p_(data), n_(size) {}

    qint64 size() const { return n_; }
    const uchar *data() const { return p_; }
    bool fits(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= n_ && length <= n_ - offset;
    }
    void need(qint64 offset, qint64 length) const
    {
        if (!fits(offset, length))
            throw BadRecord{};
    }
    // count items of item bytes at offset, all inside.
    void need_array(qint64 offset, qint64 count, qint64 item) const
    {
        if (count < 0 || item <= 0 || count > n_ / item)
            throw BadRecord{};
        need(offset, count * item);
    }
    Bytes sub(qint64 offset, qint64 length) const
    {
        need(offset, length);
        return Bytes(p_ + offset, length);
    }
    quint8 u8(qint64 o) const { need(o, 1); return p_[o]; }
    quint16 u16(qint64 o) const
    {
        need(o, 2);
        return quint16(p_[o] | (p_[o + 1] << 8));
    }
    qint16 s16(qint64 o) const { return qint16(u16(o)); }
    quint32 u32(qint64 o) const
    {
        need(o, 4);
        return quint32(p_[o]) | (quint32(p_[o + 1]) << 8) | (quint32(p_[o + 2]) << 16) |
               (quint32(p_[o + 3]) << 24);
    }
    qint32 s32(qint64 o) const { return qint32(u32(o)); }
    float f32(qint64 o) const
    {
        const quint32 bits = u32(o);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    QColor color(qint64 o) const { return QColor(u8(o), u8(o + 1), u8(o + 2)); }

private:
    const uchar *p_;
    qint64 n_;
};

// Work limits: a damaged or hostile file is cut off, never followed.
constexpr int max_saved_states = 1024;
constexpr qint64 max_drawn_records = 1'000'000;
constexpr qint64 max_drawing_ms = 1500;
// The drawing's work is counted before each shape is drawn, in units of
// about a nanosecond of the painter's time: a file stops once it would
// spend more than this, inside a record as between records.
constexpr double max_drawing_work = 1.5e9;
// What the work is made of: a point read into a shape, a shape drawn, one
// scan line an edge crosses when filled (times the log of the edges a
// scan line meets, as the painter sorts them), a pixel a thin pen draws,
// a pixel covered by a fill, and a character.
constexpr double work_per_point = 40;
constexpr double work_per_shape = 1000;
constexpr double work_per_crossing = 12;
constexpr double work_per_thin_pixel = 40;
constexpr double work_per_pixel = 1;
constexpr double work_per_glyph = 2000;
// Points in one record's shape, and elements in an open path.
constexpr qint64 max_shape_points = 1'000'000;
constexpr qint64 max_path_elements = 1'000'000;
// Clip areas are combined by boolean operations that grow with the square
// of their edges.
constexpr qint64 max_clip_elements = 50'000;
constexpr qint64 max_region_rects = 4096;
constexpr double max_device_extent = double(1 << 24);
constexpr double max_dashed_extent = double(1 << 16);
constexpr double max_text_pixels = 4096;
constexpr double max_pen_width = 32767;
constexpr int max_text_chars = 65536;

// GDI constants the drawing uses.
enum : int {
    PS_NULL = 5,
    PS_STYLE_MASK = 0x0F,
    PS_ENDCAP_SQUARE = 0x100,
    PS_ENDCAP_FLAT = 0x200,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
    BS_DIBPATTERN = 5,
    BS_DIBPATTERNPT = 6,
    TRANSPARENT_MODE = 1,
    OPAQUE_MODE = 2,
    ALTERNATE_FILL = 1,
    TA_UPDATECP = 1,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
    RGN_AND = 1,
    RGN_OR = 2,
    RGN_XOR = 3,
    RGN_DIFF = 4,
    RGN_COPY = 5,
};

// World transform replaced outright (libUEMF names only the other modes).
constexpr quint32 MWT_SET = 4;

struct LogPen {
    int style = 0;
    double width = 0;  // logical units; 0 is one device pixel
    QColor color = Qt::black;
};

struct LogBrush {
    int style = BS_SOLID;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct LogFont {
    double height = 0;  // logical units; negative is the character height
    int escapement = 0;  // tenths of a degree
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QString face;
};

using Object = std::variant<std::monostate, LogPen, LogBrush, LogFont>;

struct DcState {
    LogPen pen;
    LogBrush brush;
    LogFont font;
    QColor text_color = Qt::black;
    QColor bk_color = Qt::white;
    int bk_mode = OPAQUE_MODE;
    quint32 text_align = 0;
    int fill_mode = ALTERNATE_FILL;
    int map_mode = MM_TEXT;
    QPointF window_org, viewport_org;
    QSizeF window_ext{1, 1}, viewport_ext{1, 1};
    QTransform world;
    bool clipped = false;
    QPainterPath clip;  // picture coordinates
    QPointF position;   // logical
    bool clockwise = false;
};

// The transform has finite, bounded entries and can be inverted.
bool finite_transform(const QTransform &t);
QPainterPath rect_path(const QRectF &r);

// A DIB (BITMAPINFO in bmi, pixels in bits) as a picture, through Qt's BMP
// reader once every size has been checked. Null when the DIB is not one we
// draw (a palette-index colour table, an unknown compression).
QImage dib_image(const Bytes &bmi, const Bytes &bits, quint32 usage);
// The part of a DIB that a DIB record names: for a bottom-up DIB its y
// counts from the bottom row.
QRectF dib_source_rect(const Bytes &r, quint32 off_bmi, const QImage &img, double x, double y, double w, double h);

// n bytes of text in the Windows code page.
QString text_of_8bit(const uchar *data, qint64 n);

QPointF pointl(const Bytes &r, qint64 o);
QPointF point16(const Bytes &r, qint64 o);
QRectF rectl(const Bytes &r, qint64 o);
// count points at offset: 16-bit pairs when small, else 32-bit ones.
std::vector<QPointF> points(const Bytes &r, qint64 offset, qint64 count, bool small);

}  // namespace utilities::meta
