// Windows metafiles (with or without the placeable header): the header and
// one handler per kind of record drawn.

#include "platform/status_text.h"
#include "utilities/metafile_kinds.h"
#include "utilities/metafile_player.h"
#include "utilities/picture_limits.h"

#include <uemf.h>
#include <uwmf.h>

#include <optional>
#include <unordered_map>

namespace utilities::meta {

namespace {

// The first window extent of a file without the placeable header.
std::optional<QPointF> first_window_extent(const Bytes &b, qint64 at)
{
    // A record's head is six bytes, a 32-bit size in words and a 16-bit function number, so the
    // walk ends when fewer are left.
    while (b.fits(at, 6)) {
        const qint64 words = b.u32(at);
        // A size below three words cannot hold the head itself, and a size of zero would keep the
        // walk on the same record for ever.
        if (words < 3 || !b.fits(at, words * 2))
            return std::nullopt;
        // Only the low byte of the function number selects the record. The high byte at offset 5
        // counts the parameter words, which wmf_dib_picture uses.
        const int type = b.u8(at + 4);
        if (type == U_WMR_EOF)
            return std::nullopt;
        // The height is stored before the width, so x comes from offset 8 and y from offset 6. The
        // first extent found wins, even if later records change it.
        if (type == U_WMR_SETWINDOWEXT && words * 2 >= U_SIZE_WMRSETWINDOWEXT)
            return QPointF(b.s16(at + 8), b.s16(at + 6));
        at += words * 2;
    }
    return std::nullopt;
}

// Stored values 40, 30, 20, 10 give the corners (10, 20) and (30, 40). The corners are not sorted,
// so a mirrored rectangle keeps its negative width or height.
QRectF wmf_rect(const Bytes &r, qint64 o)  // bottom, right, top, left
{
    return QRectF(QPointF(r.s16(o + 6), r.s16(o + 4)), QPointF(r.s16(o + 2), r.s16(o)));
}
QPointF wmf_point(const Bytes &r, qint64 o) { return QPointF(r.s16(o + 2), r.s16(o)); }  // y, x

// One record: its type, bytes and length in 16-bit words.
struct WmfRecord {
    int type;
    // A reference to the caller's view, so a WmfRecord must not outlive it. play_wmf builds one
    // for a single handler call.
    const Bytes &r;
    qint64 size;
    qint64 words;

    // Handlers call this before they read at fixed offsets. A shorter record throws BadRecord,
    // which nothing here catches, so it ends the whole playback and not just the record.
    void fixed(qint64 min) const
    {
        if (size < min)
            throw BadRecord{};
    }
};

// The player and the file's object table: a new object takes the first
// free slot.
struct WmfState {
    Player &player;
    // The length comes from the header's object count and never changes. An empty optional is a
    // free slot, while a std::monostate object still occupies its slot.
    std::vector<std::optional<Object>> table;

    // Files name objects by slot number alone, so the lowest free slot must be taken: with 0 and 2
    // in use, the new object becomes 1. When no slot is free the object is dropped.
    template <class T>
    void add_object(T o)
    {
        for (auto &slot : table)
            if (!slot) {
                slot.emplace(std::in_place_type<T>, std::move(o));
                return;
            }
    }
};

void wmf_setwindoworg(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMRSETWINDOWORG);
    // Parameters begin at offset 6, behind the size and the function number. The same holds for
    // the other records.
    dc.window_org = wmf_point(r, 6);
}

void wmf_setwindowext(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMRSETWINDOWEXT);
    const QPointF e = wmf_point(r, 6);
    dc.window_ext = QSizeF(e.x(), e.y());
}

void wmf_offsetwindoworg(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMROFFSETWINDOWORG);
    dc.window_org += wmf_point(r, 6);
}

void wmf_scalewindowext(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMRSCALEWINDOWEXT);
    // The order is y divisor, y multiplier, x divisor, x multiplier. A width of 200 with
    // multiplier 1 and divisor 2 becomes 100. If either divisor is zero, both sides stay as they
    // are.
    const double yd = r.s16(6), yn = r.s16(8), xd = r.s16(10), xn = r.s16(12);
    if (xd != 0 && yd != 0)
        dc.window_ext = QSizeF(dc.window_ext.width() * xn / xd, dc.window_ext.height() * yn / yd);
}

