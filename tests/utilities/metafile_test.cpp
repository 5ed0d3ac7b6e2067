/*
 * Draws sample metafiles of both kinds, enhanced and Windows, through draw_metafile and checks the
 * resulting picture. Most damage tests build good bytes, find a record by walking the file,
 * overwrite one or two fields and then look at the outcome: no picture, a blank one of the right
 * size, or a drawing without the skipped record. The bounds checks of the Bytes view are also
 * tested directly. The last group covers limits: the work and time budget, cancelling, and drawing
 * at a reduced size.
 */
#include "utilities/metafile.h"
#include "utilities/metafile_parts.h"

#include "support/hostile_pictures.h"
#include "support/metafile_fixtures.h"

#include <QtEndian>

#include <uemf.h>
#include <uwmf.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>

namespace {

using utilities::draw_metafile;
using utilities::MetafilePicture;

// Allows 8 steps in each channel, for smoothing and rounding: 247 passes for 255, 246 does not.
// Alpha is not compared.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// QRect's bottom and right are the last row and column inside it, hence <= in both loops. The area
// must lie within the image.
int dark_pixels(const QImage &image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 96;
    return n;
}

// An exact match, alpha included, so a transparent pixel fails. An image without pixels passes,
// which is why the damage tests assert the size first.
bool all_white(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// Metafile fields are little-endian on any host. These helpers do not check the offset, so the
// whole field must lie inside the array; the writers go through data(), which detaches, so a copy
// can be damaged without changing the original.
quint32 get32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
void put16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }

// Offset of the first enhanced-metafile record of type, or -1.
qsizetype emf_record(const QByteArray &emf, quint32 type)
{
    // A record starts with its type and then its size in bytes, both 32 bits wide, and the size
    // counts from the record's own start. The file header is itself such a record, so the walk can
    // begin at 0. A size of zero would never advance, hence the break.
    for (qsizetype at = 0; at + 8 <= emf.size(); at += get32(emf, at + 4)) {
        if (get32(emf, at) == type)
            return at;
        if (get32(emf, at + 4) == 0)
            break;
    }
    return -1;
}

// Offset of the first Windows-metafile record whose function's low byte is
// type, or -1 (after the placeable and the standard header).
qsizetype wmf_record(const QByteArray &wmf, int type)
{
    // Sizes here count 16-bit words and include the size field itself, so a size of 7 moves on 14
    // bytes. The cast comes before the doubling, which could otherwise wrap at 32 bits.
    for (qsizetype at = 22 + 18; at + 6 <= wmf.size(); at += 2 * qsizetype(get32(wmf, at))) {
        if (quint8(wmf[at + 4]) == type)
            return at;
        if (get32(wmf, at) == 0)
            break;
    }
    return -1;
}

struct Kind {
    const char *name;
    std::function<QByteArray()> make;
};

// The order matters: TruncatedAndFlippedBytesNeverCrash picks its samples from here by index.
const Kind kinds[] = {{"emf", test_support::sample_emf}, {"wmf", test_support::sample_wmf}};

TEST(Metafile, BothKindsDrawShapesBitmapClipAndText)
{
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const MetafilePicture p = draw_metafile(kind.make());
        ASSERT_TRUE(p.drawn) << p.error.toStdString();
        // Fatal, because the pixel reads below need an image of this size.
        ASSERT_EQ(p.image.size(), QSize(192, 96));
        for (const test_support::ExpectedPixel &e : test_support::sample_pixels()) {
            const QColor got = p.image.pixelColor(e.at);
            EXPECT_TRUE(near(got, e.color)) << e.what << ": got " << got.name().toStdString() << ", expected "
                                            << e.color.name().toStdString();
        }
        const QRect text(QPoint(test_support::sample_text_left, test_support::sample_text_top),
                         QPoint(test_support::sample_text_right, test_support::sample_text_bottom));
        EXPECT_GT(dark_pixels(p.image, text), 40) << "the text was not drawn";
        EXPECT_EQ(dark_pixels(p.image, QRect(100, 70, 40, 20)), 0);
    }
}

TEST(Metafile, CurvesPathsRegionsBlendingAndMappingModes)
{
    const MetafilePicture p = draw_metafile(test_support::shapes_emf());
    ASSERT_TRUE(p.drawn) << p.error.toStdString();
    ASSERT_EQ(p.image.size(), QSize(96, 96));
    for (const test_support::ExpectedPixel &e : test_support::shapes_pixels()) {
        const QColor got = p.image.pixelColor(e.at);
        EXPECT_TRUE(near(got, e.color)) << e.what << ": got " << got.name().toStdString();
    }
}

