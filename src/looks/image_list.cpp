/*
 * Draws the program's icons in code, so no image files are loaded here. Helpers such as padlock()
 * and page() paint parts on a 32 x 32 canvas, and kPainters combines them into pictures found by
 * number. image_list_picture() scales that canvas to the asked size and caches the pixmap;
 * image_list_icon() wraps a number in an engine that fetches sizes on demand. The round program
 * icon has its own 66-unit canvas and uses neither table nor cache. Pixmaps need the GUI
 * application to exist, and the cache has no lock, so calls belong on the GUI thread.
 */
#include "looks/image_list.h"

#include <QHash>
#include <QIconEngine>
#include <QRadialGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace settings {

namespace {

const QColor kBlue(40, 100, 200);
const QColor kNavy(0, 0, 128);
const QColor kGreen(30, 150, 60);
const QColor kRed(200, 50, 40);
const QColor kBrown(160, 110, 40);
const QColor kGrey(120, 125, 135);
const QColor kFolder(235, 190, 70);

// Every shape is drawn on a 32 x 32 canvas.
void padlock(QPainter &p, QRectF r, const QColor &body, bool open)
{
    // Measures are fractions of r, so the same lock serves as a whole icon and as a corner mark.
    // The shackle is painted first: its legs run down to 0.5 of the height and the body, which
    // starts at 0.45, covers their ends.
    const qreal w = r.width();
    const qreal h = r.height();
    QPen pen(kGrey, w * 0.13, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF arc(r.left() + w * 0.22, r.top(), w * 0.56, h * 0.6);
    // An open lock moves the shackle right by 0.3 of the width and drops its left leg. The right
    // leg then hangs at 0.22 + 0.56 + 0.3 = 1.08 of the width, clear of the body, which ends at
    // 0.92; an open lock therefore reaches past r on the right.
    const qreal shift = open ? w * 0.3 : 0;
    // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock, so this is the
    // upper half of the ellipse.
    p.drawArc(arc.translated(shift, 0), 0, 180 * 16);
    p.drawLine(QPointF(arc.right() + shift, arc.center().y()), QPointF(arc.right() + shift, r.top() + h * 0.5));
    if (!open)
        p.drawLine(QPointF(arc.left(), arc.center().y()), QPointF(arc.left(), r.top() + h * 0.5));
    p.setPen(QPen(body.darker(170), w * 0.05));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(r.left() + w * 0.08, r.top() + h * 0.45, w * 0.84, h * 0.55), w * 0.1, w * 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(body.darker(220));
    p.drawEllipse(QPointF(r.center().x(), r.top() + h * 0.68), w * 0.08, w * 0.08);
}

void page(QPainter &p, QRectF r, const QColor &paper = QColor(250, 250, 255))
{
    QPainterPath path;
    // The same length is taken off the top and the right edge, which makes the cut corner run at
    // 45 degrees: 5.4 units on a page 18 wide.
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(QColor(80, 85, 100), 1.5));
    p.setBrush(paper);
    p.drawPath(path);
    for (int i = 1; i <= 3; ++i) {
        // The three text lines fall at 0.42, 0.59 and 0.76 of the height. Their 3-unit side
        // margins are fixed and do not follow the size of r.
        const qreal y = r.top() + r.height() * (0.25 + i * 0.17);
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

void folder(QPainter &p, QRectF r, const QColor &c = kFolder)
{
    p.setPen(QPen(c.darker(160), 1.5));
    // The tab goes down first, in a darker shade; the front covers it from 0.18 of the height on,
    // so only its top strip stays visible.
    p.setBrush(c.darker(115));
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.45, r.height() * 0.3), 2, 2);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.18, r.width(), r.height() * 0.82), 2, 2);
}