void wmf_setbkcolor(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMRSETBKCOLOR);
    dc.bk_color = r.color(6);
}

void wmf_settextcolor(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMRSETTEXTCOLOR);
    dc.text_color = r.color(6);
}

void wmf_setbkmode(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMRSETBKMODE);
    dc.bk_mode = r.u16(6);
}

void wmf_setpolyfillmode(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMRSETPOLYFILLMODE);
    dc.fill_mode = r.u16(6);
}

void wmf_settextalign(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    DcState &dc = state.player.dc;
    rec.fixed(U_SIZE_WMRSETTEXTALIGN);
    dc.text_align = r.u16(6);
}

void wmf_moveto(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRMOVETO);
    player.move_to(wmf_point(r, 6));
}

void wmf_lineto(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRLINETO);
    player.line_to(wmf_point(r, 6));
}

void wmf_excludecliprect(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMREXCLUDECLIPRECT);
    player.exclude_clip(wmf_rect(r, 6));
}

void wmf_intersectcliprect(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRINTERSECTCLIPRECT);
    player.intersect_clip(wmf_rect(r, 6));
}

void wmf_offsetcliprgn(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMROFFSETCLIPRGN);
    player.offset_clip(wmf_point(r, 6));
}

void wmf_selectclipregion(const WmfRecord &rec, WmfState &state)
{
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRSELECTCLIPREGION);
    // Region objects are mere placeholders in the table, so the slot number in the record is not
    // read and the clip is reset whichever region is selected.
    player.reset_clip();
}

// This record has no parameters to read, so the six bytes play_wmf has already proved are enough.
void wmf_savedc(const WmfRecord &, WmfState &state)
{
    Player &player = state.player;
    player.save();
}

void wmf_restoredc(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRRESTOREDC);
    // Read as signed, because in GDI a negative number counts back from the current state, -1
    // being the one saved last.
    player.restore(r.s16(6));
}

void wmf_rectangle(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRRECTANGLE);
    player.rectangle(wmf_rect(r, 6));
}

void wmf_ellipse(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRELLIPSE);
    player.ellipse(wmf_rect(r, 6));
}

void wmf_roundrect(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRROUNDRECT);
    // The corner's height at 6 and width at 8 precede the rectangle, which therefore starts at 10.
    player.round_rect(wmf_rect(r, 10), QSizeF(r.s16(8), r.s16(6)));
}

void wmf_arc(const WmfRecord &rec, WmfState &state)
{
    const int type = rec.type;
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRARC);
    // Arc, pie and chord records have the same layout and differ only in how the curve is closed.
    // The end point lies at 6, the start point at 10 and the bounding rectangle at 14.
    const Player::ArcKind kind = type == U_WMR_ARC   ? Player::ArcKind::Arc
                                 : type == U_WMR_PIE ? Player::ArcKind::Pie
                                                     : Player::ArcKind::Chord;
    player.arc(wmf_rect(r, 14), wmf_point(r, 10), wmf_point(r, 6), kind);
}

void wmf_setpixel(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRSETPIXEL);
    // The colour takes the four bytes from 6, which moves the point to 10.
    player.set_pixel(wmf_point(r, 10), r.color(6));
}

void wmf_poly(const WmfRecord &rec, WmfState &state)
{
    const int type = rec.type;
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRPOLYGON - 2);
    const qint64 n = r.u16(6);
    // The claimed count is put to the budget before the points are read, so a huge count is turned
    // down before a vector is filled. The record is then left undrawn.
    if (!player.afford_points(n))
        return;
    const std::vector<QPointF> pts = points(r, 8, n, true);
    if (type == U_WMR_POLYGON)
        player.polygons({pts});
    else
        player.polyline(pts, false);
}

