/*
 * Fills toolbars with a tiled picture or a plain colour, through one shared painting function. A
 * toolbar gets it either by being a PatternToolBar or by having an event filter take over its
 * paint events.
 */
#include "looks/toolbar_background.h"

#include <QBrush>
#include <QEvent>
#include <QPainter>
#include <QRect>

namespace settings {

QPixmap toolbar_picture()
{
    // Loaded at the first call and kept, even when null, so the first call must come after the
    // application object exists.
    static const QPixmap picture(QStringLiteral(":/BITMAP/papera"));
    return picture;
}

QColor plain_toolbar_colour()
{
    return QColor(221, 227, 226);
}

void paint_toolbar_background(QPainter &p, const QRect &r, const QPixmap &picture, bool serious)
{
    if (!serious && !picture.isNull())
        p.fillRect(r, QBrush(picture));
    else
        p.fillRect(r, plain_toolbar_colour());
}

PatternToolBar::PatternToolBar(const QString &title, QWidget *parent, std::function<bool()> serious,
                               std::function<QPixmap()> picture)
    : QToolBar(title, parent), serious_(std::move(serious)), picture_(std::move(picture))
{
}

void PatternToolBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Without a serious function this toolbar takes the plain colour, whereas ToolbarPaper takes
    // the picture.
    paint_toolbar_background(p, rect(), picture_ ? picture_() : QPixmap(), !serious_ || serious_());
}

namespace {

class ToolbarPaper : public QObject {
public:
    ToolbarPaper(QToolBar *bar, std::function<bool()> serious) : QObject(bar), bar_(bar), serious_(std::move(serious))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != bar_ || event->type() != QEvent::Paint)
            return false;
        QPainter p(bar_);
        paint_toolbar_background(p, bar_->rect(), toolbar_picture(), serious_ && serious_());
        // Returning true keeps the bar's own paintEvent from running over the background; the
        // buttons are widgets with paint events of their own.
        return true;
    }

private:
    QToolBar *bar_;
    std::function<bool()> serious_;
};

}  // namespace

void paper_toolbar(QToolBar *bar, std::function<bool()> serious)
{
    if (!bar)
        return;
    bar->setMovable(false);
    // The filter is a child of the bar and is deleted with it.
    bar->installEventFilter(new ToolbarPaper(bar, std::move(serious)));
}

}  // namespace settings