void badge(QPainter &p, QPointF centre, qreal radius, const QColor &c, const QString &text)
{
    p.setPen(QPen(c.darker(150), 1.5));
    p.setBrush(c);
    p.drawEllipse(centre, radius, radius);
    QFont f = p.font();
    f.setBold(true);
    // The pixel size is in canvas units, so the letter shrinks with the icon: radius 8 gives 12,
    // and radius 13 gives 19 because 19.5 is truncated. The bold font stays set on the painter
    // after the call.
    f.setPixelSize(int(radius * 1.5));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2), Qt::AlignCenter, text);
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &c)
{
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // This line runs backwards, from the tip to the start, so turning it 35 degrees either way
    // gives the two strokes of the head. For an arrow from (14, 16) to (30, 16) its angle is 180,
    // and the strokes end near (25.1, 12.6) and (25.1, 19.4).
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(6);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(6);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void check(QPainter &p, QRectF r, const QColor &c = kGreen)
{
    p.setPen(QPen(c, r.width() * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath() fills even an open path, so a brush left by an earlier helper, such as folder(),
    // would colour the inside of the tick.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.1, r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.4, r.bottom() - r.height() * 0.12);
    path.lineTo(r.right() - r.width() * 0.05, r.top() + r.height() * 0.12);
    p.drawPath(path);
}

void frame_window(QPainter &p, QRectF r)
{
    p.setPen(QPen(kNavy, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(r);
    // The title bar is 5 units high whatever the height of r.
    p.setBrush(kBlue);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 5));
}

void gear(QPainter &p, QPointF c, qreal r, const QColor &col)
{
    p.setPen(QPen(col.darker(150), 1.2));
    p.setBrush(col);
    QPainterPath path;
    // Sixteen steps of 22.5 degrees alternate between the full radius and 0.72 of it, which gives
    // eight teeth. Step 0 spans -11.25 to 11.25 degrees; the line from one step's end to the next
    // step's start forms the flank of a tooth.
    for (int i = 0; i < 16; ++i) {
        const qreal radius = (i % 2 == 0) ? r : r * 0.72;
        const qreal a1 = (i * 22.5 - 11.25) * M_PI / 180;
        const qreal a2 = (i * 22.5 + 11.25) * M_PI / 180;
        const QPointF p1(c.x() + radius * std::cos(a1), c.y() + radius * std::sin(a1));
        const QPointF p2(c.x() + radius * std::cos(a2), c.y() + radius * std::sin(a2));
        if (i == 0)
            path.moveTo(p1);
        else
            path.lineTo(p1);
        path.lineTo(p2);
    }
    path.closeSubpath();
    // A path fills by the odd-even rule unless told otherwise, so this inner circle becomes a hole
    // showing what lies behind the gear.
    path.addEllipse(c, r * 0.3, r * 0.3);
    p.drawPath(path);
}

void box(QPainter &p, QRectF r, const QColor &c)
{
    p.setPen(QPen(c.darker(170), 1.5));
    p.setBrush(c);
    p.drawRect(r);
    p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.3), QPointF(r.right(), r.top() + r.height() * 0.3));
}

void envelope(QPainter &p, QRectF r)
{
    p.setPen(QPen(kNavy, 1.5));
    p.setBrush(QColor(255, 250, 225));
    p.drawRect(r);
    // Both flap lines meet 2 units below the centre, so the flap looks folded down.
    p.drawLine(r.topLeft(), QPointF(r.center().x(), r.center().y() + 2));
    p.drawLine(r.topRight(), QPointF(r.center().x(), r.center().y() + 2));
}

void monitor(QPainter &p, QRectF r)
{
    p.setPen(QPen(QColor(60, 60, 70), 1.5));
    p.setBrush(QColor(90, 160, 230));
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.72), 2, 2);
    p.setBrush(QColor(60, 60, 70));
    // The stand spans 0.72 to 0.88 of the height and the foot takes the last 3 units. At a height
    // of 27 that leaves a gap of 0.24 between them, which the 1.5-unit outlines close; a much
    // taller r would show it.
    p.drawRect(QRectF(r.center().x() - 3, r.top() + r.height() * 0.72, 6, r.height() * 0.16));
    p.drawRect(QRectF(r.center().x() - 8, r.bottom() - 3, 16, 3));
}

