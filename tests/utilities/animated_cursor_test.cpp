/*
 * Checks the reading of cursor files and the playing of animated ones, mostly on small files put
 * together by the helpers in cursor_files. The tests go from a single image (decode_cursor_image)
 * through the animated container (parse_animated_cursor) to AnimatedCursor, which shows the
 * current frame on the widgets attached to it. Frames are solid colours, so one pixel tells which
 * frame is shown. Damaged input must raise utilities::SystemError. The widget tests step with
 * advance() and do not wait for the timer.
 */
#include "utilities/animated_cursor.h"
#include "utilities/some_utility_functions.h"

#include "cursor_files.h"
#include "support/test_dirs.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace cursor_files;

const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);

// A valid file that the tests below use as it is or spoil in one place. It has more steps than
// frames, and an order unlike the stored one, so a reader that confused steps with frames would be
// noticed. The hot spots differ too, so each frame can be told by either mark.
Ani three_frames()
{
    Ani a;
    a.frames = {cur(red, 1, 2), cur(green, 3, 4), cur(blue, 5, 6)};
    a.steps = 4;
    a.seq = std::vector<quint32>{0, 2, 1, 2};
    a.rate = std::vector<quint32>{1, 2, 3, 60};
    return a;
}

QRgb centre_of(const QImage &img)
{
    return img.pixel(img.width() / 2, img.height() / 2);
}

TEST(CursorImage, DecodesPixelsAndHotSpot)
{
    const utilities::CursorFrame f = utilities::decode_cursor_image(cur(green, 7, 9));
    EXPECT_EQ(f.image.size(), QSize(32, 32));
    EXPECT_EQ(centre_of(f.image), QColor(green).rgba());
    EXPECT_EQ(f.hotspot, QPoint(7, 9));
}

// The wanted image is neither the first, the last nor the largest, so a simple choice by place or
// by size would fail. The hot spot must come from the same directory entry as the pixels.
TEST(CursorImage, PicksTheImageNearestTheCursorSize)
{
    const QByteArray file =
        icon_file({{solid(16, 16, red), 1, 1}, {solid(32, 32, green), 2, 2}, {solid(48, 48, blue), 3, 3}});
    const utilities::CursorFrame f = utilities::decode_cursor_image(file);
    EXPECT_EQ(f.image.size(), QSize(32, 32));
    EXPECT_EQ(centre_of(f.image), QColor(green).rgba());
    EXPECT_EQ(f.hotspot, QPoint(2, 2));
}

TEST(CursorImage, IconsTakeTheirCentreAsHotSpot)
{
    // The 1 makes this an icon file, which has no hot spot of its own. The middle of 32 x 32 is
    // (16, 16), not the 0, 0 passed here.
    const utilities::CursorFrame f =
        utilities::decode_cursor_image(icon_file({{solid(32, 32, red), 0, 0}}, 1));
    EXPECT_EQ(f.hotspot, QPoint(16, 16));
}

TEST(CursorImage, TransparentPixelsStayTransparent)
{
    QImage img = solid(32, 32, red);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const utilities::CursorFrame f = utilities::decode_cursor_image(icon_file({{img, 0, 0}}));
    EXPECT_EQ(qAlpha(f.image.pixel(0, 0)), 0);
    EXPECT_EQ(f.image.pixel(1, 0), QColor(red).rgba());
}

TEST(CursorImage, TwoColourCursorsWithTheirMask)
{
    // The first function gives the colour bit, the second the mask bit. With the mask clear (y
    // below 24), colour 0 is black and 1 is white. With it set, both colours must come out
    // transparent, including colour 1, which in such cursors stands for inverting the screen.
    const QByteArray file = mono_cur(
        32, [](int x, int) { return x >= 16; }, [](int, int y) { return y >= 24; }, 0, 0);
    const utilities::CursorFrame f = utilities::decode_cursor_image(file);
    ASSERT_EQ(f.image.size(), QSize(32, 32));
    EXPECT_EQ(f.image.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(f.image.pixel(20, 2), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(f.image.pixel(2, 30)), 0);
    EXPECT_EQ(qAlpha(f.image.pixel(20, 30)), 0);
}

TEST(CursorImage, DamagedFilesRaise)
{
    // The image offset of the first directory entry starts at byte 18: 6 bytes of file header,
    // then 12 bytes into the entry. The explicit lengths below are needed because the texts hold
    // zero bytes, at which a plain C string would end.
    QByteArray out_of_bounds = cur(red, 0, 0);
    out_of_bounds[18] = char(0x7F);  // image offset far past the end
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\0\0\2\0", 4),
        QByteArray("\1\0\2\0\1\0", 6),   // reserved word not 0
        QByteArray("\0\0\3\0\1\0", 6),   // neither icon nor cursor
        QByteArray("\0\0\2\0\0\0", 6),   // no images
        QByteArray("\0\0\2\0\1\0", 6),   // directory cut short
        out_of_bounds,
        cur(red, 0, 0).left(60),         // image data cut short
    };
    int i = 0;
    for (const QByteArray &c : cases)
        EXPECT_THROW(utilities::decode_cursor_image(c), utilities::SystemError) << "case " << i++;
}

