/*
 * Checks the numbered pictures of the image list, drawn at 32 pixels: which numbers have one, that
 * a number without one gives a null pixmap, and that pictures built from shared parts do not come
 * out identical.
 */
#include "looks/image_list.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Opaque pixels of a picture.
int painted(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

TEST(ImageList, EveryNumberAControlUsesHasAPictureAndNoOtherHas)
{
    // The loop runs past both ends, so -1, 63 and 64 must be refused as well as the gaps in
    // between.
    for (int index = -1; index <= 64; ++index) {
        const bool unused = index < 0 || (index >= 26 && index <= 29)
                            || (index >= 42 && index <= 49) || index > 62;
        SCOPED_TRACE(index);
        EXPECT_EQ(settings::image_list_has(index), !unused);
        const QPixmap picture = settings::image_list_picture(index, 32);
        EXPECT_EQ(picture.isNull(), unused);
        if (!unused) {
            // A pixmap that exists but was left blank would pass the null check, so more than 20
            // pixels must have some alpha.
            EXPECT_GT(painted(picture), 20);
        }
    }
}

TEST(ImageList, PicturesThatSharePartsStillDiffer)
{
    const std::pair<int, int> pairs[] = {
        {settings::kLiveHelpOffImage, settings::kLiveHelpOnImage},  // bubble colour
        {54, 55},                                                    // zoom in, zoom out
        {60, 61},                                                    // stick left, right
        {0, 38},                                                     // padlock colours
    };
    for (const auto &[a, b] : pairs) {
        SCOPED_TRACE(a);
        EXPECT_NE(settings::image_list_picture(a, 32).toImage(),
                  settings::image_list_picture(b, 32).toImage());
    }
}

}  // namespace
