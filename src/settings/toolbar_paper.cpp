/*
 * Takes over a toolbar's background painting with an event filter, which chooses pattern or plain
 * colour anew at each paint, so a change of look shows at the next repaint. The filter is a child
 * of the bar and is destroyed with it.
 */
#include "settings/toolbar_paper.h"

#include "settings/main_window_link.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

namespace settings {

namespace {

class ToolbarPaper : public QObject {
public:
    ToolbarPaper(QToolBar *bar, const QColor &plain) : QObject(bar), bar_(bar), plain_(plain) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != bar_ || event->type() != QEvent::Paint)
            return false;
        // Loaded at the first paint, since a QPixmap needs the running GUI application.
        static const QPixmap paper(QStringLiteral(":/BITMAP/papera"));
        const auto &serious = main_window_link().serious_look;
        QPainter p(bar_);
        if (!paper.isNull() && !(serious && serious()))
            p.fillRect(bar_->rect(), QBrush(paper));
        else
            p.fillRect(bar_->rect(), plain_);
        // True keeps the bar's own paint code from running afterwards.
        return true;
    }

private:
    QToolBar *bar_;
    QColor plain_;
};

}  // namespace

void paper_toolbar(QToolBar *bar, const QColor &plain)
{
    if (!bar)
        return;
    bar->setMovable(false);
    bar->installEventFilter(new ToolbarPaper(bar, plain));
}

}  // namespace settings
