#include "settings/window_helpers.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace settings {

void set_stays_on_top(QWidget *w, bool on)
{
    if (!w || bool(w->windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        w->show();
}

int step_wrapping(int position, int step, int minimum, int maximum)
{
    const int next = position + step;
    if (next < minimum)
        return minimum;
    if (next > maximum) {
        const int span = maximum - minimum;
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

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace settings
