/*
 * Replays decoded metafile records onto a QImage through one QPainter, keeping the device context
 * that the records change as they go. Shape calls build a QPainterPath in logical coordinates and
 * pass it to shape(), which adds it to the open path bracket or paints it under the transform from
 * full(). Fills, pictures and text go to the painter directly. Before painting, the clip and
 * transform are set again from dc, so a state change takes effect at the next call. Records, time
 * and estimated work are counted against limits, and once stop_ is set further spending is
 * refused. finish() comes last.
 */
#pragma once

// The drawing of both kinds of metafile: records decoded by the readers
// become calls here, in logical coordinates. Internal to the metafile
// reader.

#include "utilities/metafile_parts.h"
#include "utilities/metafile_stop.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <uemf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace utilities::meta {

// The target image and the cancel flag are held by reference and by pointer, so both must outlive
// the player. The painter stays active on the image from construction until finish().
class Player {
public:
    Player(QImage &target, const QTransform &base, const std::atomic<bool> *cancel = nullptr)
        : image_(target), base_(base), painter_(&image_), cancel_(cancel)
    {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        // The time limit checked in going() runs from here, so time the caller spends between
        // drawing calls counts too.
        clock_.start();
    }

    // Public and changed in place. Drawing methods read it afresh, so no call is needed to tell
    // the painter about a change.
    DcState dc;
    // Nothing in Player reads this table: select() takes the object itself, so looking up an index
    // is left to the caller.
    std::map<quint32, Object> objects;  // by the file's own index

    // Qt applies the left factor first: world transform, then window to viewport, then the base
    // transform to picture pixels. Swapping factors would, for instance, scale the world
    // translation wrongly.
    QTransform full() const { return dc.world * page() * base_; }
    const QTransform &base() const { return base_; }

    // Window-to-viewport mapping of the current mapping mode.
    QTransform page() const
    {
        // The scale stays 1 in modes not listed below. The metric and English modes have a
        // negative sy because their y axis points up while the picture's points down.
        double sx = 1, sy = 1;
        switch (dc.map_mode) {
        // One unit is 0.1 mm. At the default 96 / 25.4 pixels per mm, 254 units are 25.4 mm, which
        // gives 96 pixels.
        case MM_LOMETRIC: sx = px_per_mm_.width() * 0.1; sy = -px_per_mm_.height() * 0.1; break;
        case MM_HIMETRIC: sx = px_per_mm_.width() * 0.01; sy = -px_per_mm_.height() * 0.01; break;
        case MM_LOENGLISH: sx = px_per_mm_.width() * 0.254; sy = -px_per_mm_.height() * 0.254; break;
        case MM_HIENGLISH: sx = px_per_mm_.width() * 0.0254; sy = -px_per_mm_.height() * 0.0254; break;
        case MM_TWIPS: sx = px_per_mm_.width() * 25.4 / 1440; sy = -px_per_mm_.height() * 25.4 / 1440; break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC: {
            // A zero window extent counts as 1, which avoids a division by zero.
            const double wx = dc.window_ext.width() == 0 ? 1 : dc.window_ext.width();
            const double wy = dc.window_ext.height() == 0 ? 1 : dc.window_ext.height();
            sx = dc.viewport_ext.width() / wx;
            sy = dc.viewport_ext.height() / wy;
            if (dc.map_mode == MM_ISOTROPIC) {
                // Both axes take the smaller magnitude and keep their own signs. With sx = 2 and
                // sy = -0.5, the result is 0.5 and -0.5, so a square stays square and the flip
                // survives.
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = sx < 0 ? -m : m;
                sy = sy < 0 ? -m : m;
            }
            break;
        }
        default: break;
        }
        // The translation makes the window origin land on the viewport origin. With sx = 2, window
        // origin 10 and viewport origin 5, dx is 5 - 20 = -15, and logical x 10 maps to 20 - 15 =
        // 5.
        return QTransform(sx, 0, 0, sy, dc.viewport_org.x() - dc.window_org.x() * sx,
                          dc.viewport_org.y() - dc.window_org.y() * sy);
    }

