// Enhanced metafiles: the header and one handler per kind of record drawn.

#include "platform/status_text.h"
#include "utilities/metafile_kinds.h"
#include "utilities/metafile_player.h"
#include "utilities/picture_limits.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <cstddef>
#include <unordered_map>

namespace utilities::meta {

namespace {

// A face name of at most chars UTF-16 units, up to its first zero.
QString face_name_16(const Bytes &r, qint64 offset, int chars)
{
    QString s;
    // The end of the record stops the loop too, so a name cut short gives the characters that are
    // there.
    for (int i = 0; i < chars && r.fits(offset + 2 * i, 2); ++i) {
        const char16_t c = r.u16(offset + 2 * i);
        if (c == 0)
            break;
        s.append(QChar(c));
    }
    return s;
}

// The record holds a count for each figure, then the points of all figures in one run. Counts 3
// and 4 with a total of 7 give points 0 to 2 and 3 to 6. The 16-bit and 32-bit records differ only
// in the size of a point, 4 or 8 bytes.
std::vector<std::vector<QPointF>> poly_points(const Bytes &r, bool small)
{
    const qint64 polys = r.u32(offsetof(U_EMRPOLYPOLYLINE, nPolys));
    const qint64 total = r.u32(offsetof(U_EMRPOLYPOLYLINE, cptl));
    const qint64 counts_at = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
    // The counts are checked against the record before the place of the points is worked out from
    // them, and the points before any is read.
    r.need_array(counts_at, polys, 4);
    const qint64 points_at = counts_at + polys * 4;
    r.need_array(points_at, total, small ? 4 : 8);
    std::vector<std::vector<QPointF>> out;
    qint64 at = 0;
    for (qint64 i = 0; i < polys; ++i) {
        const qint64 n = r.u32(counts_at + 4 * i);
        // The counts may not add up to more than the total. Adding up to less is accepted, and the
        // points left over are ignored.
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
    // A size of zero means the record carries no bitmap; callers get a null image.
    if (cb_bmi == 0)
        return QImage();
    return dib_image(r.sub(off_bmi, cb_bmi), r.sub(off_bits, cb_bits), usage);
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
        // Merges overlapping rectangles. In a path with the default odd-even rule, an area covered
        // twice would otherwise count as outside.
        area = area.simplified();
    }
    return area;
}

// A 32-bit DIB with its (premultiplied) alpha kept, for alpha blending;
// other DIBs as dib_image reads them.
QImage dib_with_alpha(const Bytes &bmi, const Bytes &bits, quint32 usage)
{
    // Only an uncompressed 32-bit DIB with a header of at least 40 bytes is read here. The
    // header's own size field must also fit inside the bytes given.
    if (usage != U_DIB_RGB_COLORS || bmi.size() < 40 || bmi.u32(0) < 40 || bmi.u32(0) > quint32(bmi.size()) ||
        bmi.u16(14) != 32 || bmi.u32(16) != U_BI_RGB)
        return dib_image(bmi, bits, usage);
    const qint64 width = bmi.s32(4);
    const qint64 height = bmi.s32(8);
    const qint64 rows = std::abs(height);
    // Rows of 32-bit pixels need no padding, so width * 4 is a whole row, and all rows must lie
    // within bits before one is read.
    if (height == 0 || !picture_size_allowed(width, rows) || width * 4 * rows > bits.size())
        return QImage();
    QImage out(int(width), int(rows), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage();
    for (qint64 y = 0; y < rows; ++y) {
        // A positive height means the rows are stored bottom up: of 10 rows, the top row of the
        // picture is read from stored row 9. A negative height means top down.
        const qint64 from = (height > 0 ? rows - 1 - y : y) * width * 4;
        uchar *line = out.scanLine(int(y));
        for (qint64 x = 0; x < width; ++x) {
            const uchar *px = bits.data() + from + x * 4;  // blue, green, red, alpha
            const int a = px[3];
            // A premultiplied colour may not exceed its alpha, so larger values are cut: red 200
            // with alpha 128 becomes 128.
            reinterpret_cast<QRgb *>(line)[x] =
                qRgba(std::min<int>(px[2], a), std::min<int>(px[1], a), std::min<int>(px[0], a), a);
        }
    }
    return out;
}

// One record: its type and bytes.
struct EmfRecord {
    quint32 type;
    // A reference to the Bytes made in play_emf for this record, so an EmfRecord must not be kept
    // after its handler returns.
    const Bytes &r;
    qint64 size;

    // Every record we draw is at least as long as libUEMF's layout of it,
    // and then passes libUEMF's own check of its inner sizes.
    void fixed(qint64 min) const
    {
        // The length is tested first, because the check that follows looks at fields inside the
        // record. Handlers call fixed() before they read a field at a fixed place.
        if (size < min)
            throw BadRecord{};
        if (!U_emf_record_safe(reinterpret_cast<const char *>(r.data())))
            throw BadRecord{};
    }
};

// One handler for the five single-figure records in both point sizes. The 16-bit types follow one
// another in the same order as the 32-bit ones, so a shift turns one into the other: type 87
// becomes 87 - 85 + 2 = 4, a polyline.
void emf_poly(const EmfRecord &rec, Player &player)
{
    const quint32 type = rec.type;
    const Bytes &r = rec.r;
    rec.fixed(offsetof(U_EMRPOLYLINE, aptl));
    const bool small = type >= U_EMR_POLYBEZIER16;
    const quint32 base = small ? type - U_EMR_POLYBEZIER16 + U_EMR_POLYBEZIER : type;
    const qint64 count = r.u32(offsetof(U_EMRPOLYLINE, cptl));
    // The points are charged to the player's budget before memory is taken for them; a record it
    // cannot afford is skipped.
    if (!player.afford_points(count))
        return;
    const std::vector<QPointF> pts = points(r, offsetof(U_EMRPOLYLINE, aptl), count, small);
    if (base == U_EMR_POLYGON)
        player.polygons({pts});
    else if (base == U_EMR_POLYLINE)
        player.polyline(pts, false);
    else if (base == U_EMR_POLYBEZIER)
        player.polyline(pts, true);
    else
        player.poly_to(pts, base == U_EMR_POLYBEZIERTO);
}

// Handles records with several figures each. The budget is asked before poly_points builds its
// lists, and the figures are then passed on together in a single call.
void emf_polypoly(const EmfRecord &rec, Player &player)
{
    const quint32 type = rec.type;
    const Bytes &r = rec.r;
    rec.fixed(offsetof(U_EMRPOLYPOLYLINE, aPolyCounts));
    const bool small = type == U_EMR_POLYPOLYLINE16 || type == U_EMR_POLYPOLYGON16;
    if (!player.afford_points(r.u32(offsetof(U_EMRPOLYPOLYLINE, cptl)) + r.u32(offsetof(U_EMRPOLYPOLYLINE, nPolys))))
        return;
    const auto polys = poly_points(r, small);
    if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
        player.polygons(polys);
    else
        player.polylines(polys);
}

// This and the next three records set the mapping from logical to device units. A record's own
// fields start at byte 8, after its type and size, so two 4-byte values make 16 the least length.
// The extents are signed, as a negative one turns the axis round.
void emf_setwindowextex(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(16);
    dc.window_ext = QSizeF(r.s32(8), r.s32(12));
}

// The logical point that the mapping places at the viewport's origin.
void emf_setwindoworgex(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(16);
    dc.window_org = pointl(r, 8);
}

// Stored whatever the map mode is at this moment, so the file may set the mode and the extents in
// either order.
void emf_setviewportextex(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(16);
    dc.viewport_ext = QSizeF(r.s32(8), r.s32(12));
}

void emf_setviewportorgex(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(16);
    dc.viewport_org = pointl(r, 8);
}

// Multiplies the current extent by a fraction for each axis: width 1000 with 1 / 2 becomes 500. A
// zero divisor on either axis leaves both as they were. The values are doubles, so repeated
// scaling does not lose the fractions.
void emf_scale_extent(const EmfRecord &rec, Player &player)
{
    const quint32 type = rec.type;
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(24);
    const double xn = r.s32(8), xd = r.s32(12), yn = r.s32(16), yd = r.s32(20);
    if (xd == 0 || yd == 0)
        return;
    QSizeF &ext = type == U_EMR_SCALEWINDOWEXTEX ? dc.window_ext : dc.viewport_ext;
    ext = QSizeF(ext.width() * xn / xd, ext.height() * yn / yd);
}

// 20 bytes are the 8 of the record head, 8 for the point and 4 for the colour.
void emf_setpixelv(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(20);
    player.set_pixel(pointl(r, 8), r.color(16));
}

// The number is kept as read; no value is refused here.
void emf_setmapmode(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(12);
    dc.map_mode = int(r.u32(8));
}

void emf_setbkmode(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(12);
    dc.bk_mode = int(r.u32(8));
}

void emf_setpolyfillmode(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(12);
    dc.fill_mode = int(r.u32(8));
}

// A set of bit flags rather than one choice, so it is kept whole and unsigned.
void emf_settextalign(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(12);
    dc.text_align = r.u32(8);
}

void emf_settextcolor(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(12);
    dc.text_color = r.color(8);
}

void emf_setbkcolor(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(12);
    dc.bk_color = r.color(8);
}

// Any value other than U_AD_CLOCKWISE counts as counter-clockwise.
void emf_setarcdirection(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(12);
    dc.clockwise = r.u32(8) == U_AD_CLOCKWISE;
}

// Sets the current position, from which emf_lineto and the "to" forms of other records go on.
void emf_movetoex(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(16);
    player.move_to(pointl(r, 8));
}

void emf_lineto(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(16);
    player.line_to(pointl(r, 8));
}

// The rectangle is passed on as read, without the base mapping that emf_extselectcliprgn applies
// to its region.
void emf_excludecliprect(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(24);
    player.exclude_clip(rectl(r, 8));
}

void emf_intersectcliprect(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(24);
    player.intersect_clip(rectl(r, 8));
}

void emf_offsetcliprgn(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(16);
    player.offset_clip(pointl(r, 8));
}

// Uses no field beyond the record head, which play_emf has checked already, so there is no call of
// fixed(). The path records without a body do the same.
void emf_savedc(const EmfRecord &, Player &player)
{
    player.save();
}

// The level is signed: in the format a negative number counts back from the current state, -1
// being the one saved last.
void emf_restoredc(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(12);
    player.restore(r.s32(8));
}

// Replaces the world transform or combines it with a new matrix. Setting needs the six floats
// alone (8 + 24 = 32 bytes); modifying has a mode after them, at byte 32, so its record is 4 bytes
// longer.
void emf_world_transform(const EmfRecord &rec, Player &player)
{
    const quint32 type = rec.type;
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(type == U_EMR_SETWORLDTRANSFORM ? 32 : 36);
    const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
    const quint32 mode = type == U_EMR_SETWORLDTRANSFORM ? MWT_SET : r.u32(32);
    QTransform next = dc.world;
    // The order of a product matters, as the left matrix acts on a point first. With x doubling
    // and the world adding 10, x = 3 becomes 16 for a left multiply and 26 for a right one. An
    // unknown mode keeps the old transform.
    if (mode == U_MWT_IDENTITY)
        next = QTransform();
    else if (mode == U_MWT_LEFTMULTIPLY)
        next = x * dc.world;
    else if (mode == U_MWT_RIGHTMULTIPLY)
        next = dc.world * x;
    else if (mode == MWT_SET)
        next = x;
    // Values from the file can be infinite or not numbers, and products can overflow; such a
    // result is dropped and the previous transform stays in force.
    if (finite_transform(next))
        dc.world = next;
}

// A handle with the U_STOCK_OBJECT bit names a built-in object and is passed on without that bit.
// Others are looked up among those created by earlier records; an unknown one leaves the selection
// as it is.
void emf_selectobject(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(12);
    const quint32 ih = r.u32(8);
    if (ih & U_STOCK_OBJECT)
        player.select_stock(ih & ~quint32(U_STOCK_OBJECT));
    else if (const auto it = player.objects.find(ih); it != player.objects.end())
        player.select(it->second);
}

// Removes the entry from the table; a number that is not in it does nothing.
void emf_deleteobject(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(12);
    player.objects.erase(r.u32(8));
}

// Like the other create records, stores the object under the number at byte 8, where
// emf_selectobject finds it. A number already in use gets the new object in place of the old one.
void emf_createpen(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(sizeof(U_EMRCREATEPEN));
    LogPen p;
    p.style = int(r.u32(offsetof(U_EMRCREATEPEN, lopn.lopnStyle)));
    // The layout has a point here, and its first coordinate is the width.
    p.width = r.s32(offsetof(U_EMRCREATEPEN, lopn.lopnWidth));
    p.color = r.color(offsetof(U_EMRCREATEPEN, lopn.lopnColor));
    player.objects[r.u32(8)] = p;
}

// The length is asked for only up to the dash entries, which are not read, so a pen without them
// passes.
void emf_extcreatepen(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(offsetof(U_EMREXTCREATEPEN, elp.elpStyleEntry));
    LogPen p;
    p.style = int(r.u32(offsetof(U_EMREXTCREATEPEN, elp.elpPenStyle)));
    p.width = r.u32(offsetof(U_EMREXTCREATEPEN, elp.elpWidth));
    p.color = r.color(offsetof(U_EMREXTCREATEPEN, elp.elpColor));
    // A pen with an empty brush draws nothing, so its whole style becomes PS_NULL.
    if (r.u32(offsetof(U_EMREXTCREATEPEN, elp.elpBrushStyle)) == BS_NULL)
        p.style = PS_NULL;
    player.objects[r.u32(8)] = p;
}

void emf_createbrushindirect(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(sizeof(U_EMRCREATEBRUSHINDIRECT));
    LogBrush br;
    br.style = int(r.u32(offsetof(U_EMRCREATEBRUSHINDIRECT, lb.lbStyle)));
    br.color = r.color(offsetof(U_EMRCREATEBRUSHINDIRECT, lb.lbColor));
    br.hatch = int(r.u32(offsetof(U_EMRCREATEBRUSHINDIRECT, lb.lbHatch)));
    player.objects[r.u32(8)] = br;
}

// A pattern brush carries its picture in the record. When there is no DIB the brush is still
// stored, with a null pattern.
void emf_createdibpatternbrushpt(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(sizeof(U_EMRCREATEDIBPATTERNBRUSHPT));
    LogBrush br;
    br.style = BS_DIBPATTERNPT;
    br.pattern = record_dib(r, r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, offBmi)),
                            r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, cbBmi)),
                            r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, offBits)),
                            r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, cbBits)),
                            r.u32(offsetof(U_EMRCREATEDIBPATTERNBRUSHPT, iUsage)));
    player.objects[r.u32(8)] = br;
}

