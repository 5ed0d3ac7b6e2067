/*
 * Compares a style that keeps its standard icons with the base style it draws from. Sharing is
 * judged by QIcon::cacheKey, which is equal for copies of one icon, and looks are judged by
 * pixels. Plain requests share one icon, requests with a widget or an option follow rules of their
 * own, and an icon must still draw once its style is gone.
 */
#include "app/standard_icons.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStyleOption>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Both sides are brought to one format because QImage counts images of different formats as
// unequal, even when they look the same.
QImage picture(const QIcon &icon, int size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Our icons draw exactly what the base style draws, at every size asked.
TEST(StandardIconStyle, IconsDrawAsTheBaseStyle)
{
    app::StandardIconStyle style;
    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_DirIcon,        QStyle::SP_DirOpenIcon,         QStyle::SP_FileIcon,
        QStyle::SP_FileLinkIcon,   QStyle::SP_ComputerIcon,        QStyle::SP_DriveHDIcon,
        QStyle::SP_DirHomeIcon,    QStyle::SP_BrowserReload,       QStyle::SP_FileDialogToParent,
        QStyle::SP_ArrowBack,      QStyle::SP_TitleBarMinButton,   QStyle::SP_TitleBarShadeButton,
        QStyle::SP_ToolBarHorizontalExtensionButton,
    };
    for (const QStyle::StandardPixmap sp : icons) {
        SCOPED_TRACE(int(sp));
        const QIcon ours = style.standardIcon(sp);
        const QIcon base = style.baseStyle()->standardIcon(sp);
        // Two null icons would agree in all the comparisons below, so a missing icon has to stop
        // the test here.
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.availableSizes(), base.availableSizes());
        for (const int size : {16, 24, 32}) {
            SCOPED_TRACE(size);
            EXPECT_EQ(ours.actualSize(QSize(size, size)), base.actualSize(QSize(size, size)));
            EXPECT_EQ(picture(ours, size), picture(base, size));
        }
    }
}

TEST(StandardIconStyle, AnIconIsMadeOnceAndSharedAfterwards)
{
    app::StandardIconStyle style;
    const QIcon first = style.standardIcon(QStyle::SP_DirIcon);
    const QIcon again = style.standardIcon(QStyle::SP_DirIcon);
    // Equal keys from two separate requests show that the second was answered with the first one's
    // icon. The file icon's different key shows that icons are kept apart by kind.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_NE(first.cacheKey(), style.standardIcon(QStyle::SP_FileIcon).cacheKey());

    // A copy changed by its holder leaves the shared icon alone.
    QIcon changed = style.standardIcon(QStyle::SP_DirIcon);
    QPixmap red(8, 8);
    red.fill(Qt::red);
    // Adding a pixmap detaches this copy from the data it shares, which gives it a new key. The
    // style is then asked again, to show that its own icon did not take the red picture.
    changed.addPixmap(red);
    EXPECT_NE(changed.cacheKey(), first.cacheKey());
    EXPECT_EQ(picture(style.standardIcon(QStyle::SP_DirIcon), 16),
              picture(style.baseStyle()->standardIcon(QStyle::SP_DirIcon), 16));
}

// A request with a widget or an option is the base style's own answer,
// except for the toolbars' extension icon, kept per direction.
TEST(StandardIconStyle, RequestsWithAWidgetOrAnOption)
{
    app::StandardIconStyle style;
    QPushButton widget;
    QStyleOption option;
    option.initFrom(&widget);
    // The same request is made twice, and different keys mean that two separate icons were made,
    // so nothing was kept between them.
    EXPECT_NE(style.standardIcon(QStyle::SP_DirIcon, nullptr, &widget).cacheKey(),
              style.standardIcon(QStyle::SP_DirIcon, nullptr, &widget).cacheKey());
    EXPECT_NE(style.standardIcon(QStyle::SP_DirIcon, &option).cacheKey(),
              style.standardIcon(QStyle::SP_DirIcon, &option).cacheKey());

    const auto extension = QStyle::SP_ToolBarHorizontalExtensionButton;
    option.direction = Qt::LeftToRight;
    const QIcon left = style.standardIcon(extension, &option);
    // The same option asked twice gives one icon, unlike the folder icon above.
    EXPECT_EQ(left.cacheKey(), style.standardIcon(extension, &option).cacheKey());
    option.direction = Qt::RightToLeft;
    const QIcon right = style.standardIcon(extension, &option);
    EXPECT_NE(left.cacheKey(), right.cacheKey());
    EXPECT_EQ(picture(right, 16), picture(style.baseStyle()->standardIcon(extension, &option), 16));
    // One option object serves both directions, so it must be turned back before the base style is
    // asked for the picture that left is compared with.
    option.direction = Qt::LeftToRight;
    EXPECT_EQ(picture(left, 16), picture(style.baseStyle()->standardIcon(extension, &option), 16));
}

// Icons handed out stay drawable after the style that made them is gone.
TEST(StandardIconStyle, IconsOutliveTheirStyle)
{
    QIcon icon;
    {
        // The inner block destroys the style before the icon is drawn, so an icon that still
        // leaned on the style would fail here. The application's style supplies the picture to
        // compare, as the local one can no longer be asked.
        app::StandardIconStyle style;
        icon = style.standardIcon(QStyle::SP_DirIcon);
    }
    EXPECT_EQ(picture(icon, 16), picture(QApplication::style()->standardIcon(QStyle::SP_DirIcon), 16));
}

}  // namespace