TEST(AnimatedCursorFile, ReadsFramesSequenceAndRates)
{
    const utilities::AniCursorData d = utilities::parse_animated_cursor(three_frames().build());
    // ASSERT ends the test here if the count is wrong, since the lines below index the frames.
    ASSERT_EQ(d.frames.size(), 3u);
    EXPECT_EQ(centre_of(d.frames[0].image), QColor(red).rgba());
    EXPECT_EQ(centre_of(d.frames[1].image), QColor(green).rgba());
    EXPECT_EQ(centre_of(d.frames[2].image), QColor(blue).rgba());
    EXPECT_EQ(d.frames[2].hotspot, QPoint(5, 6));
    // The four steps keep the file's order, and blue (frame 2) is named twice but stored once. The
    // times are rounded to the nearest millisecond: 1/60 s is 16.7 and gives 17, 2/60 s is 33.3
    // and gives 33.
    EXPECT_EQ(d.sequence, (std::vector<int>{0, 2, 1, 2}));
    // Rates are in sixtieths of a second.
    EXPECT_EQ(d.rates_ms, (std::vector<int>{17, 33, 50, 1000}));
}

TEST(AnimatedCursorFile, DefaultsWithoutSequenceOrRates)
{
    Ani a;
    a.frames = {cur(red, 0, 0), cur(green, 0, 0)};
    a.display_rate = 12;
    // An INFO list of odd size in front: chunks are padded to even sizes.
    a.extra = chunk("LIST", QByteArray("INFOINAM\3\0\0\0abc", 15));
    // The INFO list holds 4 + 4 + 4 + 3 = 15 bytes, so a reader that does not skip the padding
    // byte loses its place for the chunks that follow. Without a sequence the frames play in
    // stored order, and without rates the header's 12 sixtieths, 200 ms, hold for both steps.
    const utilities::AniCursorData d = utilities::parse_animated_cursor(a.build());
    EXPECT_EQ(d.sequence, (std::vector<int>{0, 1}));
    EXPECT_EQ(d.rates_ms, (std::vector<int>{200, 200}));

    // Zero is raised to one sixtieth of a second, which rounds to 17 ms.
    a.display_rate = 0;  // a zero time still leaves the timer a tick
    EXPECT_EQ(utilities::parse_animated_cursor(a.build()).rates_ms, (std::vector<int>{17, 17}));
}

TEST(AnimatedCursorFile, DamagedFilesRaise)
{
    // Most cases spoil three_frames() in one respect. Its 4 steps make a sequence of 2 or a rate
    // list of 1 too short, and its 3 frames make index 3 invalid. Flags of 2 lack bit 1, which
    // says that frames are stored as icon or cursor files. The absurd counts must be refused with
    // the same error, not end in a failed allocation.
    const struct {
        const char *name;
        std::function<QByteArray()> make;
    } cases[] = {
        {"empty", [] { return QByteArray(); }},
        {"not RIFF", [] { return QByteArray("RIFX\4\0\0\0ACON"); }},
        {"not ACON", [] { Ani a = three_frames(); a.form = "AVI "; return a.build(); }},
        {"no header", [] { Ani a = three_frames(); a.with_header = false; return a.build(); }},
        {"short header", [] { Ani a = three_frames(); a.header_size = 20; return a.build(); }},
        {"raw bitmap frames", [] { Ani a = three_frames(); a.flags = 2; return a.build(); }},
        {"no frames", [] { Ani a = three_frames(); a.frames.clear(); a.seq.reset(); a.steps = 0; return a.build(); }},
        {"sequence names a missing frame", [] { Ani a = three_frames(); a.seq = std::vector<quint32>{0, 1, 2, 3}; return a.build(); }},
        {"sequence too short", [] { Ani a = three_frames(); a.seq = std::vector<quint32>{0, 1}; return a.build(); }},
        {"rates too short", [] { Ani a = three_frames(); a.rate = std::vector<quint32>{1}; return a.build(); }},
        {"more steps than frames", [] { Ani a = three_frames(); a.seq.reset(); a.steps = 5; return a.build(); }},
        {"absurd step count", [] { Ani a = three_frames(); a.seq.reset(); a.steps = 0xFFFFFFFF; return a.build(); }},
        {"absurd frame count", [] { Ani a = three_frames(); a.header_frames = 0xFFFFFFF; return a.build(); }},
        {"frame is not a cursor", [] { Ani a = three_frames(); a.frames[1] = "garbage!"; return a.build(); }},
        {"cut in the frames", [] { return three_frames().build().chopped(100); }},
    };
    for (const auto &c : cases)
        EXPECT_THROW(utilities::parse_animated_cursor(c.make()), utilities::SystemError) << c.name;
}