// Needs the record only as far as the end of U_LOGFONT; what longer records add after it is not
// used.
void emf_extcreatefontindirectw(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    const qint64 lf = offsetof(U_EMREXTCREATEFONTINDIRECTW, elfw);
    rec.fixed(lf + qint64(sizeof(U_LOGFONT)));
    LogFont f;
    // Kept signed, since a negative height in a LOGFONT means the height of the characters and a
    // positive one that of the cell.
    f.height = r.s32(lf + offsetof(U_LOGFONT, lfHeight));
    f.escapement = r.s32(lf + offsetof(U_LOGFONT, lfEscapement));
    f.weight = r.s32(lf + offsetof(U_LOGFONT, lfWeight));
    f.italic = r.u8(lf + offsetof(U_LOGFONT, lfItalic)) != 0;
    f.underline = r.u8(lf + offsetof(U_LOGFONT, lfUnderline)) != 0;
    f.strike = r.u8(lf + offsetof(U_LOGFONT, lfStrikeOut)) != 0;
    f.face = face_name_16(r, lf + offsetof(U_LOGFONT, lfFaceName), U_LF_FACESIZE);
    player.objects[r.u32(8)] = f;
}

// The radius is a whole number, while the start and sweep angles that follow it are floats.
void emf_anglearc(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(sizeof(U_EMRANGLEARC));
    player.angle_arc(pointl(r, 8), r.u32(16), r.f32(20), r.f32(24));
}