// The painter of each picture, by its number (or a run of numbers that one
// painter tells apart by index). Numbers no control uses have none.
struct Painter {
    // Both ends of the run are inclusive; a single picture has first equal to last. paint gets the
    // number asked for, which lets a run such as 54 to 55 vary its drawing.
    int first;
    int last;
    void (*paint)(QPainter &p, int index);
};

// painter_of() takes the first row whose run holds the number, so runs must not overlap, or the
// later row is never reached for the shared numbers. The lambdas capture nothing, which is what
// lets them convert to plain function pointers. Within one picture the helpers leave their pen,
// brush and font set, so each step should set what it relies on.
const Painter kPainters[] = {
    {0, 0, [](QPainter &p, int) {  // encrypt
        padlock(p, QRectF(4, 1, 24, 30), kBlue, false);
    }},
    {1, 1, [](QPainter &p, int) {  // decrypt to a file
        page(p, QRectF(2, 2, 18, 26));
        padlock(p, QRectF(13, 11, 18, 20), kGreen, true);
    }},
    {2, 2, [](QPainter &p, int) {  // decrypt to memory
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(QColor(70, 80, 90));
        p.drawRect(QRectF(2, 6, 20, 14));
        // Five pins above and five below, at x = 4, 8, 12, 16 and 20. The lock is painted after
        // them and overlaps the lower right corner.
        for (int x = 4; x <= 20; x += 4) {
            p.drawLine(QPointF(x, 2), QPointF(x, 6));
            p.drawLine(QPointF(x, 20), QPointF(x, 24));
        }
        padlock(p, QRectF(13, 11, 18, 20), kGreen, true);
    }},
    {3, 3, [](QPainter &p, int) {  // options
        gear(p, QPointF(16, 16), 13, QColor(150, 155, 170));
    }},
    {4, 4, [](QPainter &p, int) {  // logs
        page(p, QRectF(6, 2, 20, 28));
    }},
    {5, 5, [](QPainter &p, int) {
        page(p, QRectF(6, 2, 20, 28), QColor(255, 245, 220));
    }},
    {6, 6, [](QPainter &p, int) {  // dock
        frame_window(p, QRectF(2, 4, 28, 24));
        p.fillRect(QRectF(19, 10, 10, 17), QColor(255, 200, 90));
    }},
    {7, 7, [](QPainter &p, int) {  // undock
        frame_window(p, QRectF(2, 4, 22, 24));
        p.setPen(QPen(kNavy, 1.5));
        p.setBrush(QColor(255, 200, 90));
        p.drawRect(QRectF(18, 14, 12, 16));
    }},
    {8, 9, [](QPainter &p, int index) {  // live help, off and on
        const QColor c = index == 8 ? QColor(255, 250, 200) : QColor(255, 170, 60);
        p.setPen(QPen(kNavy, 1.5));
        p.setBrush(c);
        QPainterPath b;
        b.addRoundedRect(QRectF(2, 3, 28, 20), 7, 7);
        QPainterPath tail;
        tail.moveTo(8, 20);
        tail.lineTo(6, 30);
        tail.lineTo(15, 21);
        tail.closeSubpath();
        // Uniting the bubble with its tail gives one outline; drawn separately, the border of each
        // would cut across the join.
        p.drawPath(b.united(tail));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(QRectF(2, 3, 28, 20), Qt::AlignCenter, QStringLiteral("?"));
    }},
    {10, 10, [](QPainter &p, int) {  // exit
        p.setPen(QPen(QColor(110, 70, 30), 1.5));
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(4, 2, 14, 28));
        arrow(p, QPointF(14, 16), QPointF(30, 16), kRed);
    }},
    {11, 11, [](QPainter &p, int) {  // about
        badge(p, QPointF(16, 16), 13, kBlue, QStringLiteral("i"));
    }},
    {12, 12, [](QPainter &p, int) {  // help
        badge(p, QPointF(16, 16), 13, kGreen, QStringLiteral("?"));
    }},
    {13, 13, [](QPainter &p, int) {  // wipe
        page(p, QRectF(3, 2, 18, 24));
        p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(29, 29));
        p.drawLine(QPointF(29, 16), QPointF(16, 29));
    }},
    {14, 14, [](QPainter &p, int) {  // decompress
        box(p, QRectF(6, 14, 20, 16), kBrown.lighter(140));
        arrow(p, QPointF(16, 14), QPointF(6, 2), kGreen);
        arrow(p, QPointF(16, 14), QPointF(26, 2), kGreen);
    }},
    {15, 15, [](QPainter &p, int) {  // compress
        box(p, QRectF(6, 14, 20, 16), kBrown.lighter(140));
        arrow(p, QPointF(5, 1), QPointF(14, 12), kBlue);
        arrow(p, QPointF(27, 1), QPointF(18, 12), kBlue);
    }},
    {kCheckImage, kCheckImage, [](QPainter &p, int) {
        check(p, QRectF(4, 4, 24, 24));
    }},
    {17, 17, [](QPainter &p, int) {  // folder information
        folder(p, QRectF(2, 6, 24, 20));
        badge(p, QPointF(24, 22), 8, kBlue, QStringLiteral("i"));
    }},
    {18, 18, [](QPainter &p, int) {  // new folder
        folder(p, QRectF(2, 6, 24, 20));
        badge(p, QPointF(24, 22), 8, kGreen, QStringLiteral("+"));
    }},
    {19, 20, [](QPainter &p, int) {
        // Both numbers of this run show the same folder, so index is ignored.
        folder(p, QRectF(2, 6, 28, 22));
    }},
    {21, 21, [](QPainter &p, int) {  // select the files
        page(p, QRectF(3, 2, 18, 24));
        check(p, QRectF(14, 14, 16, 16));
    }},
    {22, 22, [](QPainter &p, int) {  // select with the subfolders
        folder(p, QRectF(2, 4, 22, 18));
        check(p, QRectF(14, 14, 16, 16));
    }},
    {23, 23, [](QPainter &p, int) {  // containing folder
        folder(p, QRectF(2, 6, 28, 22));
        arrow(p, QPointF(16, 24), QPointF(16, 12), kNavy);
    }},
    {24, 24, [](QPainter &p, int) {  // MP3 tag
        p.setPen(QPen(kNavy, 2.5));
        p.drawLine(QPointF(12, 24), QPointF(12, 5));
        p.drawLine(QPointF(12, 5), QPointF(26, 3));
        p.drawLine(QPointF(26, 3), QPointF(26, 21));
        p.setBrush(kNavy);
        p.drawEllipse(QPointF(9, 25), 4, 3);
        p.drawEllipse(QPointF(23, 22), 4, 3);
    }},
    {25, 25, [](QPainter &p, int) {  // thumbnails
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                // The tiles are 12 units wide at a step of 14, leaving gaps of 2 and ending at 3 +
                // 14 + 12 = 29. Columns vary the red and rows the blue, so all four differ in
                // colour.
                p.setPen(QPen(kNavy, 1.2));
                p.setBrush(QColor(120 + 40 * c, 170, 220 - 40 * r));
                p.drawRect(QRectF(3 + c * 14, 3 + r * 14, 12, 12));
            }
    }},
    {30, 30, [](QPainter &p, int) {  // drive
        p.setPen(QPen(QColor(60, 60, 70), 1.5));
        p.setBrush(QColor(190, 195, 205));
        p.drawRoundedRect(QRectF(2, 10, 28, 14), 3, 3);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(24, 17), 2, 2);
    }},
    {31, 31, [](QPainter &p, int) {  // open with the desktop
        frame_window(p, QRectF(2, 4, 24, 22));
        arrow(p, QPointF(12, 22), QPointF(29, 8), kGreen);
    }},
    {32, 32, [](QPainter &p, int) {  // view contents
        page(p, QRectF(3, 2, 18, 24));
        p.setPen(QPen(QColor(60, 60, 70), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23, 23), QPointF(30, 30));
        p.setPen(QPen(QColor(60, 60, 70), 2));
        // The lens is slightly transparent, alpha 200 of 255, so the page behind it shows through
        // faintly.
        p.setBrush(QColor(200, 230, 255, 200));
        p.drawEllipse(QPointF(19, 19), 6, 6);
    }},
    {33, 33, [](QPainter &p, int) {  // self-extracting file
        box(p, QRectF(3, 8, 22, 20), kBrown.lighter(140));
        gear(p, QPointF(24, 9), 7, QColor(150, 155, 170));
    }},
    {34, 34, [](QPainter &p, int) {  // full size window
        frame_window(p, QRectF(3, 3, 26, 26));
    }},
    {35, 35, [](QPainter &p, int) {  // minimize
        p.setPen(QPen(kNavy, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 26), QPointF(26, 26));
    }},
    {36, 36, [](QPainter &p, int) {  // iconify
        frame_window(p, QRectF(2, 2, 20, 18));
        p.setPen(QPen(kNavy, 1.5));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(18, 18, 12, 12));
    }},
    {37, 37, [](QPainter &p, int) {  // encrypted file information
        padlock(p, QRectF(2, 1, 20, 26), kBlue, false);
        badge(p, QPointF(24, 23), 8, kGreen, QStringLiteral("i"));
    }},
    {38, 38, [](QPainter &p, int) {  // older format
        padlock(p, QRectF(4, 1, 24, 30), kBrown, false);
    }},
    {39, 39, [](QPainter &p, int) {  // contact
        envelope(p, QRectF(2, 7, 28, 19));
    }},
    {40, 40, [](QPainter &p, int) {  // self-extracting file by mail
        envelope(p, QRectF(2, 3, 24, 16));
        box(p, QRectF(14, 16, 16, 14), kBrown.lighter(140));
    }},
    {41, 41, [](QPainter &p, int) {  // desktop
        monitor(p, QRectF(2, 3, 28, 27));
    }},
    // The picture viewer's and the thumbnails window's toolbars.
    {50, 50, [](QPainter &p, int) {  // previous picture
        arrow(p, QPointF(28, 16), QPointF(4, 16), kNavy);
    }},
    {51, 51, [](QPainter &p, int) {  // next picture
        arrow(p, QPointF(4, 16), QPointF(28, 16), kNavy);
    }},
    {52, 52, [](QPainter &p, int) {  // full size
        frame_window(p, QRectF(3, 3, 26, 26));
        arrow(p, QPointF(12, 20), QPointF(6, 26), kBlue);
        arrow(p, QPointF(20, 14), QPointF(26, 8), kBlue);
    }},
    {53, 53, [](QPainter &p, int) {  // fit
        frame_window(p, QRectF(3, 3, 26, 26));
        arrow(p, QPointF(6, 26), QPointF(13, 19), kGreen);
        arrow(p, QPointF(26, 8), QPointF(19, 15), kGreen);
    }},
    {54, 55, [](QPainter &p, int index) {  // zoom in and out
        p.setPen(QPen(QColor(60, 60, 70), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 20), QPointF(29, 29));
        p.setPen(QPen(QColor(60, 60, 70), 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QPointF(13, 13), 10, 10);
        p.setPen(QPen(kNavy, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 13), QPointF(18, 13));
        // The horizontal stroke is shared; the vertical one turns the minus into a plus for 54,
        // while 55 keeps the minus.
        if (index == 54)
            p.drawLine(QPointF(13, 8), QPointF(13, 18));
    }},
    {56, 56, [](QPainter &p, int) {  // colour tools
        p.setPen(QPen(QColor(60, 60, 70), 1.2));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(11, 11), 8, 8);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(21, 11), 8, 8);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(16, 20), 8, 8);
    }},
    {57, 57, [](QPainter &p, int) {  // slide show
        p.setPen(QPen(kNavy, 1.5));
        p.setBrush(kGreen);
        QPainterPath play;
        play.moveTo(8, 4);
        play.lineTo(28, 16);
        play.lineTo(8, 28);
        play.closeSubpath();
        p.drawPath(play);
    }},
    {58, 58, [](QPainter &p, int) {  // full screen
        monitor(p, QRectF(2, 3, 28, 27));
        p.setPen(QPen(Qt::white, 2));
        // No brush is set here, so the rectangle is filled with the dark grey that monitor() set
        // last. Changing the final brush in monitor() changes this picture too.
        p.drawRect(QRectF(7, 7, 18, 11));
    }},
    {59, 59, [](QPainter &p, int) {  // clear the thumbnails
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                p.setPen(QPen(kGrey, 1.2));
                p.setBrush(QColor(225, 230, 240));
                p.drawRect(QRectF(3 + c * 14, 3 + r * 14, 12, 12));
            }
        p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
    }},
    {60, 61, [](QPainter &p, int index) {  // stick to the main window's left or right edge
        const bool left = index == 60;
        p.setPen(QPen(kNavy, 1.5));
        p.setBrush(QColor(190, 200, 220));
        // The two pictures mirror each other on the 32-unit canvas: the bar at 3 with width 8
        // becomes 32 - 3 - 8 = 21, and the arrow from 29 to 13 becomes 3 to 19.
        p.drawRect(QRectF(left ? 3 : 21, 3, 8, 26));
        arrow(p, QPointF(left ? 29 : 3, 16), QPointF(left ? 13 : 19, 16), kBlue);
    }},
    {62, 62, [](QPainter &p, int) {  // stuck
        p.setPen(QPen(QColor(60, 60, 70), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 18), QPointF(16, 30));
        p.setPen(QPen(kRed.darker(150), 1.5));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(16, 11), 9, 9);
    }},
};

