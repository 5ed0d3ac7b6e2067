// The toolbars' background: the built-in picture as a tiled brush in the
// colourful look, the plain colour in the serious look.

#include "looks/toolbar_background.h"

#include <QImage>
#include <QPixmap>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

TEST(ToolbarBackground, PictureInTheColourfulLookPlainColourInTheSerious)
{
    const QPixmap picture = settings::toolbar_picture();
    ASSERT_FALSE(picture.isNull()) << "the built-in picture is part of the settings layer";
    const QImage tile = picture.toImage();

    bool serious = false;
    settings::PatternToolBar bar(QStringLiteral("tb"), nullptr, [&] { return serious; });
    bar.resize(2 * tile.width() + 7, 38);

    // Tiled from the top left corner: the picture, then the picture again.
    QImage shown = bar.grab().toImage();
    ASSERT_GE(shown.width(), 2 * tile.width());
    int differing = 0;
    for (const QPoint at : {QPoint(0, 0), QPoint(3, 5), QPoint(tile.width() - 1, 2)}) {
        const QPoint in_tile(at.x() % tile.width(), at.y() % tile.height());
        EXPECT_EQ(shown.pixelColor(at), tile.pixelColor(in_tile)) << at.x() << "," << at.y();
        EXPECT_EQ(shown.pixelColor(at + QPoint(tile.width(), 0)), tile.pixelColor(in_tile));
        differing += shown.pixelColor(at) != settings::plain_toolbar_colour();
    }
    EXPECT_GT(differing, 0) << "a picture of one plain colour would show nothing";

    // The look is asked at every paint.
    serious = true;
    shown = bar.grab().toImage();
    EXPECT_EQ(shown.pixelColor(3, 5), settings::plain_toolbar_colour());
    EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), settings::plain_toolbar_colour());

    // Without its picture the colourful look is plain too.
    serious = false;
    settings::PatternToolBar bare(QStringLiteral("tb"), nullptr, [] { return false; }, [] { return QPixmap(); });
    bare.resize(40, 25);
    EXPECT_EQ(bare.grab().toImage().pixelColor(5, 5), settings::plain_toolbar_colour());
}

// An existing toolbar papered with the look its maker hands in: asked at
// every paint; no look at all is the colourful one.
TEST(ToolbarBackground, PaperedToolbarFollowsTheLookItWasGiven)
{
    const QImage tile = settings::toolbar_picture().toImage();
    ASSERT_FALSE(tile.isNull());
    bool serious = false;
    struct Case {
        const char *name;
        std::function<bool()> look;
        bool serious_now;
        bool picture_shown;
    } cases[] = {
        {"colourful", [&] { return serious; }, false, true},
        {"serious", [&] { return serious; }, true, false},
        {"no look", nullptr, true, true},
    };
    for (const Case &c : cases) {
        QToolBar bar;
        bar.resize(tile.width() + 5, 30);
        settings::paper_toolbar(&bar, c.look);
        serious = c.serious_now;
        const QImage shown = bar.grab().toImage();
        EXPECT_EQ(shown.pixelColor(3, 5) == tile.pixelColor(3, 5), c.picture_shown) << c.name;
        EXPECT_EQ(shown.pixelColor(3, 5) == settings::plain_toolbar_colour(), !c.picture_shown) << c.name;
    }
}

}  // namespace