void emf_ellipse(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(24);
    player.ellipse(rectl(r, 8));
}

void emf_rectangle(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(24);
    player.rectangle(rectl(r, 8));
}

// The rectangle takes bytes 8 to 23; the corner's width and height follow at 24 and 28.
void emf_roundrect(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(32);
    player.round_rect(rectl(r, 8), QSizeF(r.s32(24), r.s32(28)));
}

// The four arc records share one layout: the box of the ellipse, then the points giving the start
// and end directions. Their type decides how the curve is closed or joined. Only these four are
// sent here, so the last choice can be nothing but ArcTo.
void emf_arc(const EmfRecord &rec, Player &player)
{
    const quint32 type = rec.type;
    const Bytes &r = rec.r;
    rec.fixed(40);
    const Player::ArcKind kind = type == U_EMR_ARC     ? Player::ArcKind::Arc
                                 : type == U_EMR_CHORD ? Player::ArcKind::Chord
                                 : type == U_EMR_PIE   ? Player::ArcKind::Pie
                                                       : Player::ArcKind::ArcTo;
    player.arc(rectl(r, 8), pointl(r, 24), pointl(r, 32), kind);
}

// The path is kept in the player across records: begun and ended here, then used by the fill,
// stroke or clip records below.
void emf_beginpath(const EmfRecord &, Player &player)
{
    player.begin_path();
}