void wmf_polypolygon(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRPOLYPOLYGON - 2);
    const qint64 polys = r.u16(6);
    // The array of counts has to be checked before the loop below reads it, since the size check
    // above covers only the fixed part.
    r.need_array(8, polys, 2);
    // Starting from the number of polygons makes empty ones cost something too: three polygons of
    // 4, 0 and 5 points are charged as 12.
    qint64 total = polys;
    for (qint64 i = 0; i < polys; ++i)
        total += r.u16(8 + 2 * i);
    if (!player.afford_points(total))
        return;
    // The points of all polygons follow the counts in one run, four bytes each. With three
    // polygons they begin at 8 + 6 = 14, and a first polygon of 4 points moves the offset to 30.
    qint64 at_points = 8 + polys * 2;
    std::vector<std::vector<QPointF>> all;
    for (qint64 i = 0; i < polys; ++i) {
        const qint64 n = r.u16(8 + 2 * i);
        all.push_back(points(r, at_points, n, true));
        at_points += n * 4;
    }
    player.polygons(all);
}

void wmf_textout(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRTEXTOUT);
    const qint64 n = r.u16(6);
    // The string is padded to a whole 16-bit word, and the point comes after it: 5 characters take
    // 6 bytes, so the point is at 14. The check below adds four bytes for its y and x.
    const qint64 padded = n + (n & 1);
    r.need(8, padded + 4);
    const QString s = text_of_8bit(r.data() + 8, n);
    player.text(wmf_point(r, 8 + padded), s, {}, 0, QRectF());
}

void wmf_exttextout(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMREXTTEXTOUT);
    const QPointF reference = wmf_point(r, 6);
    const qint64 n = r.u16(10);
    const quint32 options = r.u16(12);
    qint64 o = 14;
    QRectF box;
    // The rectangle is present only with one of these options, so the string starts at 14 without
    // it and at 22 with it. Unlike wmf_rect's, its values run left, top, right, bottom.
    if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) {
        box = QRectF(QPointF(r.s16(o), r.s16(o + 2)), QPointF(r.s16(o + 4), r.s16(o + 6)));
        o += 8;
    }
    r.need(o, n);
    const QString s = text_of_8bit(r.data() + o, n);
    o += n + (n & 1);
    std::vector<double> dx;
    // The advances are optional. They are used only when the record has room for all of them and
    // decoding kept one character per byte, as otherwise an advance would belong to the wrong
    // character.
    if (s.size() == n && r.fits(o, n * 2))
        for (qint64 i = 0; i < n; ++i)
            dx.push_back(r.s16(o + 2 * i));
    player.text(reference, s, dx, options, box);
}

void wmf_patblt(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    rec.fixed(U_SIZE_WMRPATBLT);
    const quint32 rop = r.u32(6);
    // Height at 10 and width at 12 come before the corner at 14, y first again.
    const QRectF target(wmf_point(r, 14), QSizeF(r.s16(12), r.s16(10)));
    player.fill_rect_by_rop(target, rop);
}

