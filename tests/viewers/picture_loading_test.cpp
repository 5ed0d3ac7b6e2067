// The JPEG codec, the loaders of every picture kind and the thumbnail maker
// on pictures made here.

#include "picture_fixtures.h"

#include "platform/prompter.h"
#include "platform/status_text.h"
#include "support/hostile_pictures.h"
#include "support/metafile_fixtures.h"
#include "support/test_dirs.h"
#include "viewers/jpeg_codec.h"
#include "viewers/picture_decoder.h"
#include "viewers/picture_file.h"
#include "viewers/thumbnail_maker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace picture_fixtures;
using viewers::PictureKind;

namespace {

// True when two colours differ by at most tolerance in every channel.
bool near(QRgb a, QRgb b, int tolerance)
{
    // Alpha is left out of the comparison. With a tolerance of 12 a red of 243 still passes for
    // 255, which leaves room for the loss of JPEG coding.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

TEST(JpegCodec, DecodesAtEachScaleWithItsSize)
{
    // Both sides are odd, so each reduction leaves a remainder and a decoder that rounded down
    // would show up in the size check.
    const QByteArray jpeg = qt_jpeg(gradient(203, 101));
    struct Case {
        int scale;
        QSize size;
    };
    for (const Case &c : {Case{1, {203, 101}}, Case{2, {102, 51}}, Case{4, {51, 26}}, Case{8, {26, 13}}}) {
        const platform::Result<QImage> decoded = viewers::decode_jpeg(jpeg, c.scale);
        const QImage &img = decoded.value;
        // This has to stop the test, since the pixel reads below need a real image.
        ASSERT_FALSE(img.isNull()) << c.scale << " " << decoded.status.error();
        EXPECT_EQ(img.size(), c.size) << c.scale;
        // The far corner keeps its colour at every scale.
        EXPECT_TRUE(near(img.pixel(img.width() - 1, img.height() - 1), qRgb(255, 255, 80), 24)) << c.scale;
    }
}

// The codec's output is read by Qt's decoder rather than by decode_jpeg, so an error made alike in
// encoding and decoding could not cancel itself out.
TEST(JpegCodec, EncodedPictureReadsBackInAnotherDecoder)
{
    const QImage source = gradient(64, 48);
    const QByteArray low = viewers::encode_jpeg(source, 20).value;
    const QByteArray high = viewers::encode_jpeg(source, 95).value;
    ASSERT_FALSE(low.isEmpty());
    ASSERT_FALSE(high.isEmpty());
    // The same picture at a lower quality must give fewer bytes, which shows that the quality
    // argument reaches the encoder.
    EXPECT_LT(low.size(), high.size());
    const QImage back = QImage::fromData(high, "JPG");
    ASSERT_EQ(back.size(), source.size());
    // The source pixel at (10, 40) has red 10 * 255 / 63 = 40, green 40 * 255 / 47 = 217 and blue
    // 80. The three values lie far apart, so swapped channels would exceed the tolerance of 8.
    EXPECT_TRUE(near(back.pixel(10, 40), source.pixel(10, 40), 8));
    // A null image is an expected failure: the caller gets empty bytes and a status with a text,
    // not an empty JPEG reported as a success.
    const platform::Result<QByteArray> nothing = viewers::encode_jpeg(QImage(), 80);
    EXPECT_TRUE(nothing.value.isEmpty());
    EXPECT_FALSE(nothing.ok());
    EXPECT_FALSE(nothing.status.error().empty());
}

// A codec that ended the process on bad input would take the whole test program with it, so
// reaching the checks is part of what is tested.
TEST(JpegCodec, DamagedDataFailsWithoutEndingTheProcess)
{
    const QByteArray jpeg = qt_jpeg(gradient(300, 200));
    struct Case {
        const char *name;
        QByteArray data;
    };
    const Case cases[] = {
        {"truncated", jpeg.left(jpeg.size() / 2)},
        {"header only", jpeg.left(200)},
        {"not a jpeg", QByteArray("this is plainly not a picture")},
        {"empty", QByteArray()},
    };
    // Each case needs all three signs of failure. A half-decoded image with a good status, or a
    // failure without a text, would not pass.
    for (const Case &c : cases) {
        const platform::Result<QImage> decoded = viewers::decode_jpeg(c.data, 1);
        EXPECT_TRUE(decoded.value.isNull()) << c.name;
        EXPECT_FALSE(decoded.ok()) << c.name;
        EXPECT_FALSE(decoded.status.error().empty()) << c.name;
    }
}

// The size has to be judged from the header alone. At 60000 x 60000 there are 3,600,000,000
// pixels, more than a signed 32-bit count can hold.
TEST(JpegCodec, HugeDeclaredSizeIsRefusedBeforeDecoding)
{
    // The pixel data still belongs to a 16 x 16 picture; just the two 16-bit size fields change.
    // 60000 fits in them, as their largest value is 65535.
    const QByteArray huge = with_declared_size(qt_jpeg(gradient(16, 16)), 60000, 60000);
    const platform::Result<viewers::JpegHeader> header = viewers::read_jpeg_header(huge);
    // Reading the header must succeed even for this size, so that the refusal below comes from the
    // size rule and not from a header that could not be read.
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header.value.width, 60000);
    const platform::Result<QImage> decoded = viewers::decode_jpeg(huge, 1);
    EXPECT_TRUE(decoded.value.isNull());
    EXPECT_TRUE(platform::reason(decoded).contains(QLatin1String("too large"))) << decoded.status.error();
    EXPECT_FALSE(viewers::picture_size_allowed(60000, 60000));
    // These two lines and the one above fix points of the rule: 100,000,000 pixels are accepted,
    // 3,600,000,000 are not, and a side of 0 is refused too.
    EXPECT_TRUE(viewers::picture_size_allowed(10000, 10000));
    EXPECT_FALSE(viewers::picture_size_allowed(0, 10));
}

// The extension is passed with its dot, and .JPEG shows that its case does not matter. An
// extension outside the table, or an empty one, gives Unknown rather than a guess.
TEST(PictureDecoder, KindsByExtension)
{
    struct Case {
        const char *ext;
        PictureKind kind;
    };
    for (const Case &c : {Case{".jpg", PictureKind::Jpeg}, Case{".JPEG", PictureKind::Jpeg},
                          Case{".jpe", PictureKind::Jpeg}, Case{".gif", PictureKind::Gif},
                          Case{".bmp", PictureKind::Bitmap}, Case{".ico", PictureKind::Icon},
                          Case{".cur", PictureKind::Cursor}, Case{".ani", PictureKind::AnimatedCursor},
                          Case{".wmf", PictureKind::Metafile}, Case{".emf", PictureKind::Metafile},
                          Case{".png", PictureKind::Unknown}, Case{"", PictureKind::Unknown}})
        EXPECT_EQ(viewers::picture_kind(QString::fromLatin1(c.ext)), c.kind) << c.ext;
}

TEST(PictureDecoder, EveryKindDecodesItsFixture)
{
    using cursor_files::solid;
    // The frames are stored red then blue but played in the order 1, 0. A loader that took the
    // first stored frame instead of the first step would return red and fail the case.
    cursor_files::Ani ani;
    ani.frames = {cursor_files::cur(Qt::red, 0, 0), cursor_files::cur(Qt::blue, 0, 0)};
    ani.steps = 2;
    ani.seq = std::vector<quint32>{1, 0};  // the first step shows the blue frame

    struct Case {
        const char *name;
        QByteArray bytes;
        PictureKind kind;
        QSize size;
        QPoint probe;
        QRgb colour;
    };
    // The probes are placed to catch mix-ups. The GIF's first row has indices 0, 1, 0, 1, so (1,
    // 0) is blue. The BMP's bottom left pixel has green 4 * 255 / 4 = 255, and would have 0 if the
    // rows were read upside down. The icon file holds a green 16 and a yellow 32, so yellow proves
    // which one was taken.
    const Case cases[] = {
        {"jpeg", qt_jpeg(gradient(40, 30)), PictureKind::Jpeg, {40, 30}, {39, 0}, qRgb(255, 0, 80)},
        {"gif first frame", gif(4, 2, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, {0, 1, 0, 1, 1, 1, 0, 0}),
         PictureKind::Gif, {4, 2}, {1, 0}, qRgb(0, 0, 255)},
        {"bmp 2000x5", encoded(gradient(2000, 5), "bmp"), PictureKind::Bitmap, {2000, 5}, {0, 4}, qRgb(0, 255, 80)},
        {"ico nearest 32", cursor_files::icon_file({{solid(16, 16, Qt::green)}, {solid(32, 32, Qt::yellow)}}, 1),
         PictureKind::Icon, {32, 32}, {5, 5}, qRgb(255, 255, 0)},
        {"cur drawn at 32", cursor_files::cur(Qt::magenta, 3, 3, 16), PictureKind::Cursor, {32, 32}, {20, 20},
         qRgb(255, 0, 255)},
        {"ani first step", ani.build(), PictureKind::AnimatedCursor, {32, 32}, {1, 1}, qRgb(0, 0, 255)},
    };
    for (const Case &c : cases) {
        const viewers::DecodedPicture d = viewers::decode_picture(c.bytes, c.kind);
        ASSERT_TRUE(d.ok()) << c.name << ": " << d.error.toStdString();
        EXPECT_EQ(d.image.size(), c.size) << c.name;
        // One tolerance serves all kinds; it is there for the JPEG case, whose colours come back
        // slightly changed.
        EXPECT_TRUE(near(d.image.pixel(c.probe), c.colour, 12)) << c.name;
    }
}

TEST(PictureDecoder, FailuresSayWhy)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        PictureKind kind;
        // A part of the expected error text. An empty string is contained in every text, so those
        // cases ask just for some error and leave its wording open.
        const char *says;
    };
    // Data with zero bytes is given an explicit length, because QByteArray would otherwise end at
    // the first zero: the damaged ANI would shrink from 12 bytes to 5. The huge BMP declares
    // 256,000,000 pixels and carries none, so it must be refused by its header.
    const Case cases[] = {
        {"truncated jpeg", qt_jpeg(gradient(200, 100)).left(400), PictureKind::Jpeg, ""},
        {"huge jpeg", with_declared_size(qt_jpeg(gradient(8, 8)), 65000, 65000), PictureKind::Jpeg, "too large"},
        {"huge bmp", bmp_declaring(16000, 16000), PictureKind::Bitmap, "too large"},
        {"metafile", QByteArray("\xd7\xcd\xc6\x9a not really", 16), PictureKind::Metafile, "cannot be drawn"},
        {"empty", QByteArray(), PictureKind::Gif, "empty"},
        {"damaged gif", QByteArray("GIF89a\x01"), PictureKind::Gif, ""},
        {"damaged ani", QByteArray("RIFF\x04\0\0\0ACON", 12), PictureKind::AnimatedCursor, ""},
        {"unknown", QByteArray("x"), PictureKind::Unknown, "handler"},
    };
    for (const Case &c : cases) {
        const viewers::DecodedPicture d = viewers::decode_picture(c.bytes, c.kind);
        EXPECT_FALSE(d.ok()) << c.name;
        EXPECT_FALSE(d.error.isEmpty()) << c.name;
        EXPECT_TRUE(d.error.contains(QLatin1String(c.says))) << c.name << ": " << d.error.toStdString();
    }
}

