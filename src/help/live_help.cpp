/*
 * Decides what a tooltip event shows. An event filter on the application object catches those sent
 * to widgets, climbs to the nearest control with a hint or help id, and asks the callback whether
 * live help is on. If it is, the bubble loads that control's id; otherwise the hint is drawn in a
 * table of fixed width. Nothing is routed until install() has run, which needs the QApplication to
 * exist.
 */
#include "help/live_help.h"

#include "help/bubble_form.h"
#include "help/help_entries.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace settings {

QWidget *hint_owner(QWidget *w)
{
    for (; w != nullptr; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty() || help_id(w) != 0)
            return w;
        // Stopping at the window keeps a dialog from borrowing the hint of its parent window.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void show_bubble_at_cursor(Tbubble_frm *bubble, int id)
{
    // Repeated events over the same control would otherwise close and reopen the bubble.
    if (bubble == nullptr || id == bubble->current_id())
        return;
    bubble->close();
    const QPoint m = QCursor::pos();
    bubble->load_show(m.x() - 15, m.y() - 25, id);
}

HintRouter::HintRouter(std::function<bool()> live_help_on, Tbubble_frm *bubble, QObject *parent)
    : QObject(parent), live_help_on_(std::move(live_help_on)), bubble_(bubble)
{
}

void HintRouter::install()
{
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 239));
    p.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(p);
    qApp->installEventFilter(this);
}

bool HintRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    QWidget *owner = hint_owner(static_cast<QWidget *>(watched));
    if (owner == nullptr)
        return QObject::eventFilter(watched, event);
    if (live_help_on_ && live_help_on_()) {
        QToolTip::hideText();
        show_bubble_at_cursor(bubble_, help_id(owner));
        return true;
    }
    // The owner was found by its help id alone; the event is still consumed.
    if (owner->toolTip().isEmpty())
        return true;
    // The hint is inserted last, so a "%1" in its text is not taken for a placeholder.
    const QString text = QStringLiteral("<table width=%1><tr><td>%2</td></tr></table>")
                             .arg(kHintWidth)
                             .arg(owner->toolTip().toHtmlEscaped());
    const QPoint at = static_cast<QHelpEvent *>(event)->globalPos() + QPoint(kHintOffset, 0);
    QToolTip::showText(at, text, owner, QRect(), kHintShowMs);
    return true;
}

}  // namespace settings