void wmf_dib_picture(const WmfRecord &rec, WmfState &state)
{
    const int type = rec.type;
    const Bytes &r = rec.r;
    const qint64 size = rec.size;
    const qint64 words = rec.words;
    Player &player = state.player;
    // Fields after the record's head, in the file's (reversed) order.
    const bool stretch = type == U_WMR_DIBSTRETCHBLT;
    // A bit-block record without a picture is exactly its parameter words plus the three words of
    // the head. A count of 9 in a record of 12 words means no picture; a longer record carries
    // one.
    const bool with_bits = words != qint64(r.u8(5)) + 3;
    quint32 rop = U_SRCCOPY;
    QRectF dest, src;
    qint64 dib = 0;
    // The two bit-block records have no usage field, so this default stays in force for them.
    quint32 usage = U_DIB_RGB_COLORS;
    if (type == U_WMR_STRETCHDIB) {
        rec.fixed(U_SIZE_WMRSTRETCHDIB);
        rop = r.u32(6);
        usage = r.u16(10);
        // Each rectangle is stored as height, width, y, x, hence the falling offsets in the QRectF
        // arguments.
        src = QRectF(r.s16(18), r.s16(16), r.s16(14), r.s16(12));
        dest = QRectF(r.s16(26), r.s16(24), r.s16(22), r.s16(20));
        dib = 28;
    } else if (type == U_WMR_SETDIBTODEV) {
        rec.fixed(U_SIZE_WMRSETDIBTODEV);
        usage = r.u16(6);
        // One width and height, at 18 and 16, serve both rectangles because this record copies
        // without scaling. DIBBITBLT below does the same with 16 and 14.
        src = QRectF(r.s16(14), r.s16(12), r.s16(18), r.s16(16));
        dest = QRectF(r.s16(22), r.s16(20), r.s16(18), r.s16(16));
        dib = 24;
    } else if (!with_bits) {
        return;  // a pattern operation without a picture
    } else if (stretch) {
        rec.fixed(U_SIZE_WMRDIBSTRETCHBLT_PX);
        rop = r.u32(6);
        src = QRectF(r.s16(16), r.s16(14), r.s16(12), r.s16(10));
        dest = QRectF(r.s16(24), r.s16(22), r.s16(20), r.s16(18));
        dib = 26;
    } else {
        rec.fixed(U_SIZE_WMRDIBBITBLT_PX);
        rop = r.u32(6);
        src = QRectF(r.s16(12), r.s16(10), r.s16(16), r.s16(14));
        dest = QRectF(r.s16(20), r.s16(18), r.s16(16), r.s16(14));
        dib = 22;
    }
    const Bytes rest = r.sub(dib, size - dib);
    // Twelve bytes is the length of the smallest DIB header, the core header.
    if (rest.size() < 12)
        throw BadRecord{};
    // The info header and colours come first, the bits follow.
    const quint32 header = rest.u32(0);
    qint64 info = header;
    if (header >= 40) {
        const int bits = rest.u16(14);
        qint64 colors = rest.u32(32);
        // A count of zero at 8 bits or fewer stands for the full palette, so 4 bits give 16
        // colours.
        if (bits <= 8 && colors == 0)
            colors = qint64(1) << std::min(bits, 8);
        if (colors > 256)
            return;
        // Colours take four bytes each. A 40-byte header with bit fields is followed by three
        // 32-bit masks, 12 bytes more, while longer headers hold the masks themselves. At 4 bits
        // with no count given, info is 40 + 64 = 104.
        info += colors * 4 + (rest.u32(16) == U_BI_BITFIELDS && header == 40 ? 12 : 0);
    } else if (header == 12) {
        const int bits = rest.u16(10);
        // A core header has no colour count and three bytes per colour, so 8 bits give 12 + 768 =
        // 780.
        info += (bits <= 8 ? (qint64(1) << std::min(bits, 8)) : 0) * 3;
    } else {
        // A header of another length skips just this picture, whereas a colour table running past
        // the record, tested next, ends the playback.
        return;
    }
    if (info > rest.size())
        throw BadRecord{};
    const QImage img = dib_image(rest.sub(0, info), rest.sub(info, rest.size() - info), usage);
    // Only these two records have their source rectangle converted. It has to wait until here
    // because the conversion takes the decoded image.
    if (type == U_WMR_STRETCHDIB || type == U_WMR_SETDIBTODEV)
        src = dib_source_rect(rest, 0, img, src.x(), src.y(), src.width(), src.height());
    player.image(dest, img, src, rop);
}

void wmf_selectobject(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    Player &player = state.player;
    auto &table = state.table;
    rec.fixed(U_SIZE_WMRSELECTOBJECT);
    const quint16 i = r.u16(6);
    // A number outside the table or of an empty slot is ignored, so the previous selection stays
    // and the playback goes on.
    if (i < table.size() && table[i])
        player.select(*table[i]);
}

void wmf_deleteobject(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    auto &table = state.table;
    rec.fixed(U_SIZE_WMRDELETEOBJECT);
    const quint16 i = r.u16(6);
    // Emptying the slot makes it available to the next add_object, which is how files reuse
    // numbers.
    if (i < table.size())
        table[i].reset();
}