// Reads back what the widget would show, in one fixed format. Widgets and pixmaps need a running
// application object.
QImage shown_image(const QWidget &w)
{
    return w.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(AnimatedCursorWidget, StepsThroughItsFramesOnAttachedWidgets)
{
    std::unique_ptr<AnimatedCursor> cursor = AnimatedCursor::from_data(three_frames().build());
    ASSERT_EQ(cursor->step_count(), 4);
    QWidget a, b;
    cursor->attach(&a);
    cursor->attach(&b);
    cursor->attach(&a);  // once is enough
    // A widget attached twice must count once, or a single detach would leave it attached.
    EXPECT_EQ(cursor->attached_count(), 2);
    EXPECT_TRUE(cursor->is_running());
    // Attaching shows step 0 at once, before any advance().
    EXPECT_EQ(centre_of(shown_image(a)), QColor(red).rgba());
    EXPECT_EQ(a.cursor().hotSpot(), QPoint(1, 2));

    // Four calls of advance() visit steps 1, 2, 3 and 0, so the last one proves the wrap. No event
    // loop runs here, so the timer cannot add steps in between.
    const QColor expected[] = {blue, green, blue, red};  // sequence 2, 1, 2, then 0 again
    for (const QColor &c : expected) {
        cursor->advance();
        EXPECT_EQ(centre_of(shown_image(a)), c.rgba());
        EXPECT_EQ(centre_of(shown_image(b)), c.rgba());
        EXPECT_TRUE(cursor->is_running());
    }
}

TEST(AnimatedCursorWidget, StopsWhenNoWidgetIsLeft)
{
    std::unique_ptr<AnimatedCursor> cursor = AnimatedCursor::from_data(three_frames().build());
    // Held by pointer so that it can be destroyed while still attached.
    auto a = std::make_unique<QWidget>();
    QWidget b;
    cursor->attach(a.get());
    cursor->attach(&b);
    cursor->detach(&b);
    EXPECT_EQ(centre_of(shown_image(b)), QColor(red).rgba());  // left as it was
    // This step changes the widget a but must not touch b, which was detached and keeps the red of
    // step 0.
    cursor->advance();
    EXPECT_EQ(centre_of(shown_image(b)), QColor(red).rgba());
    EXPECT_TRUE(cursor->is_running());
    a.reset();  // a destroyed widget drops out
    // The count and the running state are checked after a further step, so this test does not fix
    // whether the widget drops out at once or at that step.
    cursor->advance();
    EXPECT_EQ(cursor->attached_count(), 0);
    EXPECT_FALSE(cursor->is_running());

    // Stopping is not final: a new widget starts the cursor again.
    cursor->attach(&b);
    EXPECT_TRUE(cursor->is_running());
    cursor->detach_all();
    EXPECT_FALSE(cursor->is_running());
}

TEST(AnimatedCursorWidget, OneStepNeedsNoTimer)
{
    Ani a;
    // One frame with no sequence makes one step, so there is nothing to change to. The frame must
    // still be shown on attaching.
    a.frames = {cur(green, 0, 0)};
    std::unique_ptr<AnimatedCursor> cursor = AnimatedCursor::from_data(a.build());
    QWidget w;
    cursor->attach(&w);
    EXPECT_FALSE(cursor->is_running());
    EXPECT_EQ(centre_of(shown_image(w)), QColor(green).rgba());
}

TEST(AnimatedCursorWidget, FromFileReadsAndReportsMissingFiles)
{
    test_support::ScratchDir dir;
    const QString path = dir.write("wait.ani", three_frames().build());
    // The count is 3, the stored frames, and not the 4 steps.
    EXPECT_EQ(AnimatedCursor::from_file(path)->frame_count(), 3);
    EXPECT_THROW(AnimatedCursor::from_file(dir.file("missing.ani")), utilities::SystemError);
}

TEST(ProgramCursors, EveryBuiltInCursorLoads)
{
    for (const char *name : {"stopwatch", "blocks", "hd1", "fish", "dog"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<AnimatedCursor> cursor = load_animated_cursor(QString::fromLatin1(name));
        // Ends the test on a null pointer before it is used below. The trace adds the cursor's
        // name to a failure.
        ASSERT_TRUE(cursor);
        EXPECT_GE(cursor->step_count(), 2);
        for (const utilities::CursorFrame &f : cursor->data().frames) {
            EXPECT_EQ(f.image.size(), QSize(32, 32));
            // The hot spot must lie on the image: 0 to 31 is accepted in both directions, 32 is
            // not.
            EXPECT_TRUE(QRect(0, 0, 32, 32).contains(f.hotspot));
        }
    }
    // An unknown name must raise, not return an empty pointer.
    EXPECT_THROW(load_animated_cursor("no-such-cursor"), utilities::SystemError);
}

}  // namespace