void emf_endpath(const EmfRecord &, Player &player)
{
    player.end_path();
}

void emf_closefigure(const EmfRecord &, Player &player)
{
    player.close_figure();
}

void emf_abortpath(const EmfRecord &, Player &player)
{
    player.abort_path();
}

// The flags of draw_path are fill, then stroke; the next two handlers differ only in these.
void emf_fillpath(const EmfRecord &, Player &player)
{
    player.draw_path(true, false);
}

void emf_strokepath(const EmfRecord &, Player &player)
{
    player.draw_path(false, true);
}

void emf_strokeandfillpath(const EmfRecord &, Player &player)
{
    player.draw_path(true, true);
}

// The number says how the path is combined with the clip area already there.
void emf_selectclippath(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(12);
    player.clip_to_path(int(r.u32(8)));
}

void emf_extselectcliprgn(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(16);
    const qint64 cb = r.u32(8);
    const int mode = int(r.u32(12));
    // A record without region data can only lift the clip, and only with RGN_COPY. For the other
    // modes there is nothing to combine, so the clip stays.
    if (cb == 0) {
        if (mode == RGN_COPY)
            player.reset_clip();
        return;
    }
    // Clip regions are given in device units.
    player.combine_clip(player.base().map(region_area(r.sub(16, cb))), mode);
}

