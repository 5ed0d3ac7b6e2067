/*
 * Checks the picture helpers and the centring of controls. The fitting and centring tests run
 * tables of sizes with expected results, among them halves, which are rounded to even. The turning
 * and shrinking tests compare pixel by pixel with a source whose colours encode position, so a
 * wrong mapping cannot pass by chance. Turned and shrunk pictures are expected in 24-bit form;
 * only a source too small to shrink keeps its own format.
 */
#include "utilities/some_utility_functions.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A picture whose every pixel has its own colour, so that any misplaced pixel
// shows.
QImage numbered_image(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(w, h, format);
    // Blue holds the running index x + y * w, which stays unique up to 256 pixels; the largest
    // picture here has 100. In a 3 x 2 picture, pixel (2, 1) gets red 14, green 11, blue 5.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y * w) % 256));
    return img;
}

TEST(FitImage, SizeKeepsProportions)
{
    // The smaller of the two side ratios decides. For 1920 x 1080 in 194 x 194 these are about
    // 0.101 and 0.180, so the width fills the box and the height is about 109.1, hence 109.
    const struct {
        int pw, ph, bw, bh;
        int w, h;
    } cases[] = {
        {400, 200, 100, 100, 100, 50},
        {50, 50, 100, 200, 100, 100},   // smaller pictures are enlarged
        {0, 50, 100, 100, 0, 0},        // a zero side gives a ratio of 0
        {50, 0, 100, 100, 0, 0},
        {100, 100, -6, 50, 0, 0},       // a box that has no space
        {3, 1, 5, 5, 5, 2},             // 1.666.. rounds to 2
        {4, 1, 10, 10, 10, 2},          // 2.5 rounds half to even: 2
        {4, 3, 10, 10, 10, 8},          // 7.5 rounds half to even: 8
        {1920, 1080, 194, 194, 194, 109},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " in " << c.bw << "x" << c.bh);
        EXPECT_EQ(utilities::fit_size(c.pw, c.ph, c.bw, c.bh), QSize(c.w, c.h));
    }
}

TEST(FitImage, SizesTheControlAndSetsStretch)
{
    QLabel label;
    label.resize(7, 7);
    fit_image_in_box(400, 200, 100, 100, &label, true);
    EXPECT_EQ(label.size(), QSize(100, 50));
    EXPECT_TRUE(label.hasScaledContents());
    // Passing false after true shows that the stretch flag is cleared as well as set.
    fit_image_in_box(50, 50, 100, 200, &label, false);
    EXPECT_EQ(label.size(), QSize(100, 100));
    EXPECT_FALSE(label.hasScaledContents());
}

TEST(CenterControl, PlacesInTheMiddleAndNeverNegative)
{
    const struct {
        QSize container, control;
        QPoint pos;
    } cases[] = {
        {{100, 100}, {50, 20}, {25, 40}},
        {{100, 100}, {100, 100}, {0, 0}},
        {{50, 50}, {80, 90}, {0, 0}},      // larger than the container
        {{101, 101}, {50, 50}, {26, 26}},  // 25.5 rounds half to even: 26
        {{100, 100}, {49, 47}, {26, 26}},  // 25.5 and 26.5: 26 both
        {{10, 30}, {15, 10}, {0, 10}},
    };
    for (const auto &c : cases) {
        QWidget container;
        container.resize(c.container);
        // The control is a child because its position is measured from its parent. Declared
        // second, it is destroyed first and detaches itself, so the container does not delete an
        // object on the stack.
        QWidget control(&container);
        control.resize(c.control);
        center_control(&control, &container);
        EXPECT_EQ(control.pos(), c.pos) << c.container.width() << "x" << c.container.height();
        // Moved away first, or the position left by the previous call would satisfy the next
        // check.
        control.move(3, 3);
        center_control_twin(&control, &container);
        EXPECT_EQ(control.pos(), c.pos);
    }
}

TEST(RotateBitmap, QuarterTurnClockwise)
{
    const QImage src = numbered_image(3, 2);
    const QImage out = rotate_bitmap_90(src);
    ASSERT_EQ(out.size(), QSize(2, 3));
    EXPECT_EQ(out.format(), QImage::Format_RGB888);
    // Source (x, y) lands in column height - 1 - y, row x: the bottom-left pixel (0, 1) goes to
    // (0, 0).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(out.pixel(2 - 1 - y, x), src.pixel(x, y)) << x << "," << y;
    // The top-left pixel becomes the top-right one.
    EXPECT_EQ(out.pixel(1, 0), src.pixel(0, 0));
}

TEST(RotateBitmap, FourTurnsGiveTheSamePixels)
{
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(5, 7), QSize(17, 1)}) {
        const QImage src = numbered_image(size.width(), size.height());
        QImage img = src;
        for (int i = 0; i < 4; ++i)
            img = rotate_bitmap_90(img);
        // QImage equality includes the format, so the 32-bit source is converted before comparing.
        EXPECT_EQ(img, src.convertToFormat(QImage::Format_RGB888)) << size.width();
    }
}

TEST(RotateBitmap, OtherFormatsAreTakenTo24Bits)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    // The colour table comes first, since setPixel refuses an index outside it.
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    const QImage out = rotate_bitmap_90(indexed);
    ASSERT_EQ(out.size(), QSize(1, 2));
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_TRUE(rotate_bitmap_90(QImage()).isNull());
}

TEST(ShrinkBitmap, KeepsEveryFactorthPixel)
{
    const struct {
        int w, h, factor;
        int out_w, out_h;
    } cases[] = {
        {10, 10, 1, 10, 10},
        {10, 10, 3, 3, 3},
        {11, 7, 2, 5, 3},
        {3, 3, 3, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " / " << c.factor);
        const QImage src = numbered_image(c.w, c.h);
        const QImage out = shrink_bitmap(src, c.factor);
        ASSERT_EQ(out.size(), QSize(c.out_w, c.out_h));
        EXPECT_EQ(out.format(), QImage::Format_RGB888);
        for (int y = 0; y < c.out_h; ++y)
            for (int x = 0; x < c.out_w; ++x)
                EXPECT_EQ(out.pixel(x, y), src.pixel(x * c.factor, y * c.factor));
    }
}

TEST(ShrinkBitmap, TooSmallSourcesComeBackUnchanged)
{
    // Narrower, or lower, than the factor: a result would have a side of 0.
    for (const QSize size : {QSize(2, 10), QSize(10, 2), QSize(0, 0)}) {
        // ARGB32 differs from the usual 24-bit result, so a needless conversion would show.
        const QImage src = numbered_image(size.width(), size.height(), QImage::Format_ARGB32);
        const QImage out = shrink_bitmap(src, 3);
        EXPECT_EQ(out, src);
        EXPECT_EQ(out.format(), src.format());
    }
}

TEST(ShrinkBitmap, FactorBelowOneIsRefused)
{
    const QImage src = numbered_image(4, 4);
    EXPECT_THROW(shrink_bitmap(src, 0), std::invalid_argument);
    EXPECT_THROW(shrink_bitmap(src, -2), std::invalid_argument);
}

}  // namespace
