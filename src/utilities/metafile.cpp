#include "utilities/metafile.h"

#include "utilities/picture_limits.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <QTransform>

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace utilities {

namespace {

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
constexpr qint64 max_drawing_ms = 5000;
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

// A DIB (BITMAPINFO in bmi, pixels in bits) as a picture, through Qt's BMP
// reader once every size has been checked. Null when the DIB is not one we
// draw (a palette-index colour table, an unknown compression).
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
        if (compression == U_BI_BITFIELDS && header == 40)
            masks = 12;
    } else {
        return QImage();
    }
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
    qint64 pixel_bytes = bits.size();
    if (compression == U_BI_RGB || compression == U_BI_BITFIELDS) {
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
    put32(quint32(14 + info_bytes));
    file.append(reinterpret_cast<const char *>(bmi.data()), info_bytes);
    file.append(reinterpret_cast<const char *>(bits.data()), pixel_bytes);
    QImage image = QImage::fromData(file, "BMP");
    if (image.isNull() || !picture_size_allowed(image.width(), image.height()))
        return QImage();
    return image;
}

// The drawing of both kinds: records decoded by the readers below become
// calls here, in logical coordinates.
class Player {
public:
    Player(QImage &target, const QTransform &base) : image_(target), base_(base), painter_(&image_)
    {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        clock_.start();
    }

    DcState dc;
    std::map<quint32, Object> objects;  // by the file's own index

    QTransform full() const { return dc.world * page() * base_; }
    const QTransform &base() const { return base_; }

    // Window-to-viewport mapping of the current mapping mode.
    QTransform page() const
    {
        double sx = 1, sy = 1;
        switch (dc.map_mode) {
        case MM_LOMETRIC: sx = px_per_mm_.width() * 0.1; sy = -px_per_mm_.height() * 0.1; break;
        case MM_HIMETRIC: sx = px_per_mm_.width() * 0.01; sy = -px_per_mm_.height() * 0.01; break;
        case MM_LOENGLISH: sx = px_per_mm_.width() * 0.254; sy = -px_per_mm_.height() * 0.254; break;
        case MM_HIENGLISH: sx = px_per_mm_.width() * 0.0254; sy = -px_per_mm_.height() * 0.0254; break;
        case MM_TWIPS: sx = px_per_mm_.width() * 25.4 / 1440; sy = -px_per_mm_.height() * 25.4 / 1440; break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC: {
            const double wx = dc.window_ext.width() == 0 ? 1 : dc.window_ext.width();
            const double wy = dc.window_ext.height() == 0 ? 1 : dc.window_ext.height();
            sx = dc.viewport_ext.width() / wx;
            sy = dc.viewport_ext.height() / wy;
            if (dc.map_mode == MM_ISOTROPIC) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = sx < 0 ? -m : m;
                sy = sy < 0 ? -m : m;
            }
            break;
        }
        default: break;
        }
        return QTransform(sx, 0, 0, sy, dc.viewport_org.x() - dc.window_org.x() * sx,
                          dc.viewport_org.y() - dc.window_org.y() * sy);
    }

    void set_pixels_per_mm(QSizeF p) { px_per_mm_ = p; }

    // Counts a record; false once the file has drawn too much or too long.
    bool budget()
    {
        ++drawn_;
        if (drawn_ % 1024 == 0 && clock_.elapsed() > max_drawing_ms)
            return false;
        return drawn_ < max_drawn_records;
    }

    void save()
    {
        if (int(saved_.size()) < max_saved_states)
            saved_.push_back(dc);
    }
    void restore(int which)
    {
        // Negative: that many states back; positive: the which-th saved one.
        qint64 keep = which < 0 ? qint64(saved_.size()) + which : qint64(which) - 1;
        if (keep < 0 || keep >= qint64(saved_.size()))
            return;
        dc = saved_[std::size_t(keep)];
        saved_.resize(std::size_t(keep));
    }

    void select(const Object &o)
    {
        if (const auto *p = std::get_if<LogPen>(&o))
            dc.pen = *p;
        else if (const auto *b = std::get_if<LogBrush>(&o))
            dc.brush = *b;
        else if (const auto *f = std::get_if<LogFont>(&o))
            dc.font = *f;
    }

    // Stock objects of enhanced metafiles.
    void select_stock(quint32 n)
    {
        switch (n) {
        case 0: dc.brush = {BS_SOLID, Qt::white, 0, {}}; break;
        case 1: dc.brush = {BS_SOLID, QColor(192, 192, 192), 0, {}}; break;
        case 2: dc.brush = {BS_SOLID, QColor(128, 128, 128), 0, {}}; break;
        case 3: dc.brush = {BS_SOLID, QColor(64, 64, 64), 0, {}}; break;
        case 4: dc.brush = {BS_SOLID, Qt::black, 0, {}}; break;
        case 5: dc.brush = {BS_NULL, Qt::black, 0, {}}; break;
        case 6: dc.pen = {0, 0, Qt::white}; break;
        case 7: dc.pen = {0, 0, Qt::black}; break;
        case 8: dc.pen = {PS_NULL, 0, Qt::black}; break;
        case 10: case 11: case 12: case 13: case 14: case 16: case 17: dc.font = LogFont(); break;
        default: break;
        }
    }

    // Path brackets: shapes add to the path instead of being drawn.
    void begin_path() { in_path_ = true; path_ = QPainterPath(); }
    void end_path() { in_path_ = false; }
    void abort_path() { in_path_ = false; path_ = QPainterPath(); }
    void close_figure()
    {
        if (in_path_)
            path_.closeSubpath();
    }
    void draw_path(bool fill, bool stroke)
    {
        path_.setFillRule(fill_rule());
        shape(path_, fill, stroke, true);
        path_ = QPainterPath();
        in_path_ = false;
    }
    void clip_to_path(int mode)
    {
        combine_clip(full().map(path_), mode);
        path_ = QPainterPath();
        in_path_ = false;
    }

    void move_to(QPointF p)
    {
        dc.position = p;
        if (in_path_)
            path_.moveTo(p);
    }
    void line_to(QPointF p)
    {
        if (in_path_) {
            if (path_.elementCount() == 0)
                path_.moveTo(dc.position);
            path_.lineTo(p);
        } else {
            QPainterPath l(dc.position);
            l.lineTo(p);
            shape(l, false, true);
        }
        dc.position = p;
    }
    // Points joined from the current position (the "to" records).
    void poly_to(const std::vector<QPointF> &pts, bool bezier)
    {
        QPainterPath l(dc.position);
        if (bezier) {
            for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
                l.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        } else {
            for (const QPointF &p : pts)
                l.lineTo(p);
        }
        if (!pts.empty())
            dc.position = pts.back();
        if (in_path_) {
            if (path_.elementCount() == 0)
                path_.moveTo(l.elementAt(0));
            path_.connectPath(l);
        } else {
            shape(l, false, true);
        }
    }
    void polyline(const std::vector<QPointF> &pts, bool bezier)
    {
        if (pts.empty())
            return;
        QPainterPath l(pts[0]);
        if (bezier) {
            for (std::size_t i = 1; i + 2 < pts.size(); i += 3)
                l.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        } else {
            for (std::size_t i = 1; i < pts.size(); ++i)
                l.lineTo(pts[i]);
        }
        shape(l, false, true);
    }
    void polygons(const std::vector<std::vector<QPointF>> &polys)
    {
        QPainterPath p;
        p.setFillRule(fill_rule());
        for (const auto &poly : polys) {
            if (poly.empty())
                continue;
            p.moveTo(poly[0]);
            for (std::size_t i = 1; i < poly.size(); ++i)
                p.lineTo(poly[i]);
            p.closeSubpath();
        }
        shape(p, true, true);
    }
    void polylines(const std::vector<std::vector<QPointF>> &lines)
    {
        QPainterPath p;
        for (const auto &line : lines) {
            if (line.empty())
                continue;
            p.moveTo(line[0]);
            for (std::size_t i = 1; i < line.size(); ++i)
                p.lineTo(line[i]);
        }
        shape(p, false, true);
    }
    void rectangle(const QRectF &r) { shape(rect_path(r.normalized()), true, true); }
    void round_rect(const QRectF &r, QSizeF corner)
    {
        QPainterPath p;
        p.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
        shape(p, true, true);
    }
    void ellipse(const QRectF &r)
    {
        QPainterPath p;
        p.addEllipse(r.normalized());
        shape(p, true, true);
    }
    enum class ArcKind { Arc, Chord, Pie, ArcTo };
    void arc(const QRectF &box, QPointF start, QPointF end, ArcKind kind)
    {
        const QRectF r = box.normalized();
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const QPointF c = r.center();
        auto angle = [&](QPointF p) {
            return std::atan2(-(p.y() - c.y()) / r.height(), (p.x() - c.x()) / r.width()) * 180 / M_PI;
        };
        const double a0 = angle(start);
        double sweep = angle(end) - a0;
        if (dc.clockwise) {
            while (sweep >= 0)
                sweep -= 360;
        } else {
            while (sweep <= 0)
                sweep += 360;
        }
        QPainterPath p;
        if (kind == ArcKind::Pie) {
            p.moveTo(c);
            p.arcTo(r, a0, sweep);
            p.closeSubpath();
        } else if (kind == ArcKind::ArcTo) {
            p.moveTo(dc.position);
            p.arcTo(r, a0, sweep);
            dc.position = p.currentPosition();
        } else {
            p.arcMoveTo(r, a0);
            p.arcTo(r, a0, sweep);
            if (kind == ArcKind::Chord)
                p.closeSubpath();
        }
        const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
        if (in_path_ && kind == ArcKind::ArcTo) {
            if (path_.elementCount() == 0)
                path_.moveTo(p.elementAt(0));
            path_.connectPath(p);
            return;
        }
        shape(p, closed, true);
    }
    void angle_arc(QPointF centre, double radius, double start, double sweep)
    {
        if (!std::isfinite(start) || !std::isfinite(sweep) || std::abs(sweep) > 3600)
            return;
        const QRectF r(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        QPainterPath p(dc.position);
        p.arcTo(r, start, sweep);
        dc.position = p.currentPosition();
        if (in_path_) {
            if (path_.elementCount() == 0)
                path_.moveTo(p.elementAt(0));
            path_.connectPath(p);
        } else {
            shape(p, false, true);
        }
    }
    void set_pixel(QPointF p, const QColor &color)
    {
        const QPointF d = full().map(p);
        if (!within(QRectF(d, QSizeF(1, 1))))
            return;
        prepare_device();
        painter_.fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), color);
    }

    // Fills a logical rectangle: a brush, black, white or an inverted area.
    enum class Fill { Brush, Black, White, Invert, XorBrush };
    void fill_rect(const QRectF &r, Fill how) { fill_area(rect_path(r.normalized()), how, dc.brush); }
    void fill_area(const QPainterPath &p, Fill how, const LogBrush &with)
    {
        const LogBrush kept = dc.brush;
        dc.brush = with;
        const QBrush b = brush();
        dc.brush = kept;
        if (!prepare(p))
            return;
        painter_.setPen(Qt::NoPen);
        switch (how) {
        case Fill::Brush: painter_.setBrush(b); break;
        case Fill::Black: painter_.setBrush(Qt::black); break;
        case Fill::White: painter_.setBrush(Qt::white); break;
        case Fill::Invert:
            painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
            painter_.setBrush(Qt::black);
            break;
        case Fill::XorBrush:
            painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter_.setBrush(b);
            break;
        }
        painter_.drawPath(p);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // A picture into a logical rectangle; src in the picture's pixels.
    void image(const QRectF &dest, const QImage &img, const QRectF &src, quint32 rop, double opacity = 1)
    {
        if (img.isNull() || !prepare(rect_path(dest.normalized())))
            return;
        painter_.setOpacity(opacity);
        switch (rop) {
        case U_SRCAND: painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
        case U_SRCPAINT: painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
        case U_SRCINVERT: painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        case U_NOTSRCCOPY: painter_.setCompositionMode(QPainter::RasterOp_NotSource); break;
        default: break;
        }
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_.drawImage(dest, img, src);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_.setOpacity(1);
    }

    // Text at a logical reference point; dx (logical advances) may be empty.
    void text(QPointF reference, const QString &s, const std::vector<double> &dx, quint32 options,
              const QRectF &box)
    {
        const QTransform t = full();
        if (options & U_ETO_OPAQUE) {
            const QPainterPath p = rect_path(box.normalized());
            if (prepare(p)) {
                painter_.setPen(Qt::NoPen);
                painter_.setBrush(dc.bk_color);
                painter_.drawPath(p);
            }
        }
        if (s.isEmpty() || s.size() > max_text_chars)
            return;
        if (dc.text_align & TA_UPDATECP)
            reference = dc.position;
        // Text is laid out on the device, upright, at the font's mapped size.
        const double scale_y = std::hypot(t.m21(), t.m22());
        const double scale_x = std::hypot(t.m11(), t.m12());
        double height = std::abs(dc.font.height) * scale_y;
        if (dc.font.height > 0)
            height *= 0.8;  // a cell height: the character is about this much of it
        if (height == 0)
            height = 13;
        if (!std::isfinite(height) || height > max_text_pixels)
            return;
        QFont font(dc.font.face.isEmpty() ? QStringLiteral("Sans Serif") : dc.font.face);
        font.setPixelSize(std::max(1, int(std::lround(height))));
        font.setWeight(QFont::Weight(std::clamp(dc.font.weight == 0 ? 400 : dc.font.weight, 100, 900)));
        font.setItalic(dc.font.italic);
        font.setUnderline(dc.font.underline);
        font.setStrikeOut(dc.font.strike);
        const QFontMetricsF metrics(font);
        std::vector<double> advances;
        double width = 0;
        if (dx.size() == std::size_t(s.size())) {
            for (double d : dx) {
                advances.push_back(d * scale_x);
                width += d * scale_x;
            }
        } else {
            width = metrics.horizontalAdvance(s);
        }
        if (!std::isfinite(width))
            return;
        const QPointF origin = t.map(reference);
        double x = 0;
        if ((dc.text_align & TA_CENTER) == TA_CENTER)
            x = -width / 2;
        else if (dc.text_align & TA_RIGHT)
            x = -width;
        double y = metrics.ascent();
        if ((dc.text_align & TA_BASELINE) == TA_BASELINE)
            y = 0;
        else if (dc.text_align & TA_BOTTOM)
            y = -metrics.descent();
        QTransform device;
        device.translate(origin.x(), origin.y());
        device.rotate(-double(dc.font.escapement) / 10.0);
        const QRectF extent = device.mapRect(QRectF(x, y - metrics.ascent(), width, metrics.height()));
        if (!within(extent))
            return;
        prepare_device();
        if (options & U_ETO_CLIPPED)
            painter_.setClipPath(t.map(rect_path(box.normalized())), Qt::IntersectClip);
        painter_.setTransform(device);
        if (dc.bk_mode == OPAQUE_MODE && !(options & U_ETO_OPAQUE))
            painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), dc.bk_color);
        painter_.setFont(font);
        painter_.setPen(dc.text_color);
        if (advances.empty()) {
            painter_.drawText(QPointF(x, y), s);
        } else {
            double at = x;
            for (qsizetype i = 0; i < s.size(); ++i) {
                painter_.drawText(QPointF(at, y), QString(s[i]));
                at += advances[std::size_t(i)];
            }
        }
        if (dc.text_align & TA_UPDATECP)
            dc.position = t.inverted().map(device.map(QPointF(x + width, y)));
    }

    // Clipping, in picture coordinates.
    void combine_clip(const QPainterPath &area, int mode)
    {
        const QPainterPath whole = rect_path(QRectF(0, 0, image_.width(), image_.height()));
        const QPainterPath now = dc.clipped ? dc.clip : whole;
        switch (mode) {
        case RGN_AND: dc.clip = now.intersected(area); break;
        case RGN_OR: dc.clip = now.united(area); break;
        case RGN_XOR: dc.clip = now.united(area).subtracted(now.intersected(area)); break;
        case RGN_DIFF: dc.clip = now.subtracted(area); break;
        default: dc.clip = area; break;
        }
        dc.clipped = true;
    }
    void reset_clip()
    {
        dc.clipped = false;
        dc.clip = QPainterPath();
    }
    void intersect_clip(const QRectF &r) { combine_clip(full().map(rect_path(r.normalized())), RGN_AND); }
    void exclude_clip(const QRectF &r) { combine_clip(full().map(rect_path(r.normalized())), RGN_DIFF); }
    void offset_clip(QPointF logical)
    {
        if (!dc.clipped)
            return;
        const QTransform t = full();
        const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
        if (std::isfinite(d.x()) && std::isfinite(d.y()))
            dc.clip.translate(d);
    }

    void finish() { painter_.end(); }

