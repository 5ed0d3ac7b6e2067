/*
 * Checks menu drawing and the icons beside it by comparing pixels. draw_item hands a hand-filled
 * style option straight to MenuLook, so no menu has to be shown, and has_colour searches the
 * result for an exact colour. The remaining tests cover which image numbers have pictures, and
 * whether an icon from the image list looks like a reference QIcon filled with the 16, 24 and 32
 * pixel pictures.
 */
#include "looks/image_list.h"
#include "looks/menu_look.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <gtest/gtest.h>

namespace {

// Draws one menu item of look into a picture.
QImage draw_item(settings::MenuLook &look, const QString &text, bool enabled, bool selected, bool checked,
                 int image)
{
    QMenu menu;
    settings::apply_menu_look(&menu, look);
    QStyleOptionMenuItem o;
    // Fills in the palette, font metrics, rectangle and state of the menu. It has to come before
    // the lines below, which replace the rectangle and the state with those of the wanted item.
    o.initFrom(&menu);
    o.rect = QRect(0, 0, 160, 20);
    o.text = text;
    o.menuItemType = QStyleOptionMenuItem::Normal;
    o.checked = checked;
    o.checkType = checked ? QStyleOptionMenuItem::NonExclusive : QStyleOptionMenuItem::NotCheckable;
    if (image >= 0)
        o.icon = settings::image_list_icon(image);
    o.state = QStyle::State_None;
    if (enabled)
        o.state |= QStyle::State_Enabled;
    if (selected)
        o.state |= QStyle::State_Selected;
    QImage img(160, 20, QImage::Format_ARGB32);
    // Black is none of the colours the tests expect, so a spot the look fails to paint cannot pass
    // for its ground or border.
    img.fill(Qt::black);
    QPainter p(&img);
    look.drawControl(QStyle::CE_MenuItem, &o, &p, &menu);
    return img;
}

bool has_colour(const QImage &img, const QRect &area, const QColor &c)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) == c)
                return true;
    return false;
}

TEST(MenuLook, ColoursOfBothLooks)
{
    settings::MenuLook look;
    bool plain = true;
    // The source captures plain by reference, so each row below switches the look just by
    // assigning the variable.
    look.set_plain_look_source([&]() -> std::optional<bool> { return plain; });
    struct Case {
        bool plain, enabled, selected;
        QColor ground, border, text;
    } cases[] = {
        {true, true, false, Qt::white, Qt::white, QColor(0, 0, 128)},
        {true, false, false, Qt::white, Qt::white, QColor(128, 128, 128)},
        {true, true, true, QColor(211, 219, 240), QColor(0, 0, 128), QColor(0, 0, 128)},
        {false, true, true, QColor(255, 235, 225), QColor(0, 0, 128), QColor(0, 0, 128)},
        {false, false, true, QColor(255, 235, 225), QColor(200, 210, 210), QColor(128, 128, 128)},
    };
    for (const Case &c : cases) {
        plain = c.plain;
        const QImage img = draw_item(look, "Wwwwwwww", c.enabled, c.selected, false, -1);
        // A point near the right edge, away from the caption, shows the ground, and the corner
        // shows the border. In the unselected rows both are white, so no frame may be visible
        // there.
        EXPECT_EQ(img.pixelColor(150, 10), c.ground) << c.plain << c.enabled << c.selected;
        EXPECT_EQ(img.pixelColor(0, 0), c.border) << c.plain << c.enabled << c.selected;
        // The caption starts 24 pixels in; nothing is written before it.
        EXPECT_TRUE(has_colour(img, QRect(25, 2, 60, 16), c.text)) << c.plain << c.enabled << c.selected;
        EXPECT_FALSE(has_colour(img, QRect(2, 2, 20, 16), c.text)) << c.plain << c.enabled << c.selected;
    }
    // A failed read keeps the last answer.
    plain = false;
    // This read makes false the last answer. The next source returns nullopt, and the look must
    // still say false.
    EXPECT_FALSE(look.plain_look_now());
    look.set_plain_look_source([]() -> std::optional<bool> { return std::nullopt; });
    EXPECT_FALSE(look.plain_look_now());
    look.set_plain_look_source({});
}