    // Matters to the metric, English and twips modes; the other modes do not use it.
    void set_pixels_per_mm(QSizeF p) { px_per_mm_ = p; }

    // Counts a record; false once the drawing has stopped: too many
    // records, its time or work spent, or no longer wanted.
    bool budget()
    {
        if (!going())
            return false;
        // The record that reaches the limit is itself refused, so at most max_drawn_records - 1
        // records get a true answer.
        if (++drawn_ >= max_drawn_records)
            stop_ = DrawingStop::Records;
        return stop_ == DrawingStop::None;
    }

    // Takes units of work from the budget; false, and the drawing stops,
    // when they would pass it.
    bool spend(double units)
    {
        if (!going())
            return false;
        // Written as a negated comparison so that a NaN cost fails it and stops the drawing; units
        // > rest would let NaN through and spoil work_ for good. A refused cost is not added.
        if (!(units <= max_drawing_work - work_)) {
            stop_ = DrawingStop::Work;
            return false;
        }
        work_ += units;
        return true;
    }
    // n points about to be read into a shape.
    bool afford_points(qint64 n)
    {
        // The count is tested on its own first, so that a huge count from a record stops the
        // drawing before a caller reads or stores that many points.
        if (n > max_shape_points) {
            stop_ = DrawingStop::Work;
            return false;
        }
        return spend(double(n) * work_per_point);
    }

    DrawingStop stopped() const { return stop_; }
    qint64 records() const { return drawn_; }
    double work() const { return work_; }

    void save()
    {
        // States past the limit are dropped without stopping the drawing. A saved state is a full
        // copy of dc, clip and current position included; the open path is not part of it.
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
        // The restored state and those saved after it are discarded, so the same state cannot be
        // restored twice.
        saved_.resize(std::size_t(keep));
    }