// Fills a region with a brush named in the record without changing the selected one. The current
// brush stands in when the handle is unknown or belongs to something other than a brush.
void emf_fillrgn(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(offsetof(U_EMRFILLRGN, RgnData));
    const qint64 cb = r.u32(offsetof(U_EMRFILLRGN, cbRgnData));
    const quint32 ih = r.u32(offsetof(U_EMRFILLRGN, ihBrush));
    const QPainterPath area = region_area(r.sub(offsetof(U_EMRFILLRGN, RgnData), cb));
    LogBrush with = dc.brush;
    if (ih & U_STOCK_OBJECT) {
        // select_stock puts the stock brush into the drawing state, so the selected brush is set
        // aside, the stock one copied out and the first put back. Without this, later shapes would
        // be filled with the wrong brush.
        const LogBrush kept = dc.brush;
        player.select_stock(ih & ~quint32(U_STOCK_OBJECT));
        with = dc.brush;
        dc.brush = kept;
    } else if (const auto it = player.objects.find(ih); it != player.objects.end()) {
        if (const auto *br = std::get_if<LogBrush>(&it->second))
            with = *br;
    }
    player.fill_area(area, Player::Fill::Brush, with);
}

// Both records have the same layout and name no brush, so the selected one is passed; the type
// chooses between painting and inverting.
void emf_paint_or_invert_rgn(const EmfRecord &rec, Player &player)
{
    const quint32 type = rec.type;
    const Bytes &r = rec.r;
    DcState &dc = player.dc;
    rec.fixed(offsetof(U_EMRPAINTRGN, RgnData));
    const qint64 cb = r.u32(offsetof(U_EMRPAINTRGN, cbRgnData));
    const QPainterPath area = region_area(r.sub(offsetof(U_EMRPAINTRGN, RgnData), cb));
    player.fill_area(area, type == U_EMR_PAINTRGN ? Player::Fill::Brush : Player::Fill::Invert, dc.brush);
}

// Draws a bitmap using its own alpha together with one opacity for the whole picture. Without a
// source bitmap nothing is drawn.
void emf_alphablend(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(sizeof(U_EMRALPHABLEND));
    const quint32 cb_bmi = r.u32(offsetof(U_EMRALPHABLEND, cbBmiSrc));
    if (cb_bmi == 0)
        return;
    const quint32 off_bmi = r.u32(offsetof(U_EMRALPHABLEND, offBmiSrc));
    const QImage img = dib_with_alpha(r.sub(off_bmi, cb_bmi),
                                      r.sub(r.u32(offsetof(U_EMRALPHABLEND, offBitsSrc)),
                                            r.u32(offsetof(U_EMRALPHABLEND, cbBitsSrc))),
                                      r.u32(offsetof(U_EMRALPHABLEND, iUsageSrc)));
    const QPointF dest = pointl(r, offsetof(U_EMRALPHABLEND, Dest));
    const QPointF cdest = pointl(r, offsetof(U_EMRALPHABLEND, cDest));
    const QPointF src = pointl(r, offsetof(U_EMRALPHABLEND, Src));
    const QPointF csrc = pointl(r, offsetof(U_EMRALPHABLEND, cSrc));
    // Brings the opacity byte to the range 0 to 1: 255 is opaque and 51 gives 0.2.
    const double global = r.u8(offsetof(U_EMRALPHABLEND, Blend) + offsetof(U_BLEND, Global)) / 255.0;
    player.image(QRectF(dest, QSizeF(cdest.x(), cdest.y())), img,
                 QRectF(src.x(), src.y(), csrc.x(), csrc.y()), U_SRCCOPY, global);
}

// The two records begin alike, so the U_EMRBITBLT offsets serve for both; a stretch only adds the
// size of the source at the end. The least length is chosen by type so that this added field is
// covered.
void emf_blt(const EmfRecord &rec, Player &player)
{
    const quint32 type = rec.type;
    const Bytes &r = rec.r;
    rec.fixed(type == U_EMR_BITBLT ? sizeof(U_EMRBITBLT) : sizeof(U_EMRSTRETCHBLT));
    const QPointF dest = pointl(r, offsetof(U_EMRBITBLT, Dest));
    const QPointF cdest = pointl(r, offsetof(U_EMRBITBLT, cDest));
    const QRectF target(dest, QSizeF(cdest.x(), cdest.y()));
    const quint32 rop = r.u32(offsetof(U_EMRBITBLT, dwRop));
    const quint32 cb_bmi = r.u32(offsetof(U_EMRBITBLT, cbBmiSrc));
    // Without a bitmap the raster operation alone decides the result, as for a fill with the brush
    // or with black or white.
    if (cb_bmi == 0) {
        player.fill_rect_by_rop(target, rop);
        return;
    }
    const QImage img = record_dib(r, r.u32(offsetof(U_EMRBITBLT, offBmiSrc)), cb_bmi,
                                  r.u32(offsetof(U_EMRBITBLT, offBitsSrc)),
                                  r.u32(offsetof(U_EMRBITBLT, cbBitsSrc)),
                                  r.u32(offsetof(U_EMRBITBLT, iUsageSrc)));
    const QPointF src = pointl(r, offsetof(U_EMRBITBLT, Src));
    // A plain BitBlt does not scale, so the source is as large as the target; only a stretch has a
    // size of its own.
    QPointF csrc = cdest;
    if (type == U_EMR_STRETCHBLT)
        csrc = pointl(r, offsetof(U_EMRSTRETCHBLT, cSrc));
    player.image(target, img, QRectF(src.x(), src.y(), csrc.x(), csrc.y()), rop);
}

