/*
 * Paints a strip of three text panels, 18 pixels high. A changed string is stored and schedules a
 * repaint, and painting then walks the panels from left to right, placing each one where the
 * widths before it end.
 */
#include "browser/status_panels.h"

#include <QPainter>

namespace browser {

StatusPanels::StatusPanels(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sb1"));
    setFixedHeight(18);
}

void StatusPanels::set_text(int panel, const QString &text)
{
    if (panel < 0 || panel > 2 || texts_[panel] == text)
        return;
    texts_[panel] = text;
    update();
}

int StatusPanels::panel_width(int panel) const
{
    if (panel == 0)
        return 223;
    if (panel == 1)
        return 118;
    // At a widget width of 600 the last panel gets 259; at 300 the minimum of 50 applies and it
    // starts beyond the right edge.
    return qMax(50, width() - 223 - 118);
}

QSize StatusPanels::sizeHint() const
{
    return QSize(223 + 118 + 50, 18);
}

void StatusPanels::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    QFont f = font();
    f.setPointSize(7);
    f.setBold(false);
    f.setItalic(false);
    p.setFont(f);
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        const QRect r(x, 0, panel_width(i), height());
        p.setPen(face.darker(130));
        // An outline covers one pixel more than the rectangle's size each way, hence the
        // reduction.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const bool loading = texts_[i] == QLatin1String("Loading preview");
        if (loading)
            p.fillRect(r.adjusted(1, 1, -1, -1), QColor(255, 255, 255));
        p.setPen(loading ? QColor(128, 0, 0) : QColor(128, 128, 128));
        p.save();
        // Long text must not run over the border; restore() lifts the clip before the next panel.
        p.setClipRect(r.adjusted(1, 1, -1, -1));
        p.drawText(r.adjusted(3, 1, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, texts_[i]);
        p.restore();
        x += r.width();
    }
}

}  // namespace browser
