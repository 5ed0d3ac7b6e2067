/*
 * Builds and adjusts small pieces that several windows share: the stay-on-top style, activity
 * bars, button rows, toolbar buttons and menu items. New buttons and actions get object names, so
 * they can be looked up by name.
 */
#include "settings/window_helpers.h"

#include "settings/help_entries.h"
#include "settings/image_list.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QWidget>

namespace settings {

void set_stays_on_top(QWidget *w, bool on)
{
    // Leaving early when nothing changes spares the window a needless hide and show.
    if (!w || bool(w->windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing a window flag hides the window, so its visibility has to be read beforehand.
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        w->show();
}

int step_wrapping(int position, int step, int minimum, int maximum)
{
    // In a range of 0 to 100, position 95 with step 10 gives 105 and wraps to 5, while exactly 100
    // is kept. A result below the minimum becomes the minimum.
    const int next = position + step;
    if (next < minimum)
        return minimum;
    if (next > maximum) {
        const int span = maximum - minimum;
        // An empty range would divide by zero, so it yields the minimum.
        return span > 0 ? minimum + (next - minimum) % span : minimum;
    }
    return next;
}

void step_wrapping(QProgressBar *bar, int step)
{
    if (bar)
        bar->setValue(step_wrapping(bar->value(), step, bar->minimum(), bar->maximum()));
}

QHBoxLayout *ok_cancel_row(QWidget *dialog, const QString &ok_caption, QPushButton *&ok,
                           QPushButton *&cancel)
{
    ok = new QPushButton(ok_caption, dialog);
    ok->setObjectName("ok_btn");
    cancel = new QPushButton("&Cancel", dialog);
    cancel->setObjectName("cxl_btn");
    for (QPushButton *b : {ok, cancel})
        b->setAutoDefault(false);

    // The row has no parent yet; the caller has to add it to a layout.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QAction *add_toolbar_button(QToolBar *bar, const char *name, int image, const QString &caption,
                            const QString &hint, int help_id)
{
    QAction *a = bar->addAction(image_list_icon(image), caption);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    settings::set_help_id(a, help_id);
    // The action and the widget the bar made for it both get the name and help id, so either can
    // be found.
    if (QWidget *button = bar->widgetForAction(a)) {
        button->setObjectName(QLatin1String(name));
        settings::set_help_id(button, help_id);
    }
    return a;
}

QAction *add_menu_item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

void show_toolbar_captions(QToolBar *bar, bool on)
{
    if (!bar)
        return;
    bar->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    bar->setFixedHeight(on ? kToolbarHeightWithCaptions : kToolbarHeightWithoutCaptions);
}

}  // namespace settings