// Scales part of a DIB to the target. Unlike in emf_blt, the source rectangle goes through
// dib_source_rect, which is given the DIB's header and the decoded image as well.
void emf_stretchdibits(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(sizeof(U_EMRSTRETCHDIBITS));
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
}

// Copies without scaling: the record has one size, used for both source and target. It has no
// raster operation either, so a plain copy is asked for.
void emf_setdibitstodevice(const EmfRecord &rec, Player &player)
{
    const Bytes &r = rec.r;
    rec.fixed(sizeof(U_EMRSETDIBITSTODEVICE));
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
}

// Reads the string and the optional distances between its characters, for both the 8-bit and the
// UTF-16 record. The string and the distances are found through offsets counted from the start of
// the record.
void emf_exttextout(const EmfRecord &rec, Player &player)
{
    const quint32 type = rec.type;
    const Bytes &r = rec.r;
    const qint64 t = offsetof(U_EMREXTTEXTOUTW, emrtext);
    rec.fixed(t + qint64(sizeof(U_EMRTEXT)));
    const QPointF reference = pointl(r, t + offsetof(U_EMRTEXT, ptlReference));
    const qint64 chars = r.u32(t + offsetof(U_EMRTEXT, nChars));
    const qint64 off_string = r.u32(t + offsetof(U_EMRTEXT, offString));
    const quint32 options = r.u32(t + offsetof(U_EMRTEXT, fOptions));
    // The fields after U_EMRTEXT move: a rectangle of 16 bytes comes first unless the options say
    // there is none, and the offset of the distances follows it.
    qint64 after = t + qint64(sizeof(U_EMRTEXT));
    QRectF box;
    if (!(options & U_ETO_NO_RECT)) {
        box = rectl(r, after);
        after += 16;
    }
    const qint64 off_dx = r.u32(after);
    const bool wide = type == U_EMR_EXTTEXTOUTW;
    // The whole string is checked to lie in the record before memory is reserved for it. One that
    // is too long is skipped, not cut.
    r.need_array(off_string, chars, wide ? 2 : 1);
    if (chars > max_text_chars)
        return;
    QString s;
    if (wide) {
        s.reserve(chars);
        for (qint64 i = 0; i < chars; ++i)
            s.append(QChar(char16_t(r.u16(off_string + 2 * i))));
    } else {
        s = text_of_8bit(r.data() + off_string, chars);
    }
    std::vector<double> dx;
    // With U_ETO_PDY each character has a pair of distances, across and down. The step is then 8
    // bytes, and only the first of the pair is read.
    const qint64 dx_item = (options & U_ETO_PDY) ? 8 : 4;
    // Distances are used only when there is one for each character. If they are missing, run past
    // the record, or the 8-bit text became a different number of characters, dx stays empty and
    // the text is still drawn.
    if (off_dx != 0 && s.size() == chars && r.fits(off_dx, chars * dx_item)) {
        for (qint64 i = 0; i < chars; ++i)
            dx.push_back(r.s32(off_dx + i * dx_item));
    }
    if (options & U_ETO_GLYPH_INDEX)
        return;  // glyph numbers of a font we do not have
    player.text(reference, s, dx, options, box);
}

using EmfHandler = void (*)(const EmfRecord &, Player &);