const Painter *painter_of(int index)
{
    for (const Painter &painter : kPainters)
        if (index >= painter.first && index <= painter.last)
            return &painter;
    return nullptr;
}

}  // namespace

bool image_list_has(int index)
{
    return painter_of(index) != nullptr;
}

QPixmap image_list_picture(int index, int size)
{
    // An unknown number or a size below 1 gives a null pixmap and leaves the cache untouched.
    if (!image_list_has(index) || size <= 0)
        return {};
    // Entries are never dropped, so a picture is drawn once for each size and then kept for the
    // rest of the run.
    static QHash<quint64, QPixmap> cache;
    // The number fills the upper 32 bits and the size the lower, so no two pairs share a key:
    // picture 2 at size 24 gives 2 * 2^32 + 24. The cast comes before the shift because shifting a
    // 32-bit int by 32 is undefined.
    const quint64 key = (quint64(index) << 32) | quint64(size);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pm(size, size);
    // A new pixmap's content is undefined, and this fill also gives it the alpha channel the
    // icon's background needs.
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before pm is copied into the
        // cache.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(size / 32.0, size / 32.0);
        // The lookup cannot give null, since image_list_has() passed above. The painter is new for
        // each picture, so pen, brush and font settings do not carry over to the next one.
        painter_of(index)->paint(p, index);
    }
    cache.insert(key, pm);
    return pm;
}

