// Draws the pictures of the resource bundle: the association icons and the
// splash bitmap. Run once by hand; its PNG output is committed beside it.
//   g++ -std=c++20 -fPIC draw_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_pictures
//   QT_QPA_PLATFORM=offscreen /tmp/draw_pictures resources/app
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

// All measures are fractions of r, so the same lock serves an icon of 28 pixels and the splash of
// 120 by 140. The shackle is drawn first, because the body has to cover the ends of its legs.
void draw_padlock(QPainter &p, const QRectF &r, const QColor &body, const QColor &shackle)
{
    const qreal w = r.width();
    const qreal h = r.height();
    QPen pen(shackle, w * 0.12);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF arc(r.left() + w * 0.25, r.top(), w * 0.5, h * 0.55);
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock, so this is
    // the upper half of the oval.
    p.drawArc(arc, 0, 180 * 16);
    // The legs run from the middle of the oval down to 0.45 of the height, a little past the
    // body's top edge at 0.42, so no gap shows between them.
    p.drawLine(QPointF(arc.left(), arc.center().y()), QPointF(arc.left(), r.top() + h * 0.45));
    p.drawLine(QPointF(arc.right(), arc.center().y()), QPointF(arc.right(), r.top() + h * 0.45));
    p.setPen(QPen(body.darker(160), w * 0.04));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(r.left() + w * 0.12, r.top() + h * 0.42, w * 0.76, h * 0.56), w * 0.08, w * 0.08);
    p.setBrush(body.darker(200));
    p.setPen(Qt::NoPen);
    // The round hole and the slot below overlap, as the slot starts at 0.66 of the height, just
    // under the hole's centre, and so they read as one keyhole.
    p.drawEllipse(QPointF(r.center().x(), r.top() + h * 0.65), w * 0.07, w * 0.07);
    p.drawRect(QRectF(r.center().x() - w * 0.03, r.top() + h * 0.66, w * 0.06, h * 0.18));
}

void draw_page(QPainter &p, const QRectF &r, const QColor &paper)
{
    QPainterPath page;
    // The outline leaves out the upper right corner, and a darker triangle drawn there looks like
    // the paper folded over. On the icons' page, 34 wide, the fold is about 9.5.
    const qreal fold = r.width() * 0.28;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 110), 1.5));
    p.setBrush(paper);
    p.drawPath(page);
    p.setBrush(paper.darker(115));
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.drawPath(corner);
}

// Any index other than 0 to 4 gives the archive box; main asks for it with 5.
QImage icon(int index)
{
    QImage img(48, 48, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before the shapes are drawn over
    // parts of it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF page(6, 2, 34, 44);
    switch (index) {
    case 0:  // the program
        draw_padlock(p, QRectF(4, 2, 40, 44), QColor(40, 110, 200), QColor(150, 160, 175));
        break;
    case 1:  // an encrypted container
        draw_page(p, page, QColor(235, 242, 255));
        draw_padlock(p, QRectF(18, 18, 28, 28), QColor(40, 110, 200), QColor(120, 130, 145));
        break;
    case 2:  // a container of the older format
        draw_page(p, page, QColor(245, 240, 225));
        draw_padlock(p, QRectF(18, 18, 28, 28), QColor(170, 120, 50), QColor(120, 130, 145));
        break;
    case 3:  // a key
        p.setPen(QPen(QColor(150, 120, 20), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 24), QPointF(44, 24));
        p.drawLine(QPointF(38, 24), QPointF(38, 32));
        p.drawLine(QPointF(44, 24), QPointF(44, 30));
        p.setBrush(QColor(230, 190, 40));
        // The bow comes last and covers the left end of the shaft: it reaches from 4 to 22, and
        // the shaft starts at 20. The thick pen is still set and gives it an outline of the same
        // width.
        p.drawEllipse(QPointF(13, 24), 9, 9);
        break;
    case 4:  // an older container, grey
        draw_page(p, page, QColor(230, 230, 230));
        draw_padlock(p, QRectF(18, 18, 28, 28), QColor(130, 130, 130), QColor(100, 100, 100));
        break;
    default: {  // an archive: a box with a clamp
        p.setPen(QPen(QColor(110, 70, 30), 1.5));
        p.setBrush(QColor(205, 160, 95));
        p.drawRect(QRectF(5, 14, 38, 30));
        p.setBrush(QColor(225, 185, 120));
        p.drawRect(QRectF(3, 8, 42, 8));
        p.setBrush(QColor(60, 130, 60));
        // Drawn after the box and the lid, so that the clamp runs over both, from the lid's top at
        // 8 to the box's bottom at 44.
        p.drawRect(QRectF(20, 8, 8, 36));
        break;
    }
    }
    return img;
}

QImage splash()
{
    QImage img(447, 221, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 447, 221);
    g.setColorAt(0, QColor(18, 42, 92));
    g.setColorAt(1, QColor(60, 130, 200));
    // The gradient covers every pixel, so this picture needs no clearing first.
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // Each line climbs 221 to the right over the full height. Starting at -221 makes the first one
    // end in the top left corner, so the stripes cover the left side too.
    for (int x = -221; x < 447; x += 14)
        p.drawLine(x, 221, x + 221, 0);
    draw_padlock(p, QRectF(28, 40, 120, 140), QColor(235, 240, 250), QColor(190, 200, 215));
    QFont title(QStringLiteral("Sans"), 40, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(165, 50, 270, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Morvane"));
    QFont slogan(QStringLiteral("Sans"), 10);
    p.setFont(slogan);
    p.setPen(QColor(220, 232, 250));
    p.drawText(QRectF(168, 118, 275, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Easy to use Maximum Encryption."));
    return img;
}

// The toolbar's background: a light paper grain.
QImage papera()
{
    QImage img(64, 38, QImage::Format_RGB32);
    img.fill(QColor(236, 232, 220));
    QPainter p(&img);
    // A fixed seed gives the same grain on each run. The products are meant to wrap at 32 bits,
    // which is well defined for unsigned numbers.
    quint32 seed = 12345;
    for (int i = 0; i < 900; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after very few steps, so the position is
        // taken from bit 8 upwards.
        const int x = int((seed >> 8) % 64);
        seed = seed * 1103515245u + 12345u;
        const int y = int((seed >> 8) % 38);
        // Shade lies between 0 and 23, so red goes from 222 down to 199 and no colour part can
        // leave its range.
        const int shade = int((seed >> 4) % 24);
        p.setPen(QColor(222 - shade, 218 - shade, 204 - shade));
        p.drawPoint(x, y);
    }
    return img;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // In each of these steps save stands before the test of ok, so one picture that fails does not
    // keep the others from being written; the exit code still tells of it.
    bool ok = splash().save(out + QStringLiteral("/splash.png"));
    ok = papera().save(out + QStringLiteral("/papera.png")) && ok;
    for (int i = 0; i <= 5; ++i)
        ok = icon(i).save(out + QStringLiteral("/icon%1.png").arg(i)) && ok;
    return ok ? 0 : 1;
}
