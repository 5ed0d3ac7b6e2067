// The rules of the thumbnails window and the picture viewer, without a
// screen.

#include "viewers/panels_rules.h"
#include "viewers/pic_rules.h"
#include "viewers/wallpaper.h"

#include <gtest/gtest.h>

using namespace viewers;

// The share is the box's area against 320 x 275 = 88000 pixels, so 110 x 90 = 9900 gives 11.25 %.
// The quality is then looked up by that share. 88 x 80 is exactly 8 % and already gets 65, while
// 87 x 80 at 7.909 % still gets 50, so an edge belongs to the higher band.
TEST(ThumbSizeQuality, ShareAndQualityTable)
{
    struct Case {
        int w, h;
        double share;
        int quality;
    };
    const Case cases[] = {
        {320, 275, 100.0, 90}, {110, 90, 11.25, 65}, {30, 30, 1.0227, 50},
        // The edges of the table.
        {88, 80, 8.0, 65},     {160, 275, 50.0, 70}, {192, 275, 60.0, 80},
        {224, 275, 70.0, 85},  {288, 275, 90.0, 90}, {87, 80, 7.909, 50},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(thumb_area_share(c.w, c.h), c.share, 0.001) << c.w << "x" << c.h;
        EXPECT_EQ(thumb_quality_for_size(c.w, c.h), c.quality) << c.w << "x" << c.h;
    }
    EXPECT_EQ(thumb_size_text(110, 90), QStringLiteral("Width: 110    Height: 90    Area: 9900"));
}

TEST(ThumbLayout, ColumnsRowsAndSlots)
{
    EXPECT_EQ(layout_columns(400, 110), 3);  // 400 / 114
    // A width smaller than one 114 pixel column, or no width at all, still yields one column,
    // which keeps a later division by the column count valid.
    EXPECT_EQ(layout_columns(30, 110), 1);
    EXPECT_EQ(layout_columns(0, 110), 1);
    struct Rows {
        int count, columns, rows;
    };
    // Rows are rounded up: 7 thumbnails in 3 columns need a third row for the last one, and none
    // need no row.
    for (const Rows &r : {Rows{12, 11, 2}, Rows{6, 3, 2}, Rows{7, 3, 3}, Rows{1, 5, 1}, Rows{0, 3, 0}})
        EXPECT_EQ(layout_rows(r.count, r.columns), r.rows) << r.count << "/" << r.columns;
    // Twelve thumbnails in 11 columns take two rows, so the holder is 91 * 2 + 8 = 190 pixels
    // high.
    EXPECT_EQ(holder_height(12, 11, 90), 91 * 2 + 8);
    // Slots: rows of columns, each thumb_w + 2 apart, rows thumb_h + 1 apart.
    EXPECT_EQ(layout_slot(0, 3, 110, 90), QPoint(2, 4));
    // The third slot is still in the first row, at x = 2 + 224 = 226. Index 3 then wraps to column
    // 0 of the next row, at y = 4 + 91 = 95.
    EXPECT_EQ(layout_slot(2, 3, 110, 90), QPoint(2 + 2 * 112, 4));
    EXPECT_EQ(layout_slot(3, 3, 110, 90), QPoint(2, 95));
    // Index 7 in 3 columns is row 2, column 1, hence x = 2 + 112 = 114 and y = 4 + 182 = 186.
    EXPECT_EQ(layout_slot(7, 3, 110, 90), QPoint(114, 4 + 2 * 91));
}