private:
    Qt::FillRule fill_rule() const { return dc.fill_mode == ALTERNATE_FILL ? Qt::OddEvenFill : Qt::WindingFill; }

    QBrush brush() const
    {
        const LogBrush &b = dc.brush;
        switch (b.style) {
        case BS_NULL: return Qt::NoBrush;
        case BS_HATCHED: {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::BDiagPattern,
                                                     Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(b.color, b.hatch >= 0 && b.hatch < 6 ? hatches[b.hatch] : Qt::SolidPattern);
        }
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
            if (!b.pattern.isNull())
                return QBrush(b.pattern);
            return QBrush(b.color);
        default: return QBrush(b.color);
        }
    }

    QPen pen(double extent) const
    {
        const LogPen &p = dc.pen;
        const int style = p.style & PS_STYLE_MASK;
        if (style == PS_NULL)
            return Qt::NoPen;
        QPen q(p.color);
        double width = std::abs(p.width);
        if (!std::isfinite(width) || width > max_pen_width)
            width = 0;
        q.setWidthF(width);
        q.setCosmetic(width == 0);
        if (width <= 1 && extent <= max_dashed_extent) {
            static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                  Qt::DashDotDotLine};
            if (style >= 0 && style < 5)
                q.setStyle(styles[style]);
        }
        q.setCapStyle((p.style & PS_ENDCAP_FLAT) ? Qt::FlatCap
                      : (p.style & PS_ENDCAP_SQUARE) ? Qt::SquareCap
                                                     : Qt::RoundCap);
        q.setJoinStyle((p.style & PS_JOIN_MITER) ? Qt::MiterJoin
                       : (p.style & PS_JOIN_BEVEL) ? Qt::BevelJoin
                                                   : Qt::RoundJoin);
        return q;
    }

    bool within(const QRectF &device) const
    {
        const double v[] = {device.left(), device.top(), device.right(), device.bottom()};
        for (double x : v)
            if (!std::isfinite(x) || std::abs(x) > max_device_extent)
                return false;
        return true;
    }

    // The painter set for drawing on the picture itself (clip applied).
    void prepare_device()
    {
        painter_.setTransform(QTransform());
        if (dc.clipped)
            painter_.setClipPath(dc.clip);
        else
            painter_.setClipping(false);
    }

    // The painter set for a logical shape; false when it cannot be drawn.
    bool prepare(const QPainterPath &logical)
    {
        const QTransform t = full();
        if (!finite_transform(t) || !within(t.mapRect(logical.controlPointRect())))
            return false;
        prepare_device();
        painter_.setTransform(t);
        return true;
    }

    void shape(const QPainterPath &p, bool fill, bool stroke, bool force_draw = false)
    {
        if (in_path_ && !force_draw) {
            path_.addPath(p);
            return;
        }
        if (!prepare(p))
            return;
        const QRectF extent = full().mapRect(p.controlPointRect());
        QPainterPath filled = p;
        filled.setFillRule(fill_rule());
        painter_.setPen(stroke ? pen(std::max(extent.width(), extent.height())) : QPen(Qt::NoPen));
        QBrush b = fill ? brush() : QBrush(Qt::NoBrush);
        if (fill && dc.brush.style == BS_HATCHED && dc.bk_mode == OPAQUE_MODE) {
            painter_.setPen(Qt::NoPen);
            painter_.setBrush(dc.bk_color);
            painter_.drawPath(filled);
            painter_.setPen(stroke ? pen(std::max(extent.width(), extent.height())) : QPen(Qt::NoPen));
        }
        painter_.setBrush(b);
        painter_.drawPath(filled);
    }

    QImage &image_;
    QTransform base_;
    QPainter painter_;
    QSizeF px_per_mm_{96 / 25.4, 96 / 25.4};
    std::vector<DcState> saved_;
    bool in_path_ = false;
    QPainterPath path_;
    qint64 drawn_ = 0;
    QElapsedTimer clock_;
};