// The records drawn; the others are skipped.
const std::unordered_map<quint32, EmfHandler> &emf_handlers()
{
    // Built on the first call and shared from then on; C++ makes that first call safe between
    // threads. Several types may name one handler, which then looks at the record's type to tell
    // them apart.
    static const std::unordered_map<quint32, EmfHandler> handlers = {
        {U_EMR_POLYBEZIER, emf_poly},
        {U_EMR_POLYGON, emf_poly},
        {U_EMR_POLYLINE, emf_poly},
        {U_EMR_POLYBEZIERTO, emf_poly},
        {U_EMR_POLYLINETO, emf_poly},
        {U_EMR_POLYBEZIER16, emf_poly},
        {U_EMR_POLYGON16, emf_poly},
        {U_EMR_POLYLINE16, emf_poly},
        {U_EMR_POLYBEZIERTO16, emf_poly},
        {U_EMR_POLYLINETO16, emf_poly},
        {U_EMR_POLYPOLYLINE, emf_polypoly},
        {U_EMR_POLYPOLYGON, emf_polypoly},
        {U_EMR_POLYPOLYLINE16, emf_polypoly},
        {U_EMR_POLYPOLYGON16, emf_polypoly},
        {U_EMR_SETWINDOWEXTEX, emf_setwindowextex},
        {U_EMR_SETWINDOWORGEX, emf_setwindoworgex},
        {U_EMR_SETVIEWPORTEXTEX, emf_setviewportextex},
        {U_EMR_SETVIEWPORTORGEX, emf_setviewportorgex},
        {U_EMR_SCALEVIEWPORTEXTEX, emf_scale_extent},
        {U_EMR_SCALEWINDOWEXTEX, emf_scale_extent},
        {U_EMR_SETPIXELV, emf_setpixelv},
        {U_EMR_SETMAPMODE, emf_setmapmode},
        {U_EMR_SETBKMODE, emf_setbkmode},
        {U_EMR_SETPOLYFILLMODE, emf_setpolyfillmode},
        {U_EMR_SETTEXTALIGN, emf_settextalign},
        {U_EMR_SETTEXTCOLOR, emf_settextcolor},
        {U_EMR_SETBKCOLOR, emf_setbkcolor},
        {U_EMR_SETARCDIRECTION, emf_setarcdirection},
        {U_EMR_MOVETOEX, emf_movetoex},
        {U_EMR_LINETO, emf_lineto},
        {U_EMR_EXCLUDECLIPRECT, emf_excludecliprect},
        {U_EMR_INTERSECTCLIPRECT, emf_intersectcliprect},
        {U_EMR_OFFSETCLIPRGN, emf_offsetcliprgn},
        {U_EMR_SAVEDC, emf_savedc},
        {U_EMR_RESTOREDC, emf_restoredc},
        {U_EMR_SETWORLDTRANSFORM, emf_world_transform},
        {U_EMR_MODIFYWORLDTRANSFORM, emf_world_transform},
        {U_EMR_SELECTOBJECT, emf_selectobject},
        {U_EMR_DELETEOBJECT, emf_deleteobject},
        {U_EMR_CREATEPEN, emf_createpen},
        {U_EMR_EXTCREATEPEN, emf_extcreatepen},
        {U_EMR_CREATEBRUSHINDIRECT, emf_createbrushindirect},
        {U_EMR_CREATEDIBPATTERNBRUSHPT, emf_createdibpatternbrushpt},
        {U_EMR_EXTCREATEFONTINDIRECTW, emf_extcreatefontindirectw},
        {U_EMR_ANGLEARC, emf_anglearc},
        {U_EMR_ELLIPSE, emf_ellipse},
        {U_EMR_RECTANGLE, emf_rectangle},
        {U_EMR_ROUNDRECT, emf_roundrect},
        {U_EMR_ARC, emf_arc},
        {U_EMR_CHORD, emf_arc},
        {U_EMR_PIE, emf_arc},
        {U_EMR_ARCTO, emf_arc},
        {U_EMR_BEGINPATH, emf_beginpath},
        {U_EMR_ENDPATH, emf_endpath},
        {U_EMR_CLOSEFIGURE, emf_closefigure},
        {U_EMR_ABORTPATH, emf_abortpath},
        {U_EMR_FILLPATH, emf_fillpath},
        {U_EMR_STROKEPATH, emf_strokepath},
        {U_EMR_STROKEANDFILLPATH, emf_strokeandfillpath},
        {U_EMR_SELECTCLIPPATH, emf_selectclippath},
        {U_EMR_EXTSELECTCLIPRGN, emf_extselectcliprgn},
        {U_EMR_FILLRGN, emf_fillrgn},
        {U_EMR_PAINTRGN, emf_paint_or_invert_rgn},
        {U_EMR_INVERTRGN, emf_paint_or_invert_rgn},
        {U_EMR_ALPHABLEND, emf_alphablend},
        {U_EMR_BITBLT, emf_blt},
        {U_EMR_STRETCHBLT, emf_blt},
        {U_EMR_STRETCHDIBITS, emf_stretchdibits},
        {U_EMR_SETDIBITSTODEVICE, emf_setdibitstodevice},
        {U_EMR_EXTTEXTOUTA, emf_exttextout},
        {U_EMR_EXTTEXTOUTW, emf_exttextout},
    };
    return handlers;
}

}  // namespace

// 88 bytes is the smallest header of the format. The length is tested first, so the two fields are
// read only when they are there.
bool is_emf(const Bytes &b)
{
    return b.fits(0, 88) && b.u32(0) == U_EMR_HEADER && b.u32(offsetof(U_EMRHEADER, dSignature)) == U_ENHMETA_SIGNATURE;
}