namespace {

// Keep these ascending: drawn_for() takes the first size that is large enough and falls back to
// the last. They must also stay distinct multiples of 8, because size / 8 is the bit that marks a
// size as drawn.
constexpr int kIconSizes[] = {16, 24, 32};

// An icon of the list at 16, 24 and 32 pixels that draws a size only when it
// is first shown: most controls show one size, many none during a run. The
// size drawn for a request is the one an icon holding all three would pick
// (the smallest at least as large, else the largest); the rest, other modes
// and scaling included, is Qt's own icon over the sizes drawn so far.
class ListIconEngine : public QIconEngine {
public:
    explicit ListIconEngine(int index) : index_(index) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // rect is in logical units, so the device's pixel ratio is applied before a size is
        // picked: 16 x 16 on a screen with ratio 2 uses the 32-pixel drawing.
        drawn_for(rect.size() * painter->device()->devicePixelRatio()).paint(painter, rect, Qt::AlignCenter,
                                                                              mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn_for(size).actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn_for(size).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The scaled size only picks the drawing, so 16 at a scale of 1.5 takes the 24-pixel one.
        // Size and scale are then passed on separately for Qt to apply.
        return drawn_for(size * scale).pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // Lists what can be drawn, not what has been, so asking for the sizes draws nothing.
        QList<QSize> sizes;
        for (int s : kIconSizes)
            sizes << QSize(s, s);
        return sizes;
    }
    // An engine is made only for a number that has a painter, so it has a picture to give even
    // while icon_ is still empty.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("morvane-image-list"); }
    // The copy starts with no sizes drawn. It fetches them again through image_list_picture(),
    // whose cache spares a second drawing. The caller owns the copy.
    QIconEngine *clone() const override { return new ListIconEngine(index_); }

private:
    // Qt's icon with the size that a request of size pixels takes.
    QIcon &drawn_for(const QSize &size)
    {
        // The longer side decides: a request of 20 x 12 takes the 24-pixel drawing, and one of 48
        // x 48 falls back to 32.
        const int wanted = qMax(size.width(), size.height());
        int pick = kIconSizes[std::size(kIconSizes) - 1];
        for (int s : kIconSizes)
            if (s >= wanted) {
                pick = s;
                break;
            }
        // Sizes 16, 24 and 32 map to bits 2, 3 and 4, so drawn_ is 28 once all three are there.
        // The test keeps the same pixmap from being added to icon_ twice.
        const int bit = pick / 8;
        if (!(drawn_ & (1 << bit))) {
            drawn_ |= 1 << bit;
            icon_.addPixmap(image_list_picture(index_, pick));
        }
        return icon_;
    }