QImage blank_picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (!image.isNull())
        image.fill(Qt::white);
    return image;
}

QString text_of_8bit(const uchar *data, qint64 n)
{
    QStringDecoder decoder("windows-1252");
    const QByteArray bytes(reinterpret_cast<const char *>(data), n);
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString face_name_16(const Bytes &r, qint64 offset, int chars)
{
    QString s;
    for (int i = 0; i < chars && r.fits(offset + 2 * i, 2); ++i) {
        const char16_t c = r.u16(offset + 2 * i);
        if (c == 0)
            break;
        s.append(QChar(c));
    }
    return s;
}

// ---------------------------------------------------------------- EMF

struct EmfHeader {
    QRectF device_frame;  // the picture's frame on the reference device, in its pixels
    QSize size;           // the picture
    QSizeF px_per_mm;
    qint64 end = 0;
    qint64 first = 0;
};

bool is_emf(const Bytes &b)
{
    return b.fits(0, 88) && b.u32(0) == U_EMR_HEADER && b.u32(offsetof(U_EMRHEADER, dSignature)) == U_ENHMETA_SIGNATURE;
}

std::optional<EmfHeader> read_emf_header(const Bytes &b, QString &error)
{
    const qint64 header_size = b.u32(offsetof(U_EMR, nSize));
    if (header_size < qint64(offsetof(U_EMRHEADER, cbPixelFormat)) || header_size % 4 != 0 ||
        !b.fits(0, header_size)) {
        error = QStringLiteral("The metafile's header is damaged.");
        return std::nullopt;
    }
    const qint64 bytes = b.u32(offsetof(U_EMRHEADER, nBytes));
    EmfHeader h;
    h.first = header_size;
    h.end = bytes >= header_size && bytes <= b.size() ? bytes : b.size();
    auto rect = [&](qint64 o) {
        return QRectF(QPointF(b.s32(o), b.s32(o + 4)), QPointF(b.s32(o + 8), b.s32(o + 12)));
    };
    const QRectF bounds = rect(offsetof(U_EMRHEADER, rclBounds));
    const QRectF frame = rect(offsetof(U_EMRHEADER, rclFrame));
    const qint64 dev_x = b.s32(offsetof(U_EMRHEADER, szlDevice));
    const qint64 dev_y = b.s32(offsetof(U_EMRHEADER, szlDevice) + 4);
    const qint64 mm_x = b.s32(offsetof(U_EMRHEADER, szlMillimeters));
    const qint64 mm_y = b.s32(offsetof(U_EMRHEADER, szlMillimeters) + 4);
    if (dev_x > 0 && dev_y > 0 && mm_x > 0 && mm_y > 0)
        h.px_per_mm = QSizeF(double(dev_x) / double(mm_x), double(dev_y) / double(mm_y));
    else
        h.px_per_mm = QSizeF(96 / 25.4, 96 / 25.4);
    // The frame (hundredths of a millimetre) gives the size at 96 dpi; a file
    // without one falls back on its bounds in device pixels.
    if (frame.width() > 0 && frame.height() > 0) {
        h.device_frame = QRectF(frame.left() * h.px_per_mm.width() / 100, frame.top() * h.px_per_mm.height() / 100,
                                frame.width() * h.px_per_mm.width() / 100, frame.height() * h.px_per_mm.height() / 100);
        h.size = QSize(int(std::min(std::lround(frame.width() * 96 / 2540), long(1) << 30)),
                       int(std::min(std::lround(frame.height() * 96 / 2540), long(1) << 30)));
    } else if (bounds.width() >= 0 && bounds.height() >= 0) {
        h.device_frame = QRectF(bounds.left(), bounds.top(), bounds.width() + 1, bounds.height() + 1);
        h.size = QSize(int(std::min<double>(bounds.width() + 1, 1 << 30)), int(std::min<double>(bounds.height() + 1, 1 << 30)));
    }
    if (!picture_size_allowed(h.size.width(), h.size.height()) || h.device_frame.width() <= 0 ||
        h.device_frame.height() <= 0) {
        error = QStringLiteral("The metafile's bounds are not usable (%1 x %2 pixels).")
                    .arg(h.size.width())
                    .arg(h.size.height());
        return std::nullopt;
    }
    return h;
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
    r.need_array(offset, count, item);
    std::vector<QPointF> pts;
    pts.reserve(std::size_t(count));
    for (qint64 i = 0; i < count; ++i)
        pts.push_back(small ? point16(r, offset + i * 4) : pointl(r, offset + i * 8));
    return pts;
}

std::vector<std::vector<QPointF>> poly_points(const Bytes &r, bool small)
{
    const qint64 polys = r.u32(offsetof(U_EMRPOLYPOLYLINE, nPolys));
    const qint64 total = r.u32(offsetof(U_EMRPOLYPOLYLINE, cptl));
    const qint64 counts_at = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
    r.need_array(counts_at, polys, 4);
    const qint64 points_at = counts_at + polys * 4;
    r.need_array(points_at, total, small ? 4 : 8);
    std::vector<std::vector<QPointF>> out;
    qint64 at = 0;
    for (qint64 i = 0; i < polys; ++i) {
        const qint64 n = r.u32(counts_at + 4 * i);
        if (n > total - at)
            throw BadRecord{};
        out.push_back(points(r, points_at + at * (small ? 4 : 8), n, small));
        at += n;
    }
    return out;
}

// A DIB inside a record: its info and bits, each checked to lie inside it.
QImage record_dib(const Bytes &r, quint32 off_bmi, quint32 cb_bmi, quint32 off_bits, quint32 cb_bits, quint32 usage)
{
    if (cb_bmi == 0)
        return QImage();
    return dib_image(r.sub(off_bmi, cb_bmi), r.sub(off_bits, cb_bits), usage);
}

// The part of a DIB that a DIB record names: for a bottom-up DIB its y
// counts from the bottom row.
QRectF dib_source_rect(const Bytes &r, quint32 off_bmi, const QImage &img, double x, double y, double w, double h)
{
    const bool bottom_up =
        r.fits(off_bmi, 12) && (r.u32(off_bmi) == 12 ? r.s16(off_bmi + 6) > 0 : r.s32(off_bmi + 8) > 0);
    if (bottom_up)
        y = img.height() - y - h;
    return QRectF(x, y, w, h);
}

// The rectangles of region data as one area; too many to combine are
// taken as the region's bounds.
QPainterPath region_area(const Bytes &rgn)
{
    const qint64 count = rgn.u32(offsetof(U_RGNDATAHEADER, nCount));
    const qint64 header = sizeof(U_RGNDATAHEADER);
    rgn.need_array(header, count, 16);
    QPainterPath area;
    if (count > max_region_rects) {
        area.addRect(rectl(rgn, offsetof(U_RGNDATAHEADER, rclBounds)).normalized());
    } else {
        for (qint64 i = 0; i < count; ++i)
            area.addRect(rectl(rgn, header + 16 * i).normalized());
        area = area.simplified();
    }
    return area;
}

// A 32-bit DIB with its (premultiplied) alpha kept, for alpha blending;
// other DIBs as dib_image reads them.
QImage dib_with_alpha(const Bytes &bmi, const Bytes &bits, quint32 usage)
{
    if (usage != U_DIB_RGB_COLORS || bmi.size() < 40 || bmi.u32(0) < 40 || bmi.u32(0) > quint32(bmi.size()) ||
        bmi.u16(14) != 32 || bmi.u32(16) != U_BI_RGB)
        return dib_image(bmi, bits, usage);
    const qint64 width = bmi.s32(4);
    const qint64 height = bmi.s32(8);
    const qint64 rows = std::abs(height);
    if (height == 0 || !picture_size_allowed(width, rows) || width * 4 * rows > bits.size())
        return QImage();
    QImage out(int(width), int(rows), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage();
    for (qint64 y = 0; y < rows; ++y) {
        const qint64 from = (height > 0 ? rows - 1 - y : y) * width * 4;
        uchar *line = out.scanLine(int(y));
        for (qint64 x = 0; x < width; ++x) {
            const uchar *px = bits.data() + from + x * 4;  // blue, green, red, alpha
            const int a = px[3];
            reinterpret_cast<QRgb *>(line)[x] =
                qRgba(std::min<int>(px[2], a), std::min<int>(px[1], a), std::min<int>(px[0], a), a);
        }
    }
    return out;
}

void play_emf(const Bytes &b, const EmfHeader &h, Player &player)
{
    player.set_pixels_per_mm(h.px_per_mm);
    qint64 at = h.first;
    while (at + 8 <= h.end) {
        const quint32 type = b.u32(at);
        const qint64 size = b.u32(at + 4);
        if (size < 8 || size % 4 != 0 || size > h.end - at)
            throw BadRecord{};
        const Bytes r = b.sub(at, size);
        at += size;
        if (type == U_EMR_EOF)
            break;
        // Every record we draw is at least as long as libUEMF's layout of
        // it, and then passes libUEMF's own check of its inner sizes.
        auto fixed = [&](qint64 min) {
            if (size < min)
                throw BadRecord{};
            if (!U_emf_record_safe(reinterpret_cast<const char *>(r.data())))
                throw BadRecord{};
        };
        if (!player.budget())
            break;
        DcState &dc = player.dc;
        switch (type) {
        case U_EMR_POLYBEZIER:
        case U_EMR_POLYGON:
        case U_EMR_POLYLINE:
        case U_EMR_POLYBEZIERTO:
        case U_EMR_POLYLINETO:
        case U_EMR_POLYBEZIER16:
        case U_EMR_POLYGON16:
        case U_EMR_POLYLINE16:
        case U_EMR_POLYBEZIERTO16:
        case U_EMR_POLYLINETO16: {
            fixed(offsetof(U_EMRPOLYLINE, aptl));
            const bool small = type >= U_EMR_POLYBEZIER16;
            const quint32 base = small ? type - U_EMR_POLYBEZIER16 + U_EMR_POLYBEZIER : type;
            const std::vector<QPointF> pts = points(r, offsetof(U_EMRPOLYLINE, aptl), r.u32(offsetof(U_EMRPOLYLINE, cptl)), small);
            if (base == U_EMR_POLYGON)
                player.polygons({pts});
            else if (base == U_EMR_POLYLINE)
                player.polyline(pts, false);
            else if (base == U_EMR_POLYBEZIER)
                player.polyline(pts, true);
            else
                player.poly_to(pts, base == U_EMR_POLYBEZIERTO);
            break;
        }
        case U_EMR_POLYPOLYLINE:
        case U_EMR_POLYPOLYGON:
        case U_EMR_POLYPOLYLINE16:
        case U_EMR_POLYPOLYGON16: {
            fixed(offsetof(U_EMRPOLYPOLYLINE, aPolyCounts));
            const bool small = type == U_EMR_POLYPOLYLINE16 || type == U_EMR_POLYPOLYGON16;
            const auto polys = poly_points(r, small);
            if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
                player.polygons(polys);
            else
                player.polylines(polys);
            break;
        }
        case U_EMR_SETWINDOWEXTEX:
            fixed(16);
            dc.window_ext = QSizeF(r.s32(8), r.s32(12));
            break;
        case U_EMR_SETWINDOWORGEX: fixed(16); dc.window_org = pointl(r, 8); break;
        case U_EMR_SETVIEWPORTEXTEX:
            fixed(16);
            dc.viewport_ext = QSizeF(r.s32(8), r.s32(12));
            break;
        case U_EMR_SETVIEWPORTORGEX: fixed(16); dc.viewport_org = pointl(r, 8); break;
        case U_EMR_SCALEVIEWPORTEXTEX:
        case U_EMR_SCALEWINDOWEXTEX: {
            fixed(24);
            const double xn = r.s32(8), xd = r.s32(12), yn = r.s32(16), yd = r.s32(20);
            if (xd == 0 || yd == 0)
                break;
            QSizeF &ext = type == U_EMR_SCALEWINDOWEXTEX ? dc.window_ext : dc.viewport_ext;
            ext = QSizeF(ext.width() * xn / xd, ext.height() * yn / yd);
            break;
        }
        case U_EMR_SETPIXELV: fixed(20); player.set_pixel(pointl(r, 8), r.color(16)); break;
        case U_EMR_SETMAPMODE: fixed(12); dc.map_mode = int(r.u32(8)); break;
        case U_EMR_SETBKMODE: fixed(12); dc.bk_mode = int(r.u32(8)); break;
        case U_EMR_SETPOLYFILLMODE: fixed(12); dc.fill_mode = int(r.u32(8)); break;
        case U_EMR_SETTEXTALIGN: fixed(12); dc.text_align = r.u32(8); break;
        case U_EMR_SETTEXTCOLOR: fixed(12); dc.text_color = r.color(8); break;
        case U_EMR_SETBKCOLOR: fixed(12); dc.bk_color = r.color(8); break;
        case U_EMR_SETARCDIRECTION: fixed(12); dc.clockwise = r.u32(8) == U_AD_CLOCKWISE; break;
        case U_EMR_MOVETOEX: fixed(16); player.move_to(pointl(r, 8)); break;
        case U_EMR_LINETO: fixed(16); player.line_to(pointl(r, 8)); break;
        case U_EMR_EXCLUDECLIPRECT: fixed(24); player.exclude_clip(rectl(r, 8)); break;
        case U_EMR_INTERSECTCLIPRECT: fixed(24); player.intersect_clip(rectl(r, 8)); break;
        case U_EMR_OFFSETCLIPRGN: fixed(16); player.offset_clip(pointl(r, 8)); break;
        case U_EMR_SAVEDC: player.save(); break;
        case U_EMR_RESTOREDC: fixed(12); player.restore(r.s32(8)); break;
        case U_EMR_SETWORLDTRANSFORM:
        case U_EMR_MODIFYWORLDTRANSFORM: {
            fixed(type == U_EMR_SETWORLDTRANSFORM ? 32 : 36);
            const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
            const quint32 mode = type == U_EMR_SETWORLDTRANSFORM ? MWT_SET : r.u32(32);
            QTransform next = dc.world;
            if (mode == U_MWT_IDENTITY)
                next = QTransform();
            else if (mode == U_MWT_LEFTMULTIPLY)
                next = x * dc.world;
            else if (mode == U_MWT_RIGHTMULTIPLY)
                next = dc.world * x;
            else if (mode == MWT_SET)
                next = x;
            if (finite_transform(next))
                dc.world = next;
            break;
        }
        case U_EMR_SELECTOBJECT: {
            fixed(12);
            const quint32 ih = r.u32(8);
            if (ih & U_STOCK_OBJECT)
                player.select_stock(ih & ~quint32(U_STOCK_OBJECT));
            else if (const auto it = player.objects.find(ih); it != player.objects.end())
                player.select(it->second);
            break;
        }
        case U_EMR_DELETEOBJECT: fixed(12); player.objects.erase(r.u32(8)); break;
        case U_EMR_CREATEPEN: {
            fixed(sizeof(U_EMRCREATEPEN));
            LogPen p;
            p.style = int(r.u32(offsetof(U_EMRCREATEPEN, lopn.lopnStyle)));
            p.width = r.s32(offsetof(U_EMRCREATEPEN, lopn.lopnWidth));
            p.color = r.color(offsetof(U_EMRCREATEPEN, lopn.lopnColor));
            player.objects[r.u32(8)] = p;
            break;
        }
        case U_EMR_EXTCREATEPEN: {
            fixed(offsetof(U_EMREXTCREATEPEN, elp.elpStyleEntry));
            LogPen p;
            p.style = int(r.u32(offsetof(U_EMREXTCREATEPEN, elp.elpPenStyle)));
            p.width = r.u32(offsetof(U_EMREXTCREATEPEN, elp.elpWidth));
            p.color = r.color(offsetof(U_EMREXTCREATEPEN, elp.elpColor));
            if (r.u32(offsetof(U_EMREXTCREATEPEN, elp.elpBrushStyle)) == BS_NULL)
                p.style = PS_NULL;
            player.objects[r.u32(8)] = p;
            break;
        }
        case U_EMR_CREATEBRUSHINDIRECT: {
            fixed(sizeof(U_EMRCREATEBRUSHINDIRECT));
            LogBrush br;
            br.style = int(r.u32(offsetof(U_EMRCREATEBRUSHINDIRECT, lb.lbStyle)));
            br.color = r.color(offsetof(U_EMRCREATEBRUSHINDIRECT, lb.lbColor));
            br.hatch = int(r.u32(offsetof(U_EMRCREATEBRUSHINDIRECT, lb.lbHatch)));
            player.objects[r.u32(8)] = br;
            break;
        }
        case U_EMR_CREATEDIBPATTERNBRUSHPT: {
            fixed(sizeof(U_EMRCREATEDIBPATTERNBRUSHPT));
            LogBrush br;
            br.style = BS_DIBPATTERNPT;
            br.pattern = record_dib(r, r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, offBmi)),
                                    r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, cbBmi)),
                                    r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, offBits)),
                                    r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, cbBits)),
                                    r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, iUsage)));
            player.objects[r.u32(8)] = br;
            break;
        }
        case U_EMR_EXTCREATEFONTINDIRECTW: {
            const qint64 lf = offsetof(U_EMREXTCREATEFONTINDIRECTW, elfw);
            fixed(lf + qint64(sizeof(U_LOGFONT)));
            LogFont f;
            f.height = r.s32(lf + offsetof(U_LOGFONT, lfHeight));
            f.escapement = r.s32(lf + offsetof(U_LOGFONT, lfEscapement));
            f.weight = r.s32(lf + offsetof(U_LOGFONT, lfWeight));
            f.italic = r.u8(lf + offsetof(U_LOGFONT, lfItalic)) != 0;
            f.underline = r.u8(lf + offsetof(U_LOGFONT, lfUnderline)) != 0;
            f.strike = r.u8(lf + offsetof(U_LOGFONT, lfStrikeOut)) != 0;
            f.face = face_name_16(r, lf + offsetof(U_LOGFONT, lfFaceName), U_LF_FACESIZE);
            player.objects[r.u32(8)] = f;
            break;
        }
        case U_EMR_ANGLEARC:
            fixed(sizeof(U_EMRANGLEARC));
            player.angle_arc(pointl(r, 8), r.u32(16), r.f32(20), r.f32(24));
            break;
        case U_EMR_ELLIPSE: fixed(24); player.ellipse(rectl(r, 8)); break;
        case U_EMR_RECTANGLE: fixed(24); player.rectangle(rectl(r, 8)); break;
        case U_EMR_ROUNDRECT:
            fixed(32);
            player.round_rect(rectl(r, 8), QSizeF(r.s32(24), r.s32(28)));
            break;
        case U_EMR_ARC:
        case U_EMR_CHORD:
        case U_EMR_PIE:
        case U_EMR_ARCTO: {
            fixed(40);
            const Player::ArcKind kind = type == U_EMR_ARC     ? Player::ArcKind::Arc
                                         : type == U_EMR_CHORD ? Player::ArcKind::Chord
                                         : type == U_EMR_PIE   ? Player::ArcKind::Pie
                                                               : Player::ArcKind::ArcTo;
            player.arc(rectl(r, 8), pointl(r, 24), pointl(r, 32), kind);
            break;
        }
        case U_EMR_BEGINPATH: player.begin_path(); break;
        case U_EMR_ENDPATH: player.end_path(); break;
        case U_EMR_CLOSEFIGURE: player.close_figure(); break;
        case U_EMR_ABORTPATH: player.abort_path(); break;
        case U_EMR_FILLPATH: player.draw_path(true, false); break;
        case U_EMR_STROKEPATH: player.draw_path(false, true); break;
        case U_EMR_STROKEANDFILLPATH: player.draw_path(true, true); break;
        case U_EMR_SELECTCLIPPATH: fixed(12); player.clip_to_path(int(r.u32(8))); break;
        case U_EMR_EXTSELECTCLIPRGN: {
            fixed(16);
            const qint64 cb = r.u32(8);
            const int mode = int(r.u32(12));
            if (cb == 0) {
                if (mode == RGN_COPY)
                    player.reset_clip();
                break;
            }
            // Clip regions are given in device units.
            player.combine_clip(player.base().map(region_area(r.sub(16, cb))), mode);
            break;
        }
        case U_EMR_FILLRGN: {
            fixed(offsetof(U_EMRFILLRGN, RgnData));
            const qint64 cb = r.u32(offsetof(U_EMRFILLRGN, cbRgnData));
            const quint32 ih = r.u32(offsetof(U_EMRFILLRGN, ihBrush));
            const QPainterPath area = region_area(r.sub(offsetof(U_EMRFILLRGN, RgnData), cb));
            LogBrush with = dc.brush;
            if (ih & U_STOCK_OBJECT) {
                const LogBrush kept = dc.brush;
                player.select_stock(ih & ~quint32(U_STOCK_OBJECT));
                with = dc.brush;
                dc.brush = kept;
            } else if (const auto it = player.objects.find(ih); it != player.objects.end()) {
                if (const auto *br = std::get_if<LogBrush>(&it->second))
                    with = *br;
            }
            player.fill_area(area, Player::Fill::Brush, with);
            break;
        }
        case U_EMR_PAINTRGN:
        case U_EMR_INVERTRGN: {
            fixed(offsetof(U_EMRPAINTRGN, RgnData));
            const qint64 cb = r.u32(offsetof(U_EMRPAINTRGN, cbRgnData));
            const QPainterPath area = region_area(r.sub(offsetof(U_EMRPAINTRGN, RgnData), cb));
            player.fill_area(area, type == U_EMR_PAINTRGN ? Player::Fill::Brush : Player::Fill::Invert, dc.brush);
            break;
        }
        case U_EMR_ALPHABLEND: {
            fixed(sizeof(U_EMRALPHABLEND));
            const quint32 cb_bmi = r.u32(offsetof(U_EMRALPHABLEND, cbBmiSrc));
            if (cb_bmi == 0)
                break;
            const quint32 off_bmi = r.u32(offsetof(U_EMRALPHABLEND, offBmiSrc));
            const QImage img = dib_with_alpha(r.sub(off_bmi, cb_bmi),
                                              r.sub(r.u32(offsetof(U_EMRALPHABLEND, offBitsSrc)),
                                                    r.u32(offsetof(U_EMRALPHABLEND, cbBitsSrc))),
                                              r.u32(offsetof(U_EMRALPHABLEND, iUsageSrc)));
            const QPointF dest = pointl(r, offsetof(U_EMRALPHABLEND, Dest));
            const QPointF cdest = pointl(r, offsetof(U_EMRALPHABLEND, cDest));
            const QPointF src = pointl(r, offsetof(U_EMRALPHABLEND, Src));
            const QPointF csrc = pointl(r, offsetof(U_EMRALPHABLEND, cSrc));
            const double global = r.u8(offsetof(U_EMRALPHABLEND, Blend) + offsetof(U_BLEND, Global)) / 255.0;
            player.image(QRectF(dest, QSizeF(cdest.x(), cdest.y())), img,
                         QRectF(src.x(), src.y(), csrc.x(), csrc.y()), U_SRCCOPY, global);
            break;
        }
        case U_EMR_BITBLT:
        case U_EMR_STRETCHBLT: {
            fixed(type == U_EMR_BITBLT ? sizeof(U_EMRBITBLT) : sizeof(U_EMRSTRETCHBLT));
            const QPointF dest = pointl(r, offsetof(U_EMRBITBLT, Dest));
            const QPointF cdest = pointl(r, offsetof(U_EMRBITBLT, cDest));
            const QRectF target(dest, QSizeF(cdest.x(), cdest.y()));
            const quint32 rop = r.u32(offsetof(U_EMRBITBLT, dwRop));
            const quint32 cb_bmi = r.u32(offsetof(U_EMRBITBLT, cbBmiSrc));
            if (cb_bmi == 0) {
                if (rop == U_BLACKNESS)
                    player.fill_rect(target, Player::Fill::Black);
                else if (rop == U_WHITENESS)
                    player.fill_rect(target, Player::Fill::White);
                else if (rop == U_DSTINVERT)
                    player.fill_rect(target, Player::Fill::Invert);
                else if (rop == U_PATINVERT)
                    player.fill_rect(target, Player::Fill::XorBrush);
                else
                    player.fill_rect(target, Player::Fill::Brush);
                break;
            }
            const QImage img = record_dib(r, r.u32(offsetof(U_EMRBITBLT, offBmiSrc)), cb_bmi,
                                          r.u32(offsetof(U_EMRBITBLT, offBitsSrc)),
                                          r.u32(offsetof(U_EMRBITBLT, cbBitsSrc)),
                                          r.u32(offsetof(U_EMRBITBLT, iUsageSrc)));
            const QPointF src = pointl(r, offsetof(U_EMRBITBLT, Src));
            QPointF csrc = cdest;
            if (type == U_EMR_STRETCHBLT)
                csrc = pointl(r, offsetof(U_EMRSTRETCHBLT, cSrc));
            player.image(target, img, QRectF(src.x(), src.y(), csrc.x(), csrc.y()), rop);
            break;
        }
        case U_EMR_STRETCHDIBITS: {
            fixed(sizeof(U_EMRSTRETCHDIBITS));
            const QImage img = record_dib(r, r.u32(offsetof(U_EMRSTRETCHDIBITS, offBmiSrc)),
                                          r.u32(offsetof(U_EMRSTRETCHDIBITS, cbBmiSrc)),
                                          r.u32(offsetof(U_EMRSTRETCHDIBITS, offBitsSrc)),
                                          r.u32(offsetof(U_EMRSTRETCHDIBITS, cbBitsSrc)),
                                          r.u32(offsetof(U_EMRSTRETCHDIBITS, iUsageSrc)));
            const QPointF dest = pointl(r, offsetof(U_EMRSTRETCHDIBITS, Dest));
            const QPointF cdest = pointl(r, offsetof(U_EMRSTRETCHDIBITS, cDest));
            const QPointF src = pointl(r, offsetof(U_EMRSTRETCHDIBITS, Src));
            const QPointF csrc = pointl(r, offsetof(U_EMRSTRETCHDIBITS, cSrc));
            player.image(QRectF(dest, QSizeF(cdest.x(), cdest.y())), img,
                         dib_source_rect(r, r.u32(offsetof(U_EMRSTRETCHDIBITS, offBmiSrc)), img, src.x(), src.y(),
                                         csrc.x(), csrc.y()),
                         r.u32(offsetof(U_EMRSTRETCHDIBITS, dwRop)));
            break;
        }
        case U_EMR_SETDIBITSTODEVICE: {
            fixed(sizeof(U_EMRSETDIBITSTODEVICE));
            const QImage img = record_dib(r, r.u32(offsetof(U_EMRSETDIBITSTODEVICE, offBmiSrc)),
                                          r.u32(offsetof(U_EMRSETDIBITSTODEVICE, cbBmiSrc)),
                                          r.u32(offsetof(U_EMRSETDIBITSTODEVICE, offBitsSrc)),
                                          r.u32(offsetof(U_EMRSETDIBITSTODEVICE, cbBitsSrc)),
                                          r.u32(offsetof(U_EMRSETDIBITSTODEVICE, iUsageSrc)));
            const QPointF dest = pointl(r, offsetof(U_EMRSETDIBITSTODEVICE, Dest));
            const QPointF src = pointl(r, offsetof(U_EMRSETDIBITSTODEVICE, Src));
            const QPointF csrc = pointl(r, offsetof(U_EMRSETDIBITSTODEVICE, cSrc));
            player.image(QRectF(dest, QSizeF(csrc.x(), csrc.y())), img,
                         dib_source_rect(r, r.u32(offsetof(U_EMRSETDIBITSTODEVICE, offBmiSrc)), img, src.x(),
                                         src.y(), csrc.x(), csrc.y()),
                         U_SRCCOPY);
            break;
        }
        case U_EMR_EXTTEXTOUTA:
        case U_EMR_EXTTEXTOUTW: {
            const qint64 t = offsetof(U_EMREXTTEXTOUTW, emrtext);
            fixed(t + qint64(sizeof(U_EMRTEXT)));
            const QPointF reference = pointl(r, t + offsetof(U_EMRTEXT, ptlReference));
            const qint64 chars = r.u32(t + offsetof(U_EMRTEXT, nChars));
            const qint64 off_string = r.u32(t + offsetof(U_EMRTEXT, offString));
            const quint32 options = r.u32(t + offsetof(U_EMRTEXT, fOptions));
            qint64 after = t + qint64(sizeof(U_EMRTEXT));
            QRectF box;
            if (!(options & U_ETO_NO_RECT)) {
                box = rectl(r, after);
                after += 16;
            }
            const qint64 off_dx = r.u32(after);
            const bool wide = type == U_EMR_EXTTEXTOUTW;
            r.need_array(off_string, chars, wide ? 2 : 1);
            if (chars > max_text_chars)
                break;
            QString s;
            if (wide) {
                s.reserve(chars);
                for (qint64 i = 0; i < chars; ++i)
                    s.append(QChar(char16_t(r.u16(off_string + 2 * i))));
            } else {
                s = text_of_8bit(r.data() + off_string, chars);
            }
            std::vector<double> dx;
            const qint64 dx_item = (options & U_ETO_PDY) ? 8 : 4;
            if (off_dx != 0 && s.size() == chars && r.fits(off_dx, chars * dx_item)) {
                for (qint64 i = 0; i < chars; ++i)
                    dx.push_back(r.s32(off_dx + i * dx_item));
            }
            if (options & U_ETO_GLYPH_INDEX)
                break;  // glyph numbers of a font we do not have
            player.text(reference, s, dx, options, box);
            break;
        }
        default:
            break;  // not drawn
        }
    }
}

