#pragma once

// The toolbars' background. In the colourful look a toolbar is filled with
// the picture "papera" as a tiled brush; in the serious look (or when the
// picture is missing) with its plain colour.

#include <QColor>
#include <QPixmap>
#include <QToolBar>

#include <functional>

class QPainter;
class QRect;

namespace settings {

// The built-in picture ":/BITMAP/papera" (null when it cannot be loaded).
QPixmap toolbar_picture();
// The plain colour of a toolbar: red 221, green 227, blue 226.
QColor plain_toolbar_colour();
// Fills r with the background of the look.
void paint_toolbar_background(QPainter &p, const QRect &r, const QPixmap &picture, bool serious);

// A toolbar that paints that background. serious and picture are asked at
// every paint, so a change of the look shows at the next repaint.
class PatternToolBar : public QToolBar {
public:
    PatternToolBar(const QString &title, QWidget *parent, std::function<bool()> serious,
                   std::function<QPixmap()> picture = toolbar_picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<bool()> serious_;
    std::function<QPixmap()> picture_;
};

// Makes an existing toolbar paint that background, asking serious (the
// main window's look; the colourful look when empty) at every paint; its
// buttons paint over it.
void paper_toolbar(QToolBar *bar, std::function<bool()> serious);

}  // namespace settings