TEST(ThumbKeys, MovesStopAtTheEnds)
{
    struct Case {
        MoveKey key;
        int from, count, columns, to;
    };
    // Left and Right step by one, Up and Down by a whole row, and the result is held between 0 and
    // count - 1. Down from 3 with 3 columns would be 6, so it lands on the last index, 4. Up from
    // 1 would be -2 and lands on 0.
    const Case cases[] = {
        {MoveKey::Left, 0, 5, 3, 0},  {MoveKey::Left, 2, 5, 3, 1},  {MoveKey::Right, 4, 5, 3, 4},
        {MoveKey::Right, 1, 5, 3, 2}, {MoveKey::Up, 1, 5, 3, 0},    {MoveKey::Up, 4, 5, 3, 1},
        {MoveKey::Down, 1, 5, 3, 4},  {MoveKey::Down, 3, 5, 3, 4},  {MoveKey::Down, 0, 8, 3, 3},
        {MoveKey::Down, 4, 5, 3, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(key_move(c.key, c.from, c.count, c.columns), c.to) << int(c.key) << " from " << c.from;
    // Scrolling follows only a move out of the shown part.
    EXPECT_EQ(scroll_after_move(MoveKey::Up, 100, 200), 100);
    // Up yields the smaller of the two positions, Down and Right the larger, so a thumbnail that
    // is already in view does not make the view jump.
    EXPECT_EQ(scroll_after_move(MoveKey::Up, 300, 200), 200);
    EXPECT_EQ(scroll_after_move(MoveKey::Down, 300, 200), 300);
    EXPECT_EQ(scroll_after_move(MoveKey::Right, 100, 200), 200);
}

// The sticking window takes the main window's top and height. On the right edge it also stretches
// to the end of the screen, while on the left edge it keeps its own width of 300.
TEST(ThumbStick, FollowsTheMainWindow)
{
    const int screen = 1280;
    struct Case {
        const char *name;
        bool left, right;
        QRect window, main;
        bool left_after, right_after;
        QRect expected;
        bool show;
    };
    // In the third case the main window starts at x = 0, so nothing fits on its left and the two
    // flags swap. In the fourth only 80 pixels remain on the right as well, so both flags are
    // cleared, the window goes inside at x = 1200 - 300 - 1 = 899, and show asks for it to be
    // brought up.
    const Case cases[] = {
        {"stick left sits on the right edge and reaches the screen's edge", true, false, QRect(0, 0, 300, 200),
         QRect(100, 50, 500, 400), true, false, QRect(600, 50, screen - 600, 400), false},
        {"stick right sits on the left edge", false, true, QRect(0, 0, 300, 200), QRect(700, 50, 500, 400), false,
         true, QRect(400, 50, 300, 400), false},
        {"no space on the left moves it right", false, true, QRect(0, 0, 300, 200), QRect(0, 10, 500, 400), true,
         false, QRect(500, 10, screen - 500, 400), false},
        {"no space on either side: inside the main window's right end", false, true, QRect(0, 0, 300, 200),
         QRect(0, 10, 1200, 400), false, false, QRect(1200 - 300 - 1, 10, 300, 400), true},
        {"neither flag: untouched", false, false, QRect(5, 6, 300, 200), QRect(0, 10, 1200, 400), false, false,
         QRect(5, 6, 300, 200), false},
    };
    for (const Case &c : cases) {
        StickState s;
        s.stick_left = c.left;
        s.stick_right = c.right;
        s.window = c.window;
        const StickState after = follow_main_window(s, c.main, screen);
        EXPECT_EQ(after.stick_left, c.left_after) << c.name;
        EXPECT_EQ(after.stick_right, c.right_after) << c.name;
        EXPECT_EQ(after.window, c.expected) << c.name;
        EXPECT_EQ(after.show, c.show) << c.name;
    }
}

TEST(PictureZoom, StepsAndLimits)
{
    // A new Zoom starts at 10 tenths, which is 100 %, with both directions enabled.
    Zoom z;
    for (int i = 0; i < 9; ++i)
        z = zoom_out(z);
    EXPECT_EQ(z.tenths, 1);
    EXPECT_TRUE(z.out_enabled);  // nine presses: 10 %, still enabled
    // The lower limit is noticed by the press that can't go further: tenths stays 1 and zooming
    // out is switched off. The upper limit differs, since the press that arrives at 30 switches
    // zooming in off at once.
    z = zoom_out(z);
    EXPECT_EQ(z.tenths, 1);
    EXPECT_FALSE(z.out_enabled);  // the tenth disables it
    EXPECT_TRUE(z.in_enabled);
    // A step the other way must enable the button again, or the user would be stuck at the limit.
    z = zoom_in(z);
    EXPECT_TRUE(z.out_enabled);

    Zoom up;
    for (int i = 0; i < 19; ++i)
        up = zoom_in(up);
    EXPECT_TRUE(up.in_enabled);
    up = zoom_in(up);
    EXPECT_EQ(up.tenths, 30);
    EXPECT_FALSE(up.in_enabled);  // twenty presses reach 300 %
    EXPECT_EQ(zoomed_size({600, 400}, up), QSize(1800, 1200));
    Zoom tenth;
    tenth.tenths = 1;
    EXPECT_EQ(zoomed_size({25, 15}, tenth), QSize(2, 2));  // 2.5 and 1.5 to even
}

TEST(PictureModes, LoadFitAndFull)
{
    struct Case {
        ViewMode current;
        bool restore_fit;
        ViewMode after;
    };
    // With restore_fit the load ends in Fit whatever the mode was. Without it Zoomed falls back to
    // FullSize, so a zoom does not carry over to the next picture, and the other two modes stay.
    for (const Case &c : {Case{ViewMode::Zoomed, true, ViewMode::Fit}, Case{ViewMode::FullSize, true, ViewMode::Fit},
                          Case{ViewMode::Zoomed, false, ViewMode::FullSize},
                          Case{ViewMode::Fit, false, ViewMode::Fit},
                          Case{ViewMode::FullSize, false, ViewMode::FullSize}})
        EXPECT_EQ(mode_on_load(c.current, c.restore_fit), c.after);
    // Each button toggles between Fit and FullSize when its own mode is on. From Zoomed, the fit
    // button goes to Fit.
    EXPECT_EQ(fit_pressed(ViewMode::Fit), ViewMode::FullSize);
    EXPECT_EQ(fit_pressed(ViewMode::Zoomed), ViewMode::Fit);
    EXPECT_EQ(full_pressed(ViewMode::FullSize), ViewMode::Fit);
    EXPECT_EQ(full_pressed(ViewMode::Fit), ViewMode::FullSize);
}

TEST(PictureStatus, AreaPercentAndSizes)
{
    EXPECT_EQ(area_percent({600, 400}, {600, 400}), 100);
    EXPECT_EQ(percent_text(100), QStringLiteral("100% "));
    // The text gives height before width: a picture 600 wide and 400 high reads 400x600.
    EXPECT_EQ(sizes_text({600, 400}, {600, 400}), QStringLiteral("400x600 -> 400x600"));
    // The exact share is 10000 / 400000000, or 0.0025 %, which would otherwise round to 0.
    EXPECT_EQ(area_percent({20000, 20000}, {100, 100}), 1);  // a tiny share shows 1
    EXPECT_EQ(area_percent({100, 100}, {50, 50}), 25);
    // A picture with no area gives 0 instead of a division by zero.
    EXPECT_EQ(area_percent({0, 0}, {50, 50}), 0);
    // A half goes to the even neighbour, so 2.5 goes down to 2 and 37.5 goes up to 38.
    EXPECT_EQ(round_half_even(2.5), 2);
    EXPECT_EQ(round_half_even(37.5), 38);
    EXPECT_EQ(key_scroll_step(1100), 5);
    EXPECT_EQ(drag_step(600), 5);
}

TEST(PictureColours, EditsAndClamps)
{
    struct Case {
        const char *name;
        QRgb pixel;
        ColourEdit edit;
        QRgb result;
    };
    // Brighter and Darker shift the three channels by 20, a Channels edit shifts by 10 per unit,
    // and results are held in 0 to 255: 250 + 20 becomes 255 and 5 - 20 becomes 0. Grey gives 20
    // for 10, 20 and 31, whose mean is 20.33. For black and white, 128 is still black and 129 is
    // white.
    const Case cases[] = {
        {"brighter", qRgb(250, 100, 5), {0, 0, 0, ColourMode::Brighter}, qRgb(255, 120, 25)},
        {"darker", qRgb(250, 100, 5), {0, 0, 0, ColourMode::Darker}, qRgb(230, 80, 0)},
        {"red up", qRgb(250, 100, 5), {1, 0, 0, ColourMode::Channels}, qRgb(255, 100, 5)},
        {"blue down", qRgb(250, 100, 5), {0, 0, -1, ColourMode::Channels}, qRgb(250, 100, 0)},
        {"green up", qRgb(1, 2, 3), {0, 1, 0, ColourMode::Channels}, qRgb(1, 12, 3)},
        {"grey", qRgb(10, 20, 31), {0, 0, 0, ColourMode::Grey}, qRgb(20, 20, 20)},
        {"black and white at 128", qRgb(128, 128, 128), {0, 0, 0, ColourMode::BlackWhite}, qRgb(0, 0, 0)},
        {"black and white at 129", qRgb(129, 129, 129), {0, 0, 0, ColourMode::BlackWhite}, qRgb(255, 255, 255)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(edit_pixel(c.pixel, c.edit), c.result) << c.name;

    // Ten red steps clamp at 255 for good: a step down then gives 245.
    QImage img(2, 1, QImage::Format_ARGB32);
    img.fill(qRgb(200, 0, 0));
    // From 200 the sixth step already reaches 255. Each step works on the previous result, so the
    // excess of the other four is not remembered.
    for (int i = 0; i < 10; ++i)
        img = apply_colour_edit(img, {1, 0, 0, ColourMode::Channels});
    // The result comes back as RGB888, without the alpha channel of the ARGB32 source, so callers
    // can't rely on the format they passed in.
    EXPECT_EQ(img.format(), QImage::Format_RGB888);
    EXPECT_EQ(qRed(img.pixel(1, 0)), 255);
    img = apply_colour_edit(img, {-1, 0, 0, ColourMode::Channels});
    EXPECT_EQ(qRed(img.pixel(0, 0)), 245);
}

TEST(PictureSlideShow, StepsThenStartsOver)
{
    // Three thumbnails, started on the third: a tick with nothing new, then
    // the first.
    EXPECT_EQ(slide_show_next(2, 3), -1);
    // -1 means no picture is current. Stepping from it gives 0, which is what makes the show start
    // over after the last thumbnail. With no thumbnails the answer stays -1, so there is no index
    // to open.
    EXPECT_EQ(slide_show_next(-1, 3), 0);
    EXPECT_EQ(slide_show_next(0, 3), 1);
    EXPECT_EQ(slide_show_next(0, 0), -1);
}

TEST(Wallpaper, CallsForEachDesktop)
{
    // These predicates answer the same for whatever name they are asked about, which lets the call
    // lists be checked without depending on the programs installed on the test machine.
    const auto all = [](const QString &) { return true; };
    const auto none = [](const QString &) { return false; };
    const QString path = QStringLiteral("/home/me/.local/share/morvane/MorvaneWallpaper.bmp");

    // The desktop name may be a colon-separated list, so GNOME has to be found inside
    // "ubuntu:GNOME".
    const auto gnome = wallpaper_calls(path, QStringLiteral("ubuntu:GNOME"), true, {}, all);
    ASSERT_GE(gnome.size(), 2u);
    EXPECT_EQ(gnome[0], (ProgramCall{QStringLiteral("gsettings"),
                                     {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                      QStringLiteral("picture-uri"),
                                      QStringLiteral("file:///home/me/.local/share/morvane/MorvaneWallpaper.bmp")}}));
    EXPECT_EQ(gnome.back().program, QStringLiteral("gdbus"));

    const auto xfce = wallpaper_calls(path, QStringLiteral("XFCE"), false,
                                      {QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image")}, all);
    // One property path is passed in and one call comes back for it. The size is asserted first
    // because the next line indexes the list.
    ASSERT_EQ(xfce.size(), 1u);
    EXPECT_EQ(xfce[0].arguments.last(), path);  // the path is one argument, never a shell text

    // When the predicate refuses the programs, the list is empty rather than holding calls that
    // can't run. The same holds when no desktop is named.
    EXPECT_TRUE(wallpaper_calls(path, QStringLiteral("GNOME"), true, {}, none).empty());
    EXPECT_TRUE(wallpaper_calls(path, QString(), false, {}, all).empty());
}