// ---------------------------------------------------------------- WMF

struct WmfHeader {
    QSize size;
    QRectF window;  // initial window in logical units
    qint64 first = 0;
    int objects = 0;
};

bool is_wmf(const Bytes &b)
{
    if (b.fits(0, 4) && b.u32(0) == 0x9AC6CDD7u)
        return true;
    return b.fits(0, U_SIZE_WMRHEADER) && (b.u16(0) == 1 || b.u16(0) == 2) && b.u16(2) == 9;
}

// The first window extent of a file without the placeable header.
std::optional<QPointF> first_window_extent(const Bytes &b, qint64 at)
{
    while (b.fits(at, 6)) {
        const qint64 words = b.u32(at);
        if (words < 3 || !b.fits(at, words * 2))
            return std::nullopt;
        const int type = b.u8(at + 4);
        if (type == U_WMR_EOF)
            return std::nullopt;
        if (type == U_WMR_SETWINDOWEXT && words * 2 >= U_SIZE_WMRSETWINDOWEXT)
            return QPointF(b.s16(at + 8), b.s16(at + 6));
        at += words * 2;
    }
    return std::nullopt;
}

std::optional<WmfHeader> read_wmf_header(const Bytes &b, QString &error)
{
    error = QStringLiteral("The metafile's header is damaged.");
    const bool placeable = b.fits(0, 4) && b.u32(0) == 0x9AC6CDD7u;
    const qint64 header_at = placeable ? U_SIZE_WMRPLACEABLE : 0;
    if (!b.fits(header_at, U_SIZE_WMRHEADER))
        return std::nullopt;
    if ((b.u16(header_at) != 1 && b.u16(header_at) != 2) || b.u16(header_at + 2) != 9)
        return std::nullopt;
    // libUEMF reads both headers; its answer must agree with ours.
    U_WMRPLACEABLE place{};
    U_WMRHEADER head{};
    const char *start = reinterpret_cast<const char *>(b.data());
    const int got = wmfheader_get(start, start + b.size(), &place, &head);
    if (got != header_at + U_SIZE_WMRHEADER)
        return std::nullopt;
    WmfHeader h;
    h.first = got;
    h.objects = b.u16(header_at + 10);
    if (placeable) {
        const QPointF tl(b.s16(6), b.s16(8));
        const QPointF br(b.s16(10), b.s16(12));
        const double inch = b.u16(14) == 0 ? 1440 : b.u16(14);
        h.window = QRectF(tl, br);
        h.size = QSize(int(std::lround(std::abs(br.x() - tl.x()) * 96 / inch)),
                       int(std::lround(std::abs(br.y() - tl.y()) * 96 / inch)));
    } else {
        const std::optional<QPointF> ext = first_window_extent(b, h.first);
        if (!ext) {
            error = QStringLiteral("The metafile gives no size.");
            return std::nullopt;
        }
        h.window = QRectF(0, 0, ext->x(), ext->y());
        double w = std::abs(ext->x()), hh = std::abs(ext->y());
        const double longest = std::max(w, hh);
        if (longest > 1024) {  // logical units of unknown size: a picture of a reasonable one
            w = w * 1024 / longest;
            hh = hh * 1024 / longest;
        }
        h.size = QSize(int(std::lround(w)), int(std::lround(hh)));
    }
    if (!picture_size_allowed(h.size.width(), h.size.height())) {
        error = QStringLiteral("The metafile's bounds are not usable (%1 x %2 pixels).")
                    .arg(h.size.width())
                    .arg(h.size.height());
        return std::nullopt;
    }
    error.clear();
    return h;
}