// Works out where the records lie, the picture's size at 96 dpi and the frame in device pixels.
// Call it only after is_emf has accepted the data, since the header's fields are read without a
// further test for the first 88 bytes.
platform::Result<EmfHeader> read_emf_header(const Bytes &b)
{
    const qint64 header_size = b.u32(offsetof(U_EMR, nSize));
    if (header_size < qint64(offsetof(U_EMRHEADER, cbPixelFormat)) || header_size % 4 != 0 ||
        !b.fits(0, header_size)) {
        return {{}, platform::failure(QStringLiteral("The metafile's header is damaged."))};
    }
    const qint64 bytes = b.u32(offsetof(U_EMRHEADER, nBytes));
    EmfHeader h;
    h.first = header_size;
    // The length the file gives for itself is used only when it lies between the header's end and
    // the data's end. Otherwise the data's end is taken, so play_emf never goes past it.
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
    // A screen 1920 pixels and 508 mm wide gives about 3.78 pixels per mm. When a figure is
    // missing or negative, 96 dpi is assumed, which is about the same.
    if (dev_x > 0 && dev_y > 0 && mm_x > 0 && mm_y > 0)
        h.px_per_mm = QSizeF(double(dev_x) / double(mm_x), double(dev_y) / double(mm_y));
    else
        h.px_per_mm = QSizeF(96 / 25.4, 96 / 25.4);
    // The frame (hundredths of a millimetre) gives the size at 96 dpi; a file
    // without one falls back on its bounds in device pixels.
    if (frame.width() > 0 && frame.height() > 0) {
        // The frame is 2540 units to the inch. One 2540 wide is 25.4 mm: at 3.78 pixels per mm
        // about 96 device pixels here, and exactly 96 for the size below. The two differ when the
        // device's resolution is not 96 dpi.
        h.device_frame = QRectF(frame.left() * h.px_per_mm.width() / 100, frame.top() * h.px_per_mm.height() / 100,
                                frame.width() * h.px_per_mm.width() / 100, frame.height() * h.px_per_mm.height() / 100);
        // Held at 2^30 so that the value fits an int; the size check below then judges it.
        h.size = QSize(int(std::min(std::lround(frame.width() * 96 / 2540), long(1) << 30)),
                       int(std::min(std::lround(frame.height() * 96 / 2540), long(1) << 30)));
    } else if (bounds.width() >= 0 && bounds.height() >= 0) {
        // Bounds include their last pixel, hence the + 1: from 0 to 99 is 100 pixels. This also
        // lets a drawing one pixel wide, with equal edges, through.
        h.device_frame = QRectF(bounds.left(), bounds.top(), bounds.width() + 1, bounds.height() + 1);
        h.size = QSize(int(std::min<double>(bounds.width() + 1, 1 << 30)), int(std::min<double>(bounds.height() + 1, 1 << 30)));
    }
    // draw_metafile divides by the sides of the device frame, so a frame without width or height
    // has to be refused here.
    if (!picture_size_allowed(h.size.width(), h.size.height()) || h.device_frame.width() <= 0 ||
        h.device_frame.height() <= 0) {
        return {{}, platform::failure(QStringLiteral("The metafile's bounds are not usable (%1 x %2 pixels).")
                                          .arg(h.size.width())
                                          .arg(h.size.height()))};
    }
    return {h, {}};
}

// Goes through the records in file order, since each may depend on the state and objects left by
// those before it. It ends at the end record, at the end of the data or when the budget is spent;
// none of these is an error.
void play_emf(const Bytes &b, const EmfHeader &h, Player &player)
{
    const auto &handlers = emf_handlers();
    // Set before the first record, so that it is in place for whatever the records draw.
    player.set_pixels_per_mm(h.px_per_mm);
    qint64 at = h.first;
    // Eight bytes are needed to read a record's type and size; fewer left over at the end are
    // ignored.
    while (at + 8 <= h.end) {
        const quint32 type = b.u32(at);
        const qint64 size = b.u32(at + 4);
        // A size of at least 8 also keeps the loop moving, as a zero would read the same record
        // for ever. The upper limit keeps each record within the data.
        if (size < 8 || size % 4 != 0 || size > h.end - at)
            throw BadRecord{};
        // The handler sees only its own record, so offsets inside it are measured and checked
        // against this piece and not the file.
        const Bytes r = b.sub(at, size);
        at += size;
        if (type == U_EMR_EOF)
            break;
        // Asked once per record, also for those without a handler, so a file full of skipped
        // records can be stopped as well.
        if (!player.budget())
            break;
        if (const auto it = handlers.find(type); it != handlers.end())
            it->second(EmfRecord{type, r, size}, player);
    }
}

}  // namespace utilities::meta