TEST(Metafile, PlaceableHeaderGivesTheSize)
{
    // The same drawing at 48 units per inch is twice as large.
    QByteArray wmf = test_support::sample_wmf();
    // Bytes 14 and 15 of the placeable header hold the units per inch; fewer units to the inch
    // make each unit larger. The header's checksum is not recomputed, and the drawing must succeed
    // all the same. The points below are those of the normal size doubled: (40, 40) is (20, 20),
    // inside the red rectangle.
    put16(wmf, 14, 48);
    const MetafilePicture p = draw_metafile(wmf);
    ASSERT_TRUE(p.drawn);
    EXPECT_EQ(p.image.size(), QSize(384, 192));
    EXPECT_TRUE(near(p.image.pixelColor(40, 40), QColor(255, 0, 0)));
    EXPECT_TRUE(near(p.image.pixelColor(220, 120), QColor(128, 0, 128)));
}

// Damaged and hostile files: read ones give a blank picture of their size,
// unreadable ones no picture; none crashes.
TEST(Metafile, DamagedFilesFailCleanly)
{
    // Blank means that the header was readable but a record was refused, so nothing drawn before
    // that record may show. NotRead means that not even a size could be had. DrawnWithout means
    // that an unknown record was passed over and the rest drawn.
    enum Outcome { Blank, NotRead, DrawnWithout };
    // A damage function writes where the record search points and does not test for -1, so the
    // sample must contain the record it looks for.
    const struct Case {
        const char *name;
        const char *kind;
        std::function<void(QByteArray &)> damage;
        Outcome outcome;
    } cases[] = {
        {"record size past the file", "emf",
         [](QByteArray &b) { put32(b, emf_record(b, U_EMR_RECTANGLE) + 4, 0x7ffffff0); }, Blank},
        {"record size not a multiple of four", "emf",
         [](QByteArray &b) { put32(b, emf_record(b, U_EMR_RECTANGLE) + 4, 22); }, Blank},
        {"record shorter than its fields", "emf",
         [](QByteArray &b) {
             const qsizetype at = emf_record(b, U_EMR_RECTANGLE);
             // The type changes but the size does not: a rectangle record has 24 bytes, while the
             // bitmap fields now expected in it go on well past that.
             put32(b, at, U_EMR_STRETCHDIBITS);
         },
         Blank},
        {"point count past the record", "emf",
         [](QByteArray &b) { put32(b, emf_record(b, U_EMR_POLYGON) + 24, 1000); }, Blank},
        {"negative point count", "emf",
         [](QByteArray &b) { put32(b, emf_record(b, U_EMR_POLYGON) + 24, 0xffffffff); }, Blank},
        {"bitmap bits past the record", "emf",
         [](QByteArray &b) { put32(b, emf_record(b, U_EMR_STRETCHDIBITS) + 56, 0x7fff0000); }, Blank},
        {"text past the record", "emf",
         [](QByteArray &b) { put32(b, emf_record(b, U_EMR_EXTTEXTOUTW) + 44, 0x40000000); }, Blank},
        {"bitmap claims a huge size", "emf",
         [](QByteArray &b) {
             const qsizetype at = emf_record(b, U_EMR_STRETCHDIBITS);
             // The field at 48 gives the bitmap header's offset from the start of the record;
             // width and height follow at 4 and 8 in that header. 100000 by 100000 is 10^10
             // pixels, more than a 32-bit count can hold.
             const qsizetype bmi = at + get32(b, at + 48);
             put32(b, bmi + 4, 100000);
             put32(b, bmi + 8, 100000);
         },
         Blank},
        {"unknown record", "emf", [](QByteArray &b) { put32(b, emf_record(b, U_EMR_RECTANGLE), 0x7f); },
         DrawnWithout},
        {"unknown record", "wmf", [](QByteArray &b) { b[wmf_record(b, U_WMR_RECTANGLE) + 4] = char(0x4a); },
         DrawnWithout},
        {"huge bounds", "emf",
         [](QByteArray &b) {
             // Right and bottom edge of the frame rectangle at byte 24, from which the picture
             // gets its size. A picture this large is refused outright, not returned blank.
             put32(b, 24 + 8, 0x7fffffff);
             put32(b, 24 + 12, 0x7fffffff);
         },
         NotRead},
        {"header shorter than its fields", "emf", [](QByteArray &b) { put32(b, 4, 40); }, NotRead},
        {"record size past the file", "wmf",
         [](QByteArray &b) { put32(b, wmf_record(b, U_WMR_RECTANGLE), 0x7ffffff0); }, Blank},
        {"negative point count", "wmf",
         [](QByteArray &b) { put16(b, wmf_record(b, U_WMR_POLYGON) + 6, 0xffff); }, Blank},
        {"bitmap colours past the record", "wmf",
         [](QByteArray &b) { put32(b, wmf_record(b, U_WMR_STRETCHDIB) + 28 + 32, 200); }, Blank},
        {"text past the record", "wmf",
         [](QByteArray &b) { put16(b, wmf_record(b, U_WMR_TEXTOUT) + 6, 5000); }, Blank},
        {"huge bounds", "wmf",
         [](QByteArray &b) {
             // Right, bottom and units per inch. At one unit to the inch, a corner at 32767 puts
             // the edge tens of thousands of inches away.
             put16(b, 10, 32767);
             put16(b, 12, 32767);
             put16(b, 14, 1);
         },
         NotRead},
        {"no header", "wmf", [](QByteArray &b) { b = b.left(30); }, NotRead},
    };
    for (const Case &c : cases) {
        // The kind is part of the trace because several case names occur for both formats.
        SCOPED_TRACE(std::string(c.kind) + ": " + c.name);
        QByteArray bytes = std::string(c.kind) == "emf" ? test_support::sample_emf() : test_support::sample_wmf();
        c.damage(bytes);
        const MetafilePicture p = draw_metafile(bytes);
        switch (c.outcome) {
        case Blank:
            EXPECT_FALSE(p.drawn);
            ASSERT_EQ(p.image.size(), QSize(192, 96));
            EXPECT_TRUE(all_white(p.image));
            EXPECT_FALSE(p.error.isEmpty());
            break;
        case NotRead:
            EXPECT_FALSE(p.read());
            EXPECT_FALSE(p.drawn);
            EXPECT_FALSE(p.error.isEmpty());
            break;
        case DrawnWithout:
            EXPECT_TRUE(p.drawn);
            // In the undamaged sample this point is inside the red rectangle, so white shows that
            // the record was skipped, while the blue point shows that playing went on after it.
            EXPECT_TRUE(near(p.image.pixelColor(20, 20), Qt::white)) << "the rectangle is skipped";
            EXPECT_TRUE(near(p.image.pixelColor(70, 24), QColor(0, 0, 255))) << "the rest is drawn";
            break;
        }
    }
}