    void select(const Object &o)
    {
        // The object is copied into dc, so replacing or deleting its table entry later does not
        // change what is selected. A kind other than these three is ignored.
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
        // Width 0 makes pen() return a cosmetic pen, one pixel wide at whatever scale is in force.
        case 6: dc.pen = {0, 0, Qt::white}; break;
        case 7: dc.pen = {0, 0, Qt::black}; break;
        case 8: dc.pen = {PS_NULL, 0, Qt::black}; break;
        case 10: case 11: case 12: case 13: case 14: case 16: case 17: dc.font = LogFont(); break;
        default: break;
        }
    }

    // Path brackets: shapes add to the path instead of being drawn.
    void begin_path() { in_path_ = true; path_ = QPainterPath(); }
    // The path is kept after the bracket closes, ready for draw_path() or clip_to_path(), which
    // consume it.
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
        // Drawing is forced because the bracket may still be open; without that, shape() would add
        // the path to itself instead of painting it.
        shape(path_, fill, stroke, true);
        path_ = QPainterPath();
        in_path_ = false;
    }
    void clip_to_path(int mode)
    {
        // The cost is checked before mapping, so an oversized path is not even transformed. The
        // clip is kept in picture coordinates, hence the mapping through full() at this moment.
        if (afford_clip(path_))
            combine_clip(full().map(path_), mode);
        path_ = QPainterPath();
        in_path_ = false;
    }

    void move_to(QPointF p)
    {
        dc.position = p;
        if (in_path_ && grow_path(1))
            path_.moveTo(p);
    }
    void line_to(QPointF p)
    {
        if (in_path_) {
            // Two elements are allowed for: the line, and the starting point that an empty path
            // needs first.
            if (!grow_path(2))
                return;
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
        if (in_path_ && !grow_path(qint64(pts.size()) + 1))
            return;
        QPainterPath l(dc.position);
        if (bezier) {
            // Three points make one curve: two controls and an end. With 7 points, curves start at
            // 0 and 3, and the last point draws nothing.
            for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
                l.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        } else {
            for (const QPointF &p : pts)
                l.lineTo(p);
        }
        if (!pts.empty())
            dc.position = pts.back();
        if (in_path_) {
            // connectPath() joins to the path's last element, so an empty path first gets the
            // starting point. Joining, rather than addPath(), keeps the figure continuous so that
            // it can be closed and filled as one.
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
            // Here the first point is the start, so curves begin at index 1: 7 points give two
            // curves, from 1 and from 4. Unlike poly_to(), the current position is neither used
            // nor moved.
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
        // The polygons share one path so that the fill rule works across them: with the alternate
        // rule, a polygon inside another leaves a hole.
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
        // The corner is given as the full width and height of an ellipse, while Qt wants radii, so
        // it is halved.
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
            // Qt measures arc angles on the ellipse's unscaled circle, counter-clockwise with y
            // up, so offsets are divided by the box size and y is negated. In a 200 by 100 box,
            // the middle of the right side gives 0 and the middle of the top gives 90.
            return std::atan2(-(p.y() - c.y()) / r.height(), (p.x() - c.x()) / r.width()) * 180 / M_PI;
        };
        const double a0 = angle(start);
        double sweep = angle(end) - a0;
        // The sign of the sweep sets the direction: from 0 to 90 degrees it is 90
        // counter-clockwise or -270 clockwise. Equal directions give a sweep of 0, which becomes a
        // full turn, so the whole ellipse is drawn.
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
            // arcTo() first adds a straight line from the current position to where the arc
            // starts.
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
            if (!grow_path(p.elementCount() + 1))
                return;
            // Joined to the open path as in poly_to(); going through shape() would add it as a
            // separate figure.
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
            if (!grow_path(p.elementCount() + 1))
                return;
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
        if (!within(QRectF(d, QSizeF(1, 1))) || !spend(work_per_pixel))
            return;
        prepare_device();
        // Rounding down fills exactly one device pixel, whatever the logical scale, since
        // prepare_device() has cleared the transform.
        painter_.fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), color);
    }

    // Fills a logical rectangle: a brush, black, white or an inverted area.
    enum class Fill { Brush, Black, White, Invert, XorBrush };
    void fill_rect(const QRectF &r, Fill how) { fill_area(rect_path(r.normalized()), how, dc.brush); }
    // A blit without a source picture: the raster operation says the fill.
    void fill_rect_by_rop(const QRectF &r, quint32 rop)
    {
        if (rop == U_BLACKNESS)
            fill_rect(r, Fill::Black);
        else if (rop == U_WHITENESS)
            fill_rect(r, Fill::White);
        else if (rop == U_DSTINVERT)
            fill_rect(r, Fill::Invert);
        else if (rop == U_PATINVERT)
            fill_rect(r, Fill::XorBrush);
        else
            fill_rect(r, Fill::Brush);
    }
    void fill_area(const QPainterPath &p, Fill how, const LogBrush &with)
    {
        // brush() reads dc.brush, so the given brush is swapped in just long enough to convert it,
        // then the selected one is put back.
        const LogBrush kept = dc.brush;
        dc.brush = with;
        const QBrush b = brush();
        dc.brush = kept;
        // prepare() comes first because it rejects transforms and bounds that are not finite,
        // before raster_work() calculates with them. The -1 means there is no stroke. Unlike
        // shape(), this paints at once even inside a path bracket.
        if (!prepare(p) || !spend(raster_work(p, true, -1)))
            return;
        painter_.setPen(Qt::NoPen);
        switch (how) {
        case Fill::Brush: painter_.setBrush(b); break;
        case Fill::Black: painter_.setBrush(Qt::black); break;
        case Fill::White: painter_.setBrush(Qt::white); break;
        case Fill::Invert:
            painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
            // This mode inverts what is already there and ignores the source colour; the brush
            // merely marks which pixels are touched.
            painter_.setBrush(Qt::black);
            break;
        case Fill::XorBrush:
            painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter_.setBrush(b);
            break;
        }
        painter_.drawPath(p);
        // prepare_device() does not reset the composition mode, so it must be put back here or
        // later drawing would combine with the picture too.
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // A picture into a logical rectangle; src in the picture's pixels.
    void image(const QRectF &dest, const QImage &img, const QRectF &src, quint32 rop, double opacity = 1)
    {
        if (img.isNull() || !prepare(rect_path(dest.normalized())) ||
            !spend(raster_work(rect_path(dest.normalized()), true, -1)))
            return;
        painter_.setOpacity(opacity);
        switch (rop) {
        case U_SRCAND: painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
        case U_SRCPAINT: painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
        case U_SRCINVERT: painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        case U_NOTSRCCOPY: painter_.setCompositionMode(QPainter::RasterOp_NotSource); break;
        // Other operations draw the picture normally, over what is there.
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
        // The box is filled before the string is looked at, so an empty string with this option
        // still paints its background.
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
        if (!spend(double(s.size()) * work_per_glyph))
            return;
        if (dc.text_align & TA_UPDATECP)
            reference = dc.position;
        // Text is laid out on the device, upright, at the font's mapped size.
        const double scale_y = std::hypot(t.m21(), t.m22());
        const double scale_x = std::hypot(t.m11(), t.m12());
        // A font height of -20 at scale 2 gives 40 pixels, while +20, a cell height, gives 32.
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
        // Given advances are used when there is one for each QChar of the string; otherwise they
        // are ignored and the font's own spacing applies.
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
        // The centre flag contains the bit of the right flag, so it is compared whole and tested
        // first. The baseline and bottom flags below overlap in the same way.
        if ((dc.text_align & TA_CENTER) == TA_CENTER)
            x = -width / 2;
        else if (dc.text_align & TA_RIGHT)
            x = -width;
        // y is the baseline relative to the reference point. With top alignment the baseline lies
        // one ascent below it.
        double y = metrics.ascent();
        if ((dc.text_align & TA_BASELINE) == TA_BASELINE)
            y = 0;
        else if (dc.text_align & TA_BOTTOM)
            y = -metrics.descent();
        QTransform device;
        device.translate(origin.x(), origin.y());
        // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise for
        // positive angles when y points down. 900 becomes -90, so the text runs upwards.
        device.rotate(-double(dc.font.escapement) / 10.0);
        const QRectF extent = device.mapRect(QRectF(x, y - metrics.ascent(), width, metrics.height()));
        if (!within(extent) || !spend(covered_pixels(extent) * work_per_pixel))
            return;
        prepare_device();
        // The box is mapped to the picture here, so it must be set as a clip before the painter
        // takes the text's own transform.
        if (options & U_ETO_CLIPPED)
            painter_.setClipPath(t.map(rect_path(box.normalized())), Qt::IntersectClip);
        painter_.setTransform(device);
        // Opaque mode paints behind the text's own extent, unless the opaque box above has already
        // supplied the background.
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
        if (!afford_clip(area))
            return;
        const QPainterPath whole = rect_path(QRectF(0, 0, image_.width(), image_.height()));
        // With no clip set, the whole picture stands in as the current area. Excluding the left
        // half of an unclipped picture therefore leaves the right half.
        const QPainterPath now = dc.clipped ? dc.clip : whole;
        switch (mode) {
        case RGN_AND: dc.clip = now.intersected(area); break;
        case RGN_OR: dc.clip = now.united(area); break;
        case RGN_XOR: dc.clip = now.united(area).subtracted(now.intersected(area)); break;
        case RGN_DIFF: dc.clip = now.subtracted(area); break;
        default: dc.clip = area; break;
        }
        // A flag separate from the path is needed because a combination can leave an empty area,
        // which must not be taken for having no clip.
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
        // Subtracting the mapped origin removes the translation, leaving a pure offset in picture
        // pixels.
        const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
        if (std::isfinite(d.x()) && std::isfinite(d.y()))
            dc.clip.translate(d);
    }

    void finish() { painter_.end(); }

private:
    bool going()
    {
        // The first reason to stop is kept and is final; later calls do not overwrite it.
        if (stop_ != DrawingStop::None)
            return false;
        // Relaxed order is enough because the flag's value alone matters and no other data is read
        // on the strength of it.
        if (cancel_ && cancel_->load(std::memory_order_relaxed))
            stop_ = DrawingStop::Cancelled;
        else if (clock_.elapsed() > max_drawing_ms)
            stop_ = DrawingStop::Time;
        return stop_ == DrawingStop::None;
    }

    // Room for elements more in the open path; the drawing stops without.
    bool grow_path(qint64 elements)
    {
        // Comparing with the room left, instead of adding to the current count, keeps a very large
        // request from overflowing.
        if (elements > max_path_elements - path_.elementCount()) {
            stop_ = DrawingStop::Work;
            return false;
        }
        return spend(double(elements) * work_per_point);
    }

    // Clip areas are combined with the current one: both count.
    bool afford_clip(const QPainterPath &area)
    {
        if (area.elementCount() + dc.clip.elementCount() > max_clip_elements) {
            stop_ = DrawingStop::Work;
            return false;
        }
        return spend(double(area.elementCount() + dc.clip.elementCount()) * work_per_point);
    }

    // Pixels of the picture that a device rectangle covers.
    double covered_pixels(const QRectF &device) const
    {
        const QRectF on = device.intersected(QRectF(0, 0, image_.width(), image_.height()));
        // One pixel is added each way for edges that fall between pixels: a 10 by 4 rectangle
        // inside the picture counts as 11 * 5 = 55. A rectangle off the picture or without area
        // counts as 0.
        return on.isValid() ? (on.width() + 1) * (on.height() + 1) : 0;
    }

    // The width a stroke has on the picture, in pixels (below 0: no stroke).
    double pen_pixels(const QRectF &extent) const
    {
        // Uses the same extent as shape(), so the cost is worked out for the pen that will really
        // be used.
        const QPen q = pen(std::max(extent.width(), extent.height()));
        if (q.style() == Qt::NoPen)
            return -1;
        if (q.isCosmetic())
            return 1;
        const QTransform t = full();
        // A pen has one width, but the axes may scale differently, so the larger scale is taken:
        // width 3 under scales 1 and 2 counts as 6 pixels.
        return q.widthF() * std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    }

    // The painter's work for a logical shape filled and stroked with a pen
    // stroke_width pixels wide (below 0: not stroked), from its edges on the
    // picture: the scan lines they cross, how many a scan line meets, their
    // length, and the pixels the shape covers.
    double raster_work(const QPainterPath &p, bool fill, double stroke_width) const
    {
        const QTransform t = full();
        const double height = image_.height(), width = image_.width();
        double crossings = 0, length = 0, top = height, bottom = 0;
        QPointF last;
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            // Points are held to within one pixel of the picture, so parts far outside it add
            // little to the estimate. Control points of curves are treated as corners, which
            // avoids flattening the curve.
            const QPointF d(std::clamp(t.m11() * e.x + t.m21() * e.y + t.dx(), -1.0, width + 1),
                            std::clamp(t.m12() * e.x + t.m22() * e.y + t.dy(), -1.0, height + 1));
            if (!e.isMoveTo()) {
                const double dy = std::abs(d.y() - last.y());
                crossings += dy + 1;
                length += std::max(std::abs(d.x() - last.x()), dy) + 1;
            }
            top = std::min(top, d.y());
            bottom = std::max(bottom, d.y());
            last = d;
        }
        // The average number of edges a scan line meets; the logarithm below makes crowded lines
        // dearer. A closed 10 by 20 rectangle of four lines has 21 + 21 + 1 + 1 = 44 crossings
        // over 20 lines, so met is 2.2.
        const double met = crossings / std::max(1.0, bottom - top);
        const double scan = crossings * work_per_crossing * std::log2(2 + met);
        double work = work_per_shape;
        if (fill)
            work += scan + covered_pixels(t.mapRect(p.controlPointRect())) * work_per_pixel;
        if (stroke_width > 1.5)  // a wide pen's outline is filled
            work += 2 * scan + double(p.elementCount()) * std::min(stroke_width, height) * work_per_point;
        else if (stroke_width >= 0)
            work += length * work_per_thin_pixel;
        return work;
    }

    Qt::FillRule fill_rule() const { return dc.fill_mode == ALTERNATE_FILL ? Qt::OddEvenFill : Qt::WindingFill; }

    QBrush brush() const
    {
        const LogBrush &b = dc.brush;
        switch (b.style) {
        case BS_NULL: return Qt::NoBrush;
        case BS_HATCHED: {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::BDiagPattern,
                                                     Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            // A hatch number outside the table falls back to a solid fill instead of reading past
            // its end.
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
        // An unusable or excessive width becomes 0, which below turns into a one-pixel cosmetic
        // pen, so the outline is still drawn.
        if (!std::isfinite(width) || width > max_pen_width)
            width = 0;
        q.setWidthF(width);
        q.setCosmetic(width == 0);
        // Dashes are limited to thin pens and moderate extents, because the number of dashes grows
        // with the length of the line. Otherwise the line stays solid.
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
        // The clip is stored in picture coordinates, and Qt reads a clip path under the transform
        // in force when it is set. The transform must therefore be cleared first.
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
        // Set after the clip, which stays where it was on the picture while the shape is mapped
        // from logical coordinates.
        painter_.setTransform(t);
        return true;
    }

    void shape(const QPainterPath &p, bool fill, bool stroke, bool force_draw = false)
    {
        // Inside a bracket the fill and stroke wishes are dropped; draw_path() decides them for
        // the whole path later.
        if (in_path_ && !force_draw) {
            if (grow_path(p.elementCount()))
                path_.addPath(p);
            return;
        }
        if (!prepare(p))
            return;
        const QRectF extent = full().mapRect(p.controlPointRect());
        if (!spend(raster_work(p, fill, stroke ? pen_pixels(extent) : -1)))
            return;
        QPainterPath filled = p;
        filled.setFillRule(fill_rule());
        painter_.setPen(stroke ? pen(std::max(extent.width(), extent.height())) : QPen(Qt::NoPen));
        QBrush b = fill ? brush() : QBrush(Qt::NoBrush);
        // A hatch brush paints just its lines, so in opaque mode the gaps are filled with the
        // background colour first. That pass has no pen, which is then set again for the real one.
        if (fill && dc.brush.style == BS_HATCHED && dc.bk_mode == OPAQUE_MODE) {
            painter_.setPen(Qt::NoPen);
            painter_.setBrush(dc.bk_color);
            painter_.drawPath(filled);
            painter_.setPen(stroke ? pen(std::max(extent.width(), extent.height())) : QPen(Qt::NoPen));
        }
        painter_.setBrush(b);
        painter_.drawPath(filled);
    }

    // Must stay declared before painter_: members are initialised in declaration order, and the
    // painter is opened on this reference.
    QImage &image_;
    QTransform base_;
    QPainter painter_;
    // 96 dots per inch until set_pixels_per_mm() says otherwise.
    QSizeF px_per_mm_{96 / 25.4, 96 / 25.4};
    std::vector<DcState> saved_;
    bool in_path_ = false;
    QPainterPath path_;
    qint64 drawn_ = 0;
    QElapsedTimer clock_;
    const std::atomic<bool> *cancel_ = nullptr;
    DrawingStop stop_ = DrawingStop::None;
    double work_ = 0;
};

}  // namespace utilities::meta