    int index_;
    // Holds exactly the sizes marked in drawn_; the two change together in drawn_for().
    QIcon icon_;
    int drawn_ = 0;
};

}  // namespace

QIcon image_list_icon(int index)
{
    // The null icon lets a caller test isNull(), which an icon built on the engine would answer
    // with false for a number without a picture.
    if (!image_list_has(index))
        return QIcon();
    // The QIcon takes ownership of the engine and deletes it with its last copy.
    return QIcon(new ListIconEngine(index));
}

QPixmap floating_icon_picture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // This canvas is 66 units wide, so the circle from 2 to 64 keeps room for its outline at any
    // size.
    p.scale(size / 66.0, size / 66.0);
    // The light sits up and left of the circle's centre (33, 33), about 13 units away. With the
    // circle's radius of 31, the far rim is about 44 from it, so the darkest blue is reached just
    // there.
    QRadialGradient g(QPointF(26, 22), 44);
    g.setColorAt(0, QColor(200, 225, 255));
    g.setColorAt(1, QColor(30, 80, 170));
    p.setPen(QPen(kNavy, 2));
    p.setBrush(g);
    p.drawEllipse(QRectF(2, 2, 62, 62));
    // Centres the 32 x 40 lock on the circle: 17 + 16 and 13 + 20 are both 33.
    p.translate(17, 13);
    p.scale(1.0, 1.0);
    padlock(p, QRectF(0, 0, 32, 40), QColor(250, 200, 60), false);
    return pm;
}

QIcon program_icon()
{
    // Built at the first call and shared by later ones, so that call must come after the
    // application object exists. All five sizes are drawn at once here, unlike the icons of the
    // list.
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64})
            i.addPixmap(floating_icon_picture(size));
        return i;
    }();
    return icon;
}

}  // namespace settings