TEST(Metafile, NotAMetafileIsNotRead)
{
    // The 200 equal bytes are long enough for a header, so they are refused for their values and
    // not their length. The last array has the right first four bytes but, with its closing zero
    // counted, is 16 bytes long, short of the 22 of a placeable header.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("hello"), QByteArray(200, '\x01'),
                                    QByteArray("\xd7\xcd\xc6\x9a not really", 16)}) {
        const MetafilePicture p = draw_metafile(bytes);
        EXPECT_FALSE(p.read());
        EXPECT_FALSE(p.error.isEmpty());
    }
}

// Every prefix and every single damaged byte of both samples is either
// drawn, blank or refused, at the sample's size or none.
TEST(Metafile, TruncatedAndFlippedBytesNeverCrash)
{
    const Kind samples[] = {kinds[0], kinds[1], {"emf shapes", test_support::shapes_emf}};
    for (const Kind &kind : samples) {
        SCOPED_TRACE(kind.name);
        const QByteArray good = kind.make();
        // Damage may leave a file that still draws, so no particular result is expected, just a
        // consistent one: a readable picture has a size, and an unreadable one does not claim to
        // be drawn.
        auto check = [](const QByteArray &bytes) {
            const MetafilePicture p = draw_metafile(bytes);
            if (p.read())
                EXPECT_FALSE(p.image.size().isEmpty());
            else
                EXPECT_FALSE(p.drawn);
        };
        // Steps of three keep the run short and still cut at varying places inside the 2- and
        // 4-byte fields.
        for (qsizetype n = 0; n < good.size(); n += 3)
            check(good.left(n));
        for (qsizetype i = 0; i < good.size(); ++i) {
            // In the top byte of a signed field both values set the sign, and in an unsigned size
            // they make it huge. Each round starts from the good bytes, so damages do not add up.
            for (char v : {char(0xff), char(0x80)}) {
                QByteArray bad = good;
                bad[i] = v;
                check(bad);
            }
        }
    }
}

}  // namespace