// The file holds plain text under a .bmp name and is still read in full, so reading does not judge
// the content; that is left to decoding.
TEST(PictureFile, ReadsWholeAndRefusesWhatIsMissing)
{
    test_support::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("a.bmp"), "12345");
    const platform::Result<QByteArray> read = viewers::read_picture_file(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value, QByteArray("12345"));
    // This name is made but nothing is written to it, so the read has to fail and return no bytes.
    const platform::Result<QByteArray> missing = viewers::read_picture_file(dir.file(QStringLiteral("none.bmp")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.value.isEmpty());
}

// ---- The thumbnail maker --------------------------------------------------

TEST(ThumbnailRules, ShrinkFactor)
{
    struct Case {
        int w, h, box_w, box_h, factor;
    };
    // The values follow the larger of w / box_w and h / box_h, cut to a whole number and held
    // between 1 and 10. For 219 x 180 the height gives 180 / 90 = 2, while 219 x 179 gives 1 on
    // both sides and stays unreduced, larger than the box. 5000 / 110 = 45 is capped to 10, and an
    // empty box gives 10 as well.
    const Case cases[] = {
        {100, 80, 110, 90, 1},    {1000, 50, 110, 90, 9},  {5000, 5000, 110, 90, 10},
        {219, 180, 110, 90, 2},   {219, 179, 110, 90, 1},  {110, 90, 110, 90, 1},
        {3000, 2000, 110, 90, 10}, {2000, 5, 110, 90, 10}, {10, 10, 0, 0, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(viewers::shrink_factor(c.w, c.h, c.box_w, c.box_h), c.factor) << c.w << "x" << c.h;
}

TEST(ThumbnailRules, ShrunkSizeAndDecodeScale)
{
    EXPECT_EQ(viewers::shrunk_size({5000, 5000}, 10), QSize(500, 500));
    // Both sides are divided and cut to whole numbers: 1000 / 9 = 111 and 50 / 9 = 5.
    EXPECT_EQ(viewers::shrunk_size({1000, 50}, 9), QSize(111, 5));
    EXPECT_EQ(viewers::shrunk_size({2000, 5}, 10), QSize(200, 1));  // never a side of 0
    EXPECT_EQ(viewers::shrunk_size({7, 3}, 10), QSize(1, 1));
    // Indexed by factor, so entry 0 is a filler the loop skips. The scale is the largest of 1, 2,
    // 4 and 8 that does not exceed the factor: factor 7 decodes at 1/4. A larger scale would throw
    // away pixels the thumbnail still needs.
    const int scales[11] = {1, 1, 2, 2, 4, 4, 4, 4, 8, 8, 8};
    for (int f = 1; f <= 10; ++f)
        EXPECT_EQ(viewers::jpeg_scale_for(f), scales[f]) << f;
}

TEST(ThumbnailRules, DecimateKeepsEveryFactorthPixel)
{
    // At scale 1 the result is exactly the factor-th pixels.
    const QImage src = gradient(50, 30);
    // The arguments are the decoded image, the picture's full size, the factor and the scale it
    // was decoded at. With 50 x 30 and factor 5 the result is 10 x 6.
    const QImage out = viewers::decimate(src, src.size(), 5, 1);
    ASSERT_EQ(out.size(), QSize(10, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(out.pixel(x, y), src.pixel(x * 5, y * 5)) << x << "," << y;
    // A picture decoded at 1/4 maps back to the same places.
    const QImage quarter = src.scaled(13, 8);
    // The 13 x 8 image is 50 x 30 at a quarter, rounded up as the JPEG decoder does. The full size
    // is passed separately because 13 * 4 = 52 no longer tells that the picture was 50 wide.
    const QImage from_quarter = viewers::decimate(quarter, src.size(), 5, 4);
    EXPECT_EQ(from_quarter.size(), QSize(10, 6));
}

TEST(ThumbnailMaker, MakesReducedJpegs)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *ext;
        int factor;
        QSize size;
    };
    // The box does not bound the result: 3000 x 2000 would need more than the largest factor of 10
    // and comes out at 300 x 200. The .jpe case takes factor 9, which combines a decode at 1/8
    // with picking pixels.
    const Case cases[] = {
        {"large jpeg", qt_jpeg(gradient(3000, 2000), 80), ".jpg", 10, {300, 200}},
        {"jpeg in the box", qt_jpeg(gradient(100, 80)), ".jpeg", 1, {100, 80}},
        {"jpeg factor 9", qt_jpeg(gradient(1000, 50)), ".jpe", 9, {111, 5}},
        {"bmp 2000x5", encoded(gradient(2000, 5), "bmp"), ".bmp", 10, {200, 1}},
        {"gif", gif(4, 2, {qRgb(0, 255, 0)}, {0, 0, 0, 0, 0, 0, 0, 0}), ".gif", 1, {4, 2}},
    };
    for (const Case &c : cases) {
        const viewers::ThumbOutcome t = viewers::make_thumbnail(c.bytes, QString::fromLatin1(c.ext), {110, 90}, 65);
        // The extension chooses the decoder. In the message, value(0) is used because a success
        // has no box and indexing an empty list would be an error.
        ASSERT_EQ(t.factor, c.factor) << c.name << ": " << t.outcome.boxes.value(0).text.toStdString();
        const QImage thumb = QImage::fromData(t.jpeg, "JPG");
        EXPECT_EQ(thumb.size(), c.size) << c.name;
    }
    // The reduced photo keeps its corners' colours.
    const QImage thumb = QImage::fromData(
        viewers::make_thumbnail(qt_jpeg(gradient(3000, 2000), 80), ".jpg", {110, 90}, 90).jpeg, "JPG");
    // The last thumbnail pixel comes from source pixel (2990, 1990), with red 254 and green 253.
    // The tolerance of 16 covers that small gap and the loss of two JPEG encodings.
    EXPECT_TRUE(near(thumb.pixel(0, 0), qRgb(0, 0, 80), 16));
    EXPECT_TRUE(near(thumb.pixel(299, 199), qRgb(255, 255, 80), 16));
}

TEST(ThumbnailMaker, FailuresGiveNoThumbnail)
{
    // A cut file, an oversized one and an empty one must look alike to the caller: factor -1, no
    // bytes, a Failed outcome and exactly one box with the reason.
    for (const QByteArray &bad : {qt_jpeg(gradient(300, 200)).left(300),
                                  with_declared_size(qt_jpeg(gradient(8, 8)), 60000, 60000), QByteArray()}) {
        const viewers::ThumbOutcome t = viewers::make_thumbnail(bad, ".jpg", {110, 90}, 65);
        EXPECT_EQ(t.factor, -1);
        EXPECT_TRUE(t.jpeg.isEmpty());
        EXPECT_EQ(t.outcome.code, engine::Outcome::Code::Failed);
        ASSERT_EQ(t.outcome.boxes.size(), 1);
        EXPECT_FALSE(t.outcome.boxes[0].text.isEmpty()) << "the failure says why";
    }
    // These bytes are no metafile at all, so there is no size to make a blank thumbnail from. The
    // extra flag lets a caller tell this failure from that of other kinds.
    const viewers::ThumbOutcome meta = viewers::make_thumbnail("data", ".wmf", {110, 90}, 65);
    EXPECT_EQ(meta.factor, -1);
    EXPECT_EQ(meta.outcome.code, engine::Outcome::Code::Failed);
    EXPECT_TRUE(meta.metafile_not_drawn);
}

namespace {

// The sample WMF with its end record replaced by one longer than the file:
// read, but its records cannot be drawn.
QByteArray undrawable_wmf()
{
    // The WMF end record takes 6 bytes and 6 bytes replace it, so the file keeps its length and
    // the records before it stay as they were. The length is spelled out since the new bytes
    // contain zeros.
    QByteArray bytes = test_support::sample_wmf();
    bytes.chop(6);
    bytes.append(QByteArray("\xff\xff\x00\x00\x1b\x04", 6));
    return bytes;
}

}  // namespace

TEST(ThumbnailMaker, MetafilesAreDrawnOrGoOnBlank)
{
    for (const auto &[ext, bytes] : {std::pair{".emf", test_support::sample_emf()},
                                     std::pair{".wmf", test_support::sample_wmf()}}) {
        const viewers::ThumbOutcome t = viewers::make_thumbnail(bytes, QString::fromLatin1(ext), {60, 60}, 90);
        // A 64 x 32 result at factor 3 means a drawing of at least 192 x 96, and 192 / 60 cut to a
        // whole number is 3.
        ASSERT_EQ(t.factor, 3) << ext;
        EXPECT_FALSE(t.metafile_not_drawn);
        const QImage thumb = QImage::fromData(t.jpeg, "JPG");
        ASSERT_EQ(thumb.size(), QSize(64, 32)) << ext;
        // Thumbnail pixel (7, 7) stands for about (21, 21) in the drawing, and (23, 8) below for
        // about (69, 24). The loose limits allow for JPEG loss near the edges of shapes.
        const QColor red = thumb.pixelColor(7, 7);  // the red rectangle, every third pixel kept
        EXPECT_GT(red.red(), 200) << ext;
        EXPECT_LT(red.green(), 60) << ext;
        const QColor blue = thumb.pixelColor(23, 8);
        EXPECT_GT(blue.blue(), 200) << ext;
        EXPECT_LT(blue.red(), 60) << ext;
    }
    // A metafile that can be read but not drawn still counts as made: it has a factor and a JPEG
    // of the usual size, and the flag alone reports the trouble.
    const viewers::ThumbOutcome blank = viewers::make_thumbnail(undrawable_wmf(), ".wmf", {60, 60}, 90);
    EXPECT_TRUE(blank.metafile_not_drawn);
    ASSERT_EQ(blank.factor, 3);
    const QImage thumb = QImage::fromData(blank.jpeg, "JPG");
    ASSERT_EQ(thumb.size(), QSize(64, 32));
    // The first two points are where the drawn sample is red and blue. Those records are still in
    // the file, so near-white here shows that no partly finished drawing is kept.
    for (const QPoint p : {QPoint(7, 7), QPoint(23, 8), QPoint(40, 20)})
        EXPECT_GT(qGray(thumb.pixel(p)), 240);
}

TEST(ThumbnailMaker, FilesOnSeveralThreadsKeepTheirOrder)
{
    test_support::ScratchDir dir;
    QStringList paths;
    for (int i = 0; i < 9; ++i)
        paths << dir.write(QStringLiteral("p%1.jpg").arg(i), qt_jpeg(gradient(200 + 100 * i, 150)));
    paths << dir.file(QStringLiteral("missing.jpg"));
    // Four threads share ten files, so they may finish in any order; result i must still belong to
    // path i.
    const auto results = viewers::make_thumbnails_of_files(paths, {110, 90}, 65, 4);
    // The missing file keeps its place in the results with factor -1. Dropping it would shift the
    // match between paths and results.
    ASSERT_EQ(results.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        ASSERT_GE(results[std::size_t(i)].factor, 1) << i;
        // The widths run from 200 to 1000, so a swap is noticed: were result 0 that of the 300
        // wide picture, its factor 2 would predict 200 / 2 = 100, but the thumbnail would be 150
        // wide.
        EXPECT_EQ(QImage::fromData(results[std::size_t(i)].jpeg, "JPG").width(),
                  viewers::shrunk_size({200 + 100 * i, 150}, results[std::size_t(i)].factor).width());
    }
    EXPECT_EQ(results[9].factor, -1);
}

namespace {

// Records what the maker says of its work: busy (true), then done (false).
struct PauseRecorder {
    std::vector<bool> calls;
    // The lambda holds a pointer to this recorder. Passing busy on is fine while the recorder
    // lives, but a copy of the whole struct would go on writing to the calls of the first one.
    std::function<void(bool)> busy = [this](bool on) { calls.push_back(on); };
};

}  // namespace

// Whatever the result, the maker must report the end of its work once it has reported the start. A
// caller that pauses something on true would otherwise stay paused after a failure.
TEST(ThumbnailMaker, PausesBeforeAndResumesOnEveryWayOut)
{
    test_support::ScratchDir dir;
    const QString cursor = dir.write(QStringLiteral("c.cur"), cursor_files::cur(Qt::red, 0, 0));
    struct Case {
        const char *name;
        QByteArray bytes;
        QString file;
        const char *ext;
        // made asks for both a factor of at least 1 and a filled thumb; boxes is the number of
        // messages shown. They are independent: an undrawable metafile has a thumbnail and a box,
        // a damaged JPEG has neither.
        bool made;
        int boxes;
    };
    // Cursors are given by path with empty bytes. Even the one whose file is gone yields a
    // thumbnail without a box, unlike an empty .bmp source, which yields none.
    const Case cases[] = {
        {"success", qt_jpeg(gradient(400, 300)), QString(), ".jpg", true, 0},
        {"decode failure", QByteArray("no"), QString(), ".jpg", false, 0},
        {"empty source", QByteArray(), QString(), ".bmp", false, 0},
        {"metafile", QByteArray("meta"), QStringLiteral("/x/a.wmf"), ".wmf", false, 1},
        {"metafile drawn", test_support::sample_emf(), QStringLiteral("/x/a.emf"), ".emf", true, 0},
        {"metafile read but not drawn", undrawable_wmf(), QStringLiteral("/x/a.wmf"), ".wmf", true, 1},
        {"cursor from its file", QByteArray(), cursor, ".cur", true, 0},
        {"cursor that cannot be read", QByteArray(), dir.file(QStringLiteral("gone.cur")), ".cur", true, 0},
    };
    for (const Case &c : cases) {
        PauseRecorder recorder;
        // The prompter is not passed to the maker but is expected to receive its boxes, so it must
        // exist before the call. A new one for each case starts the count at zero.
        platform::ScriptedPrompter prompter;
        QByteArray thumb;
        // Starts at a value other than the 70 passed in, so the later check proves that the maker
        // sets it, on failures too.
        int quality = 0;
        const int factor = viewers::make_thumb_for_panels(c.bytes, c.file, QString::fromLatin1(c.ext), thumb,
                                                          quality, {110, 90}, 70, recorder.busy);
        EXPECT_EQ(factor >= 1, c.made) << c.name;
        EXPECT_EQ(thumb.isEmpty(), !c.made) << c.name;
        EXPECT_EQ(quality, 70) << c.name;
        // Comparing the whole list checks order and number at once: a second true, a missing false
        // or a reversed pair all fail.
        EXPECT_EQ(recorder.calls, (std::vector<bool>{true, false})) << c.name;
        // Must stop the test on a wrong count, as the next check reads the first box.
        ASSERT_EQ(int(prompter.asked().size()), c.boxes) << c.name;
        if (c.boxes) {
            EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("Not able to draw metafile:/x/a.wmf"));
        }
    }
    // A cursor is drawn at 32 x 32.
    QByteArray thumb;
    int quality = 0;
    // The callback is left empty, so the maker has to work for callers that want no notice. The
    // bytes are empty too, and the cursor comes from its path.
    viewers::make_thumb_for_panels({}, cursor, ".cur", thumb, quality, {110, 90}, 70, {});
    EXPECT_EQ(QImage::fromData(thumb, "JPG").size(), QSize(32, 32));
}

// Only the frame shown is decoded: damage in another frame does not matter,
// damage in the shown one fails the picture.
TEST(PictureDecoder, AnimatedCursorDecodesOnlyTheFrameItShows)
{
    // A cursor file begins with a 6-byte header and 16 bytes for each directory entry, so 30 bytes
    // leave at most 8 bytes of picture data.
    const QByteArray damaged = cursor_files::cur(Qt::blue, 0, 0).left(30);
    const struct Case {
        const char *name;
        // Indices into the frames, in playing order. The damaged frame is number 1, so {0, 1}
        // opens with the good red frame and {1, 0} with the damaged one.
        std::vector<quint32> sequence;
        bool shown;
    } cases[] = {
        {"damaged frame never shown first", {0, 1}, true},
        {"damaged frame shown first", {1, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cursor_files::Ani ani;
        ani.frames = {cursor_files::cur(Qt::red, 0, 0), damaged};
        ani.steps = 2;
        ani.seq = c.sequence;
        const viewers::DecodedPicture d = viewers::decode_picture(ani.build(), PictureKind::AnimatedCursor);
        EXPECT_EQ(d.ok(), c.shown) << d.error.toStdString();
        // The pixel is read just for the case that should decode; a failed picture has no image to
        // probe.
        if (c.shown) {
            EXPECT_TRUE(near(d.image.pixel(1, 1), qRgb(255, 0, 0), 12));
        }
    }
    // 48 frames of 1024 x 1024 after the first one, all cut short.
    const viewers::ThumbOutcome t =
        viewers::make_thumbnail(test_support::animated_cursor(48, 1024, true), ".ani", {110, 90}, 75);
    // Factor 1 comes from the 32 x 32 drawing, which fits the box. The frames' own 1024 x 1024
    // would have given 1024 / 90 = 11, capped to 10.
    EXPECT_EQ(t.factor, 1) << t.outcome.boxes.value(0).text.toStdString();
    EXPECT_EQ(QImage::fromData(t.jpeg, "JPG").size(), QSize(32, 32));
}

// Hostile metafiles through the thumbnail: drawn at the thumbnail's size,
// given up within their budget, and still a thumbnail.
TEST(ThumbnailMaker, HostileMetafilesStopWithinTheirBudget)
{
    const struct Case {
        const char *name;
        QByteArray bytes;
        const char *ext;
        QSize thumbnail;
        utilities::DrawingStop stop;
    } cases[] = {
        {"a polygon of a million points", test_support::polygon_emf(2000, 1'000'000), ".emf", {200, 200},
         utilities::DrawingStop::Work},
        {"100 000 rectangles", test_support::rectangles_emf(2000, 100'000), ".emf", {200, 200},
         utilities::DrawingStop::Work},
        {"a path of 2000 polylines", test_support::path_emf(2000, 2000, 1000), ".emf", {200, 200},
         utilities::DrawingStop::Work},
        {"10000 x 10000 declared", test_support::declared_wmf(10000, 117 * 1024), ".wmf", {1000, 1000},
         utilities::DrawingStop::None},
    };
    // All four drawings are far larger than this box and reach the cap of 10, so 2000 becomes 200
    // and 10000 becomes 1000.
    const QSize box(110, 90);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const viewers::ThumbOutcome t = viewers::make_thumbnail(c.bytes, QString::fromLatin1(c.ext), box, 75);
        ASSERT_EQ(t.factor, 10) << t.outcome.boxes.value(0).text.toStdString();
        // Running out of budget is not the same as being undrawable: what was drawn up to then is
        // kept as the thumbnail and the flag stays false.
        EXPECT_FALSE(t.metafile_not_drawn);
        EXPECT_EQ(QImage::fromData(t.jpeg, "JPG").size(), c.thumbnail);
        // The same drawing as the thumbnail asks for it.
        const viewers::DecodedPicture d =
            viewers::decode_picture(c.bytes, PictureKind::Metafile, 1, false, [&box](const QSize &own) {
                // The decoder calls this with the metafile's own size and draws at the reduced
                // size it leads to. For 10000 x 10000 that is 1,000,000 pixels instead of
                // 100,000,000.
                return viewers::shrink_factor(own.width(), own.height(), box.width(), box.height());
            });
        // The image is already small, so reduced_by must carry the factor; a caller that missed it
        // would shrink the picture a second time.
        EXPECT_EQ(d.reduced_by, 10);
        EXPECT_EQ(d.image.size(), c.thumbnail);
        // A loaded machine may reach the time budget before the work one.
        if (c.stop == utilities::DrawingStop::Work)
            EXPECT_TRUE(d.drawing_stopped == c.stop || d.drawing_stopped == utilities::DrawingStop::Time)
                << int(d.drawing_stopped);
        else
            EXPECT_EQ(d.drawing_stopped, c.stop);
    }
}