void wmf_createpenindirect(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    rec.fixed(U_SIZE_WMRCREATEPENINDIRECT);
    LogPen p;
    p.style = r.u16(6);
    // The width is stored as a point whose x is at 8. Its y at 10 is not used, which is why the
    // colour follows at 12.
    p.width = r.s16(8);
    p.color = r.color(12);
    state.add_object(p);
}

void wmf_createbrushindirect(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    rec.fixed(U_SIZE_WMRCREATEBRUSHINDIRECT);
    LogBrush br;
    br.style = r.u16(6);
    br.color = r.color(8);
    br.hatch = r.u16(12);
    state.add_object(br);
}

void wmf_createfontindirect(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    const qint64 size = rec.size;
    rec.fixed(U_SIZE_WMRCREATEFONTINDIRECT - 2);
    LogFont f;
    f.height = r.s16(6);
    f.escapement = r.s16(10);
    f.weight = r.s16(14);
    f.italic = r.u8(16) != 0;
    f.underline = r.u8(17) != 0;
    f.strike = r.u8(18) != 0;
    QByteArray face;
    // The name may fill all 32 bytes without a closing zero, and the record may end sooner, so the
    // loop stops at whichever comes first.
    for (qint64 i = 24; i < size && i < 24 + 32; ++i) {
        if (r.u8(i) == 0)
            break;
        face.append(char(r.u8(i)));
    }
    f.face = text_of_8bit(reinterpret_cast<const uchar *>(face.constData()), face.size());
    state.add_object(f);
}

void wmf_dibcreatepatternbrush(const WmfRecord &rec, WmfState &state)
{
    const Bytes &r = rec.r;
    const qint64 size = rec.size;
    rec.fixed(U_SIZE_WMRDIBCREATEPATTERNBRUSH);
    LogBrush br;
    br.style = BS_DIBPATTERNPT;
    const Bytes rest = r.sub(10, size - 10);
    if (rest.size() >= 40 && rest.u32(0) >= 40) {
        const int bits = rest.u16(14);
        qint64 colors = rest.u32(32);
        if (bits <= 8 && colors == 0)
            colors = qint64(1) << std::min(bits, 8);
        const qint64 info = qint64(rest.u32(0)) + std::min<qint64>(colors, 256) * 4;
        // A brush whose picture is not usable stays without a pattern but is still added below.
        // Leaving it out would shift the slot numbers of later objects.
        if (colors <= 256 && info <= rest.size())
            br.pattern = dib_image(rest.sub(0, info), rest.sub(info, rest.size() - info), r.u16(8));
    }
    state.add_object(br);
}

// Kinds that are not drawn must still be counted. If a palette created first took no slot, the pen
// after it would land in 0 while the file selects it as 1.
void wmf_placeholder_object(const WmfRecord &, WmfState &state)
{
    state.add_object(std::monostate{});  // takes its slot, draws nothing
}

using WmfHandler = void (*)(const WmfRecord &, WmfState &);