namespace {

using utilities::meta::BadRecord;
using utilities::meta::Bytes;

// A field is inside the bytes only when it ends at or before their end,
// wherever it starts: a field that starts inside and runs past the end is
// refused like one that starts outside.
TEST(MetafileBytes, AFieldMustEndInsideTheBytes)
{
    const QByteArray data(16, '\x11');
    const Bytes b(reinterpret_cast<const uchar *>(data.constData()), data.size());
    // An empty field may sit at the very end (16, 0) but not beyond it (17, 0). The last two rows
    // need checks of their own, since their sums, 1 and 3, would look like ends inside the bytes.
    const struct Case {
        qint64 offset, length;
        bool inside;
    } cases[] = {
        {0, 16, true},  {12, 4, true},  {16, 0, true},   {13, 4, false}, {15, 2, false},
        {8, 9, false},  {16, 1, false}, {17, 0, false},  {-1, 2, false}, {4, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        EXPECT_EQ(b.fits(c.offset, c.length), c.inside);
        if (c.inside)
            EXPECT_NO_THROW(b.need(c.offset, c.length));
        else
            EXPECT_THROW(b.need(c.offset, c.length), BadRecord);
    }
    // Every reader: its last whole field reads, one byte later it is refused.
    EXPECT_EQ(b.u32(12), 0x11111111u);
    // Each of these ends past byte 16: the 32-bit read at 13, the 16-bit read at 15 and the 7
    // bytes from 10 at 17, the two elements of four bytes from 12 at 20.
    EXPECT_THROW(b.u32(13), BadRecord);
    EXPECT_THROW(b.u16(15), BadRecord);
    EXPECT_THROW(b.u8(16), BadRecord);
    EXPECT_THROW(b.need_array(12, 2, 4), BadRecord);
    EXPECT_THROW(b.sub(10, 7), BadRecord);
    // A view's end is its own, not that of the bytes it was cut from.
    const Bytes record = b.sub(4, 8);
    EXPECT_NO_THROW(record.u32(4));
    // Ends at byte 10 of a view of 8. In data that would be byte 14, still inside, so the view's
    // own length has to be the limit.
    EXPECT_THROW(record.u32(6), BadRecord);
}

// Records whose fields straddle the end of the record or of the file are
// refused; the picture stays blank at its size.
TEST(Metafile, FieldsStraddlingTheEndAreRefused)
{
    const struct Case {
        const char *name;
        const char *kind;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"polygon's last point half past its record", "emf",
         [](QByteArray &b) {
             const qsizetype at = emf_record(b, U_EMR_POLYGON);
             // Points take 8 bytes each and start at byte 28. One more than fits is claimed: a
             // 60-byte record has room for (60 - 28) / 8 = 4, so the count becomes 5.
             put32(b, at + 24, (get32(b, at + 4) - 28) / 8 + 1);
         }},
        {"text's last character past its record", "emf",
         [](QByteArray &b) {
             const qsizetype at = emf_record(b, U_EMR_EXTTEXTOUTW);
             // The text block begins at byte 36, with the character count at 4 and the string's
             // offset at 8. A character takes two bytes, so one that starts at size - 1 ends a
             // single byte past the record.
             const quint32 size = get32(b, at + 4);
             put32(b, at + 36 + 4, 1);             // one character...
             put32(b, at + 36 + 8, size - 1);      // ...starting at the record's last byte
         }},
        {"rectangle cut at the end of the file", "emf",
         [](QByteArray &b) {
             const qsizetype at = emf_record(b, U_EMR_RECTANGLE);
             // Leaves three of the rectangle's four edges. The file length in the header, at byte
             // 48, is then set to match, so the record itself is what runs past the end.
             b.truncate(at + 20);
             put32(b, 48, quint32(b.size()));
         }},
        {"polygon's points past the end of the file", "wmf",
         [](QByteArray &b) {
             const qsizetype at = wmf_record(b, U_WMR_POLYGON);
             // The count at 6 is kept, but just two bytes of the first point remain after it.
             b.truncate(at + 10);
         }},
        {"text past its record", "wmf",
         [](QByteArray &b) {
             const qsizetype at = wmf_record(b, U_WMR_TEXTOUT);
             // The length is one more than all the bytes after the record's size and function. A
             // record of 20 words gets 40 - 6 + 1 = 35 characters, which from byte 8 would end at
             // 43.
             put16(b, at + 6, quint16(2 * get32(b, at) - 6 + 1));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.name);
        QByteArray bytes = std::string(c.kind) == "emf" ? test_support::sample_emf() : test_support::sample_wmf();
        c.damage(bytes);
        const MetafilePicture p = draw_metafile(bytes);
        EXPECT_FALSE(p.drawn);
        ASSERT_EQ(p.image.size(), QSize(192, 96));
        EXPECT_TRUE(all_white(p.image));
    }
}

}  // namespace

namespace {

using utilities::DrawingStop;

// Reduced by 10, as a thumbnail of these 2000-pixel pictures is drawn.
int by_ten(const QSize &) { return 10; }

// Drawings that ask for more work than any picture is given stop inside
// their budget: within one record, or after as many as it pays for.
TEST(Metafile, HostileDrawingsStopWithinTheirBudget)
{
    // The first two cases must stop inside a single record. In the last two, each record is far
    // below a million points, so work has to be summed over records: 200 polygons of 32 000 points
    // make 6.4 million.
    const struct Case {
        const char *name;
        std::function<QByteArray()> make;
        qint64 most_records;  // records played at most (header and pen included)
    } cases[] = {
        {"one polygon of a million points", [] { return test_support::polygon_emf(2000, 1'000'000); }, 4},
        {"one polygon past the points of a shape", [] { return test_support::polygon_emf(2000, 1'000'001); }, 4},
        {"100 000 rectangles over the picture", [] { return test_support::rectangles_emf(2000, 100'000); },
         50'000},
        {"200 polygons of 32 000 points", [] { return test_support::polygons_emf(2000, 200, 32'000); }, 100},
        {"a path of 2000 polylines of 1000 points", [] { return test_support::path_emf(2000, 2000, 1000); },
         1500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MetafilePicture p = draw_metafile(c.make(), by_ten);
        // Running out of budget is not an error: the picture keeps what was drawn and still counts
        // as drawn, and stopped tells why it ended.
        EXPECT_TRUE(p.drawn) << p.error.toStdString();
        // A loaded machine may reach the time budget before the work one.
        EXPECT_TRUE(p.stopped == DrawingStop::Work || p.stopped == DrawingStop::Time) << int(p.stopped);
        EXPECT_LE(p.work, utilities::meta::max_drawing_work);
        EXPECT_LE(p.records, c.most_records);
        EXPECT_EQ(p.image.size(), QSize(200, 200));
    }
}

TEST(Metafile, ADrawingStopsWhenNoLongerWanted)
{
    // Set before the call, so the flag must be looked at before the first record is played. The
    // result is a blank picture that still counts as drawn.
    const std::atomic<bool> cancel{true};
    const MetafilePicture p = draw_metafile(test_support::rectangles_emf(2000, 1000), by_ten, &cancel);
    EXPECT_TRUE(p.drawn);
    EXPECT_EQ(p.stopped, DrawingStop::Cancelled);
    EXPECT_EQ(p.records, 0);
    EXPECT_TRUE(all_white(p.image));
}

// A picture is drawn at its own size divided by the factor asked for, never
// at the size it declares: the same drawing, smaller.
TEST(Metafile, DrawnReducedByTheFactorAskedFor)
{
    QSize asked_for;
    // The callback is given the full size and returns the divisor. At 10, the image needs a
    // million pixels in place of a hundred million, while size goes on reporting 10000 by 10000.
    const MetafilePicture huge = draw_metafile(test_support::declared_wmf(10000, 117 * 1024), [&](const QSize &own) {
        asked_for = own;
        return 10;
    });
    EXPECT_EQ(asked_for, QSize(10000, 10000));
    EXPECT_EQ(huge.size, QSize(10000, 10000));
    EXPECT_EQ(huge.reduced_by, 10);
    EXPECT_EQ(huge.image.size(), QSize(1000, 1000));
    EXPECT_TRUE(huge.drawn);
    EXPECT_EQ(huge.stopped, DrawingStop::None);

    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const MetafilePicture p = draw_metafile(kind.make(), [](const QSize &) { return 2; });
        ASSERT_TRUE(p.drawn) << p.error.toStdString();
        EXPECT_EQ(p.stopped, DrawingStop::None);
        EXPECT_EQ(p.size, QSize(192, 96));
        ASSERT_EQ(p.image.size(), QSize(96, 48));
        for (const test_support::ExpectedPixel &e : test_support::sample_pixels()) {
            // Dividing a QPoint rounds to the nearest pixel, so the sampled points have to lie
            // clear of the edges of their shapes.
            const QColor got = p.image.pixelColor(e.at / 2);
            EXPECT_TRUE(near(got, e.color)) << e.what << ": got " << got.name().toStdString();
        }
    }
}

}  // namespace