TEST(MenuLook, PictureAndCheckAtTheLeft)
{
    settings::MenuLook look;
    const QImage plain = draw_item(look, "Encrypt", true, false, false, -1);
    const QImage with_image = draw_item(look, "Encrypt", true, false, false, 0);
    const QImage checked = draw_item(look, "Encrypt", true, false, true, -1);
    // Only the box at the left is compared here: a picture or a check mark has to change something
    // in it.
    EXPECT_NE(with_image.copy(1, 1, 18, 18), plain.copy(1, 1, 18, 18));
    EXPECT_NE(checked.copy(1, 1, 18, 18), plain.copy(1, 1, 18, 18));
    // From x = 30 on, the item must be the same with and without a picture, so the picture may not
    // shift the caption.
    EXPECT_EQ(with_image.copy(30, 0, 130, 20), plain.copy(30, 0, 130, 20));
}

TEST(MenuLook, AppliesToSubmenus)
{
    // Declared before the menu so that it is destroyed after it: a widget does not own the style
    // set on it and keeps a plain pointer.
    settings::MenuLook look;
    QMenu menu;
    QMenu *sub = menu.addMenu("sub");
    settings::apply_menu_look(&menu, look);
    EXPECT_EQ(menu.style(), &look);
    // The submenu was added before the look was applied, so the call has to reach the children
    // that are already there.
    EXPECT_EQ(sub->style(), &look);
}

TEST(ImageList, NumbersWithAndWithoutPictures)
{
    for (int i = 0; i <= 62; ++i) {
        if ((i >= 26 && i <= 29) || (i >= 42 && i <= 49)) {
            EXPECT_TRUE(settings::image_list_picture(i).isNull()) << i;
            continue;
        }
        const QImage img = settings::image_list_picture(i, 16).toImage();
        ASSERT_FALSE(img.isNull()) << i;
        EXPECT_EQ(img.size(), QSize(16, 16));
        bool drawn = false;
        // Both loops stop at the first pixel with any alpha; one is enough to show that the
        // picture is not blank.
        for (int y = 0; y < 16 && !drawn; ++y)
            for (int x = 0; x < 16 && !drawn; ++x)
                drawn = qAlpha(img.pixel(x, y)) != 0;
        EXPECT_TRUE(drawn) << i;
    }
    EXPECT_TRUE(settings::image_list_picture(-1).isNull());
    EXPECT_TRUE(settings::image_list_picture(63).isNull());
    const QImage icon = settings::floating_icon_picture().toImage();
    EXPECT_EQ(icon.size(), QSize(66, 66));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(33, 33)), 255);
}

// An icon draws its sizes when first shown, and shows what an icon holding
// all three sizes from the start shows: the same size picked, scaled and
// greyed alike.
TEST(ImageList, IconsShowWhatAnIconOfAllThreeSizesShows)
{
    EXPECT_TRUE(settings::image_list_icon(27).isNull());
    EXPECT_TRUE(settings::image_list_icon(-1).isNull());
    for (int image : {0, 8, 16, 62}) {
        QIcon all;
        for (int size : {16, 24, 32})
            all.addPixmap(settings::image_list_picture(image, size));
        const QIcon icon = settings::image_list_icon(image);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), all.availableSizes());
        // Smaller sizes first, so that later requests find smaller ones drawn.
        for (int size : {12, 16, 20, 24, 28, 32, 48}) {
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                SCOPED_TRACE(testing::Message() << "image " << image << " size " << size << " mode " << mode);
                const QImage shown = icon.pixmap(QSize(size, size), mode).toImage();
                const QImage expected = all.pixmap(QSize(size, size), mode).toImage();
                EXPECT_EQ(shown.size(), expected.size());
                EXPECT_TRUE(shown == expected);
                EXPECT_EQ(icon.actualSize(QSize(size, size), mode), all.actualSize(QSize(size, size), mode));
            }
        }
        QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied);
        // The copy shares its pixels with the first image until the fills below, which give each
        // image its own.
        QImage reference = painted;
        painted.fill(Qt::transparent);
        reference.fill(Qt::transparent);
        {
            // Both painters end with this block, before the two images are compared.
            QPainter p(&painted);
            icon.paint(&p, QRect(2, 3, 22, 22));
            QPainter q(&reference);
            all.paint(&q, QRect(2, 3, 22, 22));
        }
        EXPECT_TRUE(painted == reference) << "image " << image;
    }
}

}  // namespace