// The records drawn; the others are skipped.
const std::unordered_map<int, WmfHandler> &wmf_handlers()
{
    // Built on the first call and shared by later ones. The keys are matched against the low byte
    // of the function number. Where several keys lead to one handler and the layouts or results
    // differ, it tells them apart by rec.type.
    static const std::unordered_map<int, WmfHandler> handlers = {
        {U_WMR_SETWINDOWORG, wmf_setwindoworg},
        {U_WMR_SETWINDOWEXT, wmf_setwindowext},
        {U_WMR_OFFSETWINDOWORG, wmf_offsetwindoworg},
        {U_WMR_SCALEWINDOWEXT, wmf_scalewindowext},
        {U_WMR_SETBKCOLOR, wmf_setbkcolor},
        {U_WMR_SETTEXTCOLOR, wmf_settextcolor},
        {U_WMR_SETBKMODE, wmf_setbkmode},
        {U_WMR_SETPOLYFILLMODE, wmf_setpolyfillmode},
        {U_WMR_SETTEXTALIGN, wmf_settextalign},
        {U_WMR_MOVETO, wmf_moveto},
        {U_WMR_LINETO, wmf_lineto},
        {U_WMR_EXCLUDECLIPRECT, wmf_excludecliprect},
        {U_WMR_INTERSECTCLIPRECT, wmf_intersectcliprect},
        {U_WMR_OFFSETCLIPRGN, wmf_offsetcliprgn},
        {U_WMR_SELECTCLIPREGION, wmf_selectclipregion},
        {U_WMR_SAVEDC, wmf_savedc},
        {U_WMR_RESTOREDC, wmf_restoredc},
        {U_WMR_RECTANGLE, wmf_rectangle},
        {U_WMR_ELLIPSE, wmf_ellipse},
        {U_WMR_ROUNDRECT, wmf_roundrect},
        {U_WMR_ARC, wmf_arc},
        {U_WMR_PIE, wmf_arc},
        {U_WMR_CHORD, wmf_arc},
        {U_WMR_SETPIXEL, wmf_setpixel},
        {U_WMR_POLYGON, wmf_poly},
        {U_WMR_POLYLINE, wmf_poly},
        {U_WMR_POLYPOLYGON, wmf_polypolygon},
        {U_WMR_TEXTOUT, wmf_textout},
        {U_WMR_EXTTEXTOUT, wmf_exttextout},
        {U_WMR_PATBLT, wmf_patblt},
        {U_WMR_DIBSTRETCHBLT, wmf_dib_picture},
        {U_WMR_DIBBITBLT, wmf_dib_picture},
        {U_WMR_STRETCHDIB, wmf_dib_picture},
        {U_WMR_SETDIBTODEV, wmf_dib_picture},
        {U_WMR_SELECTOBJECT, wmf_selectobject},
        {U_WMR_DELETEOBJECT, wmf_deleteobject},
        {U_WMR_CREATEPENINDIRECT, wmf_createpenindirect},
        {U_WMR_CREATEBRUSHINDIRECT, wmf_createbrushindirect},
        {U_WMR_CREATEFONTINDIRECT, wmf_createfontindirect},
        {U_WMR_DIBCREATEPATTERNBRUSH, wmf_dibcreatepatternbrush},
        {U_WMR_CREATEPALETTE, wmf_placeholder_object},
        {U_WMR_CREATEPATTERNBRUSH, wmf_placeholder_object},
        {U_WMR_CREATEREGION, wmf_placeholder_object},
        {U_WMR_CREATEBITMAP, wmf_placeholder_object},
        {U_WMR_CREATEBITMAPINDIRECT, wmf_placeholder_object},
    };
    return handlers;
}

}  // namespace

// A placeable file is known by its first four bytes. Other files have no signature, so the type, 1
// or 2, and the header length of 9 words have to do. Passing here does not mean that
// read_wmf_header will succeed.
bool is_wmf(const Bytes &b)
{
    if (b.fits(0, 4) && b.u32(0) == 0x9AC6CDD7u)
        return true;
    return b.fits(0, U_SIZE_WMRHEADER) && (b.u16(0) == 1 || b.u16(0) == 2) && b.u16(2) == 9;
}