QRectF wmf_rect(const Bytes &r, qint64 o)  // bottom, right, top, left
{
    return QRectF(QPointF(r.s16(o + 6), r.s16(o + 4)), QPointF(r.s16(o + 2), r.s16(o)));
}
QPointF wmf_point(const Bytes &r, qint64 o) { return QPointF(r.s16(o + 2), r.s16(o)); }  // y, x

void play_wmf(const Bytes &b, const WmfHeader &h, Player &player)
{
    // The window is mapped onto the whole picture; the viewport is the
    // player's, so the file's viewport records do not move it.
    DcState &dc = player.dc;
    dc.map_mode = MM_ANISOTROPIC;
    dc.window_org = h.window.topLeft();
    dc.window_ext = h.window.size();
    dc.viewport_ext = QSizeF(1, 1);  // set by the base transform below
    std::vector<std::optional<Object>> table(std::size_t(h.objects));
    auto add_object = [&](Object o) {
        for (auto &slot : table)
            if (!slot) {
                slot = std::move(o);
                return;
            }
    };
    const char *start = reinterpret_cast<const char *>(b.data());
    qint64 at = h.first;
    while (b.fits(at, 6)) {
        const qint64 words = b.u32(at);
        if (words < 3 || words > (b.size() - at) / 2)
            throw BadRecord{};
        const qint64 size = words * 2;
        if (U_WMRRECSAFE_get(start + at, start + b.size()) == 0)
            throw BadRecord{};
        const Bytes r = b.sub(at, size);
        at += size;
        const int type = r.u8(4);
        if (type == U_WMR_EOF)
            break;
        auto fixed = [&](qint64 min) {
            if (size < min)
                throw BadRecord{};
        };
        if (!player.budget())
            break;
        switch (type) {
        case U_WMR_SETWINDOWORG: fixed(U_SIZE_WMRSETWINDOWORG); dc.window_org = wmf_point(r, 6); break;
        case U_WMR_SETWINDOWEXT: {
            fixed(U_SIZE_WMRSETWINDOWEXT);
            const QPointF e = wmf_point(r, 6);
            dc.window_ext = QSizeF(e.x(), e.y());
            break;
        }
        case U_WMR_OFFSETWINDOWORG: fixed(U_SIZE_WMROFFSETWINDOWORG); dc.window_org += wmf_point(r, 6); break;
        case U_WMR_SCALEWINDOWEXT: {
            fixed(U_SIZE_WMRSCALEWINDOWEXT);
            const double yd = r.s16(6), yn = r.s16(8), xd = r.s16(10), xn = r.s16(12);
            if (xd != 0 && yd != 0)
                dc.window_ext = QSizeF(dc.window_ext.width() * xn / xd, dc.window_ext.height() * yn / yd);
            break;
        }
        case U_WMR_SETBKCOLOR: fixed(U_SIZE_WMRSETBKCOLOR); dc.bk_color = r.color(6); break;
        case U_WMR_SETTEXTCOLOR: fixed(U_SIZE_WMRSETTEXTCOLOR); dc.text_color = r.color(6); break;
        case U_WMR_SETBKMODE: fixed(U_SIZE_WMRSETBKMODE); dc.bk_mode = r.u16(6); break;
        case U_WMR_SETPOLYFILLMODE: fixed(U_SIZE_WMRSETPOLYFILLMODE); dc.fill_mode = r.u16(6); break;
        case U_WMR_SETTEXTALIGN: fixed(U_SIZE_WMRSETTEXTALIGN); dc.text_align = r.u16(6); break;
        case U_WMR_MOVETO: fixed(U_SIZE_WMRMOVETO); player.move_to(wmf_point(r, 6)); break;
        case U_WMR_LINETO: fixed(U_SIZE_WMRLINETO); player.line_to(wmf_point(r, 6)); break;
        case U_WMR_EXCLUDECLIPRECT: fixed(U_SIZE_WMREXCLUDECLIPRECT); player.exclude_clip(wmf_rect(r, 6)); break;
        case U_WMR_INTERSECTCLIPRECT:
            fixed(U_SIZE_WMRINTERSECTCLIPRECT);
            player.intersect_clip(wmf_rect(r, 6));
            break;
        case U_WMR_OFFSETCLIPRGN: fixed(U_SIZE_WMROFFSETCLIPRGN); player.offset_clip(wmf_point(r, 6)); break;
        case U_WMR_SELECTCLIPREGION: fixed(U_SIZE_WMRSELECTCLIPREGION); player.reset_clip(); break;
        case U_WMR_SAVEDC: player.save(); break;
        case U_WMR_RESTOREDC: fixed(U_SIZE_WMRRESTOREDC); player.restore(r.s16(6)); break;
        case U_WMR_RECTANGLE: fixed(U_SIZE_WMRRECTANGLE); player.rectangle(wmf_rect(r, 6)); break;
        case U_WMR_ELLIPSE: fixed(U_SIZE_WMRELLIPSE); player.ellipse(wmf_rect(r, 6)); break;
        case U_WMR_ROUNDRECT:
            fixed(U_SIZE_WMRROUNDRECT);
            player.round_rect(wmf_rect(r, 10), QSizeF(r.s16(8), r.s16(6)));
            break;
        case U_WMR_ARC:
        case U_WMR_PIE:
        case U_WMR_CHORD: {
            fixed(U_SIZE_WMRARC);
            const Player::ArcKind kind = type == U_WMR_ARC   ? Player::ArcKind::Arc
                                         : type == U_WMR_PIE ? Player::ArcKind::Pie
                                                             : Player::ArcKind::Chord;
            player.arc(wmf_rect(r, 14), wmf_point(r, 10), wmf_point(r, 6), kind);
            break;
        }
        case U_WMR_SETPIXEL: fixed(U_SIZE_WMRSETPIXEL); player.set_pixel(wmf_point(r, 10), r.color(6)); break;
        case U_WMR_POLYGON:
        case U_WMR_POLYLINE: {
            fixed(U_SIZE_WMRPOLYGON - 2);
            const qint64 n = r.u16(6);
            const std::vector<QPointF> pts = points(r, 8, n, true);
            if (type == U_WMR_POLYGON)
                player.polygons({pts});
            else
                player.polyline(pts, false);
            break;
        }
        case U_WMR_POLYPOLYGON: {
            fixed(U_SIZE_WMRPOLYPOLYGON - 2);
            const qint64 polys = r.u16(6);
            r.need_array(8, polys, 2);
            qint64 at_points = 8 + polys * 2;
            std::vector<std::vector<QPointF>> all;
            for (qint64 i = 0; i < polys; ++i) {
                const qint64 n = r.u16(8 + 2 * i);
                all.push_back(points(r, at_points, n, true));
                at_points += n * 4;
            }
            player.polygons(all);
            break;
        }
        case U_WMR_TEXTOUT: {
            fixed(U_SIZE_WMRTEXTOUT);
            const qint64 n = r.u16(6);
            const qint64 padded = n + (n & 1);
            r.need(8, padded + 4);
            const QString s = text_of_8bit(r.data() + 8, n);
            player.text(wmf_point(r, 8 + padded), s, {}, 0, QRectF());
            break;
        }
        case U_WMR_EXTTEXTOUT: {
            fixed(U_SIZE_WMREXTTEXTOUT);
            const QPointF reference = wmf_point(r, 6);
            const qint64 n = r.u16(10);
            const quint32 options = r.u16(12);
            qint64 o = 14;
            QRectF box;
            if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) {
                box = QRectF(QPointF(r.s16(o), r.s16(o + 2)), QPointF(r.s16(o + 4), r.s16(o + 6)));
                o += 8;
            }
            r.need(o, n);
            const QString s = text_of_8bit(r.data() + o, n);
            o += n + (n & 1);
            std::vector<double> dx;
            if (s.size() == n && r.fits(o, n * 2))
                for (qint64 i = 0; i < n; ++i)
                    dx.push_back(r.s16(o + 2 * i));
            player.text(reference, s, dx, options, box);
            break;
        }
        case U_WMR_PATBLT: {
            fixed(U_SIZE_WMRPATBLT);
            const quint32 rop = r.u32(6);
            const QRectF target(wmf_point(r, 14), QSizeF(r.s16(12), r.s16(10)));
            if (rop == U_BLACKNESS)
                player.fill_rect(target, Player::Fill::Black);
            else if (rop == U_WHITENESS)
                player.fill_rect(target, Player::Fill::White);
            else if (rop == U_DSTINVERT)
                player.fill_rect(target, Player::Fill::Invert);
            else if (rop == U_PATINVERT)
                player.fill_rect(target, Player::Fill::XorBrush);
            else
                player.fill_rect(target, Player::Fill::Brush);
            break;
        }
        case U_WMR_DIBSTRETCHBLT:
        case U_WMR_DIBBITBLT:
        case U_WMR_STRETCHDIB:
        case U_WMR_SETDIBTODEV: {
            // Fields after the record's head, in the file's (reversed) order.
            const bool stretch = type == U_WMR_DIBSTRETCHBLT;
            const bool with_bits = words != qint64(r.u8(5)) + 3;
            quint32 rop = U_SRCCOPY;
            QRectF dest, src;
            qint64 dib = 0;
            quint32 usage = U_DIB_RGB_COLORS;
            if (type == U_WMR_STRETCHDIB) {
                fixed(U_SIZE_WMRSTRETCHDIB);
                rop = r.u32(6);
                usage = r.u16(10);
                src = QRectF(r.s16(18), r.s16(16), r.s16(14), r.s16(12));
                dest = QRectF(r.s16(26), r.s16(24), r.s16(22), r.s16(20));
                dib = 28;
            } else if (type == U_WMR_SETDIBTODEV) {
                fixed(U_SIZE_WMRSETDIBTODEV);
                usage = r.u16(6);
                src = QRectF(r.s16(14), r.s16(12), r.s16(18), r.s16(16));
                dest = QRectF(r.s16(22), r.s16(20), r.s16(18), r.s16(16));
                dib = 24;
            } else if (!with_bits) {
                break;  // a pattern operation without a picture
            } else if (stretch) {
                fixed(U_SIZE_WMRDIBSTRETCHBLT_PX);
                rop = r.u32(6);
                src = QRectF(r.s16(16), r.s16(14), r.s16(12), r.s16(10));
                dest = QRectF(r.s16(24), r.s16(22), r.s16(20), r.s16(18));
                dib = 26;
            } else {
                fixed(U_SIZE_WMRDIBBITBLT_PX);
                rop = r.u32(6);
                src = QRectF(r.s16(12), r.s16(10), r.s16(16), r.s16(14));
                dest = QRectF(r.s16(20), r.s16(18), r.s16(16), r.s16(14));
                dib = 22;
            }
            const Bytes rest = r.sub(dib, size - dib);
            if (rest.size() < 12)
                throw BadRecord{};
            // The info header and colours come first, the bits follow.
            const quint32 header = rest.u32(0);
            qint64 info = header;
            if (header >= 40) {
                const int bits = rest.u16(14);
                qint64 colors = rest.u32(32);
                if (bits <= 8 && colors == 0)
                    colors = qint64(1) << std::min(bits, 8);
                if (colors > 256)
                    break;
                info += colors * 4 + (rest.u32(16) == U_BI_BITFIELDS && header == 40 ? 12 : 0);
            } else if (header == 12) {
                const int bits = rest.u16(10);
                info += (bits <= 8 ? (qint64(1) << std::min(bits, 8)) : 0) * 3;
            } else {
                break;
            }
            if (info > rest.size())
                throw BadRecord{};
            const QImage img = dib_image(rest.sub(0, info), rest.sub(info, rest.size() - info), usage);
            if (type == U_WMR_STRETCHDIB || type == U_WMR_SETDIBTODEV)
                src = dib_source_rect(rest, 0, img, src.x(), src.y(), src.width(), src.height());
            player.image(dest, img, src, rop);
            break;
        }
        case U_WMR_SELECTOBJECT: {
            fixed(U_SIZE_WMRSELECTOBJECT);
            const quint16 i = r.u16(6);
            if (i < table.size() && table[i])
                player.select(*table[i]);
            break;
        }
        case U_WMR_DELETEOBJECT: {
            fixed(U_SIZE_WMRDELETEOBJECT);
            const quint16 i = r.u16(6);
            if (i < table.size())
                table[i].reset();
            break;
        }
        case U_WMR_CREATEPENINDIRECT: {
            fixed(U_SIZE_WMRCREATEPENINDIRECT);
            LogPen p;
            p.style = r.u16(6);
            p.width = r.s16(8);
            p.color = r.color(12);
            add_object(p);
            break;
        }
        case U_WMR_CREATEBRUSHINDIRECT: {
            fixed(U_SIZE_WMRCREATEBRUSHINDIRECT);
            LogBrush br;
            br.style = r.u16(6);
            br.color = r.color(8);
            br.hatch = r.u16(12);
            add_object(br);
            break;
        }
        case U_WMR_CREATEFONTINDIRECT: {
            fixed(U_SIZE_WMRCREATEFONTINDIRECT - 2);
            LogFont f;
            f.height = r.s16(6);
            f.escapement = r.s16(10);
            f.weight = r.s16(14);
            f.italic = r.u8(16) != 0;
            f.underline = r.u8(17) != 0;
            f.strike = r.u8(18) != 0;
            QByteArray face;
            for (qint64 i = 24; i < size && i < 24 + 32; ++i) {
                if (r.u8(i) == 0)
                    break;
                face.append(char(r.u8(i)));
            }
            f.face = text_of_8bit(reinterpret_cast<const uchar *>(face.constData()), face.size());
            add_object(f);
            break;
        }
        case U_WMR_DIBCREATEPATTERNBRUSH: {
            fixed(U_SIZE_WMRDIBCREATEPATTERNBRUSH);
            LogBrush br;
            br.style = BS_DIBPATTERNPT;
            const Bytes rest = r.sub(10, size - 10);
            if (rest.size() >= 40 && rest.u32(0) >= 40) {
                const int bits = rest.u16(14);
                qint64 colors = rest.u32(32);
                if (bits <= 8 && colors == 0)
                    colors = qint64(1) << std::min(bits, 8);
                const qint64 info = qint64(rest.u32(0)) + std::min<qint64>(colors, 256) * 4;
                if (colors <= 256 && info <= rest.size())
                    br.pattern = dib_image(rest.sub(0, info), rest.sub(info, rest.size() - info), r.u16(8));
            }
            add_object(br);
            break;
        }
        case U_WMR_CREATEPALETTE:
        case U_WMR_CREATEPATTERNBRUSH:
        case U_WMR_CREATEREGION:
        case U_WMR_CREATEBITMAP:
        case U_WMR_CREATEBITMAPINDIRECT:
            add_object(std::monostate{});  // takes its slot, draws nothing
            break;
        default:
            break;  // not drawn
        }
    }
}

}  // namespace

