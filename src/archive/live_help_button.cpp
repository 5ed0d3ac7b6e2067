/*
 * Small helpers that the archive windows share for their tool bars and live help. A toggle, an
 * opener or a bubble may be missing: nothing is then called, and toggle_live_help falls back on
 * the button's checked state.
 */
#include "archive/live_help_button.h"

#include "help/bubble_form.h"
#include "help/help_entries.h"
#include "looks/cursor_source.h"

#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace archive {

void show_live_help(QToolButton *button, const QList<QWidget *> &controls, bool on,
                    const looks::CursorSource *cursors)
{
    // Has to come first, because Qt ignores setChecked on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(on);
    const QCursor cursor = on ? looks::source_cursor(cursors, 14, Qt::WhatsThisCursor)
                              : looks::source_cursor(cursors, 5, Qt::ArrowCursor);
    for (QWidget *w : controls)
        w->setCursor(cursor);
}

bool toggle_live_help(const LiveHelpToggle &toggle, QToolButton *button)
{
    return toggle ? toggle() : button->isChecked();
}

void close_live_help_bubble(Tbubble_frm *bubble)
{
    if (bubble)
        bubble->close();
}

QToolButton *add_tool_button(QToolBar *bar, const QString &name, const QString &caption, int tag)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    // The tag is stored on the button itself, where 0 is the default.
    settings::set_help_id(b, tag);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

void open_help(const HelpOpener &opener)
{
    if (opener)
        opener();
}

}  // namespace archive