// Finds the first record, the number of object slots, the logical window and the picture's size in
// pixels. play_wmf depends on these values, so it must be given a header read successfully from
// the same bytes.
platform::Result<WmfHeader> read_wmf_header(const Bytes &b)
{
    const auto damaged = [] {
        return platform::Result<WmfHeader>{{}, platform::failure(QStringLiteral("The metafile's header is damaged."))};
    };
    const bool placeable = b.fits(0, 4) && b.u32(0) == 0x9AC6CDD7u;
    const qint64 header_at = placeable ? U_SIZE_WMRPLACEABLE : 0;
    if (!b.fits(header_at, U_SIZE_WMRHEADER))
        return damaged();
    if ((b.u16(header_at) != 1 && b.u16(header_at) != 2) || b.u16(header_at + 2) != 9)
        return damaged();
    // libUEMF reads both headers; its answer must agree with ours.
    U_WMRPLACEABLE place{};
    U_WMRHEADER head{};
    const char *start = reinterpret_cast<const char *>(b.data());
    const int got = wmfheader_get(start, start + b.size(), &place, &head);
    if (got != header_at + U_SIZE_WMRHEADER)
        return damaged();
    WmfHeader h;
    h.first = got;
    // A 16-bit field, so play_wmf's table has at most 65535 slots.
    h.objects = b.u16(header_at + 10);
    if (placeable) {
        const QPointF tl(b.s16(6), b.s16(8));
        const QPointF br(b.s16(10), b.s16(12));
        // A zero would divide by zero below, so 1440 units per inch are assumed. At that scale a
        // frame 2880 units wide is two inches, or 192 pixels at 96 per inch.
        const double inch = b.u16(14) == 0 ? 1440 : b.u16(14);
        // The window keeps the direction of its corners, so a mirrored frame stays mirrored; only
        // the pixel size takes magnitudes.
        h.window = QRectF(tl, br);
        h.size = QSize(int(std::lround(std::abs(br.x() - tl.x()) * 96 / inch)),
                       int(std::lround(std::abs(br.y() - tl.y()) * 96 / inch)));
    } else {
        // Without the placeable header the size can only come from the records, so they are
        // searched once here before they are played.
        const std::optional<QPointF> ext = first_window_extent(b, h.first);
        if (!ext)
            return {{}, platform::failure(QStringLiteral("The metafile gives no size."))};
        h.window = QRectF(0, 0, ext->x(), ext->y());
        double w = std::abs(ext->x()), hh = std::abs(ext->y());
        // Both sides shrink by the same factor: 4000 x 2000 becomes 1024 x 512, while 800 x 600 is
        // kept.
        const double longest = std::max(w, hh);
        if (longest > 1024) {  // logical units of unknown size: a picture of a reasonable one
            w = w * 1024 / longest;
            hh = hh * 1024 / longest;
        }
        h.size = QSize(int(std::lround(w)), int(std::lround(hh)));
    }
    // This also catches sides that are zero or round to it: an extent of 5000 x 1 shrinks to 1024
    // x 0 and is refused.
    if (!picture_size_allowed(h.size.width(), h.size.height())) {
        return {{}, platform::failure(QStringLiteral("The metafile's bounds are not usable (%1 x %2 pixels).")
                                          .arg(h.size.width())
                                          .arg(h.size.height()))};
    }
    return {h, {}};
}

// Runs the records in file order, each changing the state that later ones draw with. BadRecord,
// from here or from a handler, goes on to the caller.
void play_wmf(const Bytes &b, const WmfHeader &h, Player &player)
{
    // The window is mapped onto the whole picture; the viewport is the
    // player's, so the file's viewport records do not move it.
    DcState &dc = player.dc;
    // The anisotropic mode lets the two axes scale independently, so a window of any shape can
    // fill the picture.
    dc.map_mode = MM_ANISOTROPIC;
    dc.window_org = h.window.topLeft();
    dc.window_ext = h.window.size();
    dc.viewport_ext = QSizeF(1, 1);  // set by the base transform below
    WmfState state{player, std::vector<std::optional<Object>>(std::size_t(h.objects))};
    const auto &handlers = wmf_handlers();
    const char *start = reinterpret_cast<const char *>(b.data());
    qint64 at = h.first;
    // Running out of bytes without an end record is accepted as a normal end.
    while (b.fits(at, 6)) {
        const qint64 words = b.u32(at);
        // Bounding the size by the bytes left keeps sub below within the file, and the minimum of
        // three words guarantees that the loop advances.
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
        // Asked before the handler is looked up, so records that are skipped count against the
        // budget as well.
        if (!player.budget())
            break;
        if (const auto it = handlers.find(type); it != handlers.end())
            it->second(WmfRecord{type, r, size, words}, state);
    }
}

}  // namespace utilities::meta