MetafilePicture draw_metafile(const QByteArray &bytes)
{
    MetafilePicture out;
    const Bytes b(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    try {
        if (is_emf(b)) {
            const std::optional<EmfHeader> h = read_emf_header(b, out.error);
            if (!h)
                return out;
            out.image = blank_picture(h->size);
            if (out.image.isNull()) {
                out.error = QStringLiteral("Not enough memory for the picture.");
                return out;
            }
            QImage drawing = out.image;
            QTransform base;
            base.scale(h->size.width() / h->device_frame.width(), h->size.height() / h->device_frame.height());
            base.translate(-h->device_frame.left(), -h->device_frame.top());
            Player player(drawing, base);
            play_emf(b, *h, player);
            player.finish();
            out.image = drawing;
            out.drawn = true;
        } else if (is_wmf(b)) {
            const std::optional<WmfHeader> h = read_wmf_header(b, out.error);
            if (!h)
                return out;
            out.image = blank_picture(h->size);
            if (out.image.isNull()) {
                out.error = QStringLiteral("Not enough memory for the picture.");
                return out;
            }
            QImage drawing = out.image.copy();
            QTransform base;
            base.scale(h->size.width(), h->size.height());  // the viewport: the whole picture
            Player player(drawing, base);
            play_wmf(b, *h, player);
            player.finish();
            out.image = drawing;
            out.drawn = true;
        } else {
            out.error = QStringLiteral("The data is not a metafile.");
        }
    } catch (const BadRecord &) {
        out.error = QStringLiteral("The metafile is damaged.");
        out.image.fill(Qt::white);
        out.drawn = false;
    } catch (const std::bad_alloc &) {
        out.error = QStringLiteral("Not enough memory for the picture.");
        if (!out.image.isNull())
            out.image.fill(Qt::white);
        out.drawn = false;
    }
    return out;
}

}  // namespace utilities
