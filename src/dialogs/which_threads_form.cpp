/*
 * Keeps a small always-on-top list of workers in step with a ThreadList. A text arrives through
 * the registered handle; handle_command applies it, refreshes the list widget, shows, hides or
 * closes the window and updates the status line. The ThreadList holds the real state and the
 * widget is a copy, which show_entries brings up to date after a change.
 */
#include "dialogs/which_threads_form.h"

#include "looks/window_state.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

Twhich_threads_frm::Twhich_threads_frm(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName("which_threads_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Flying Threads.");
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *heading = new QLabel("List of Threads in operation now.", this);
    heading->setAlignment(Qt::AlignCenter);
    lb1 = new QListWidget(this);
    lb1->setObjectName("lb1");
    sb1 = new QStatusBar(this);
    sb1->setObjectName("sb1");
    sb1->setSizeGripEnabled(false);
    sb_panel_ = new QLabel(sb1);
    sb1->addWidget(sb_panel_, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addWidget(lb1, 1);
    layout->addWidget(sb1);

    connect(lb1, &QListWidget::itemDoubleClicked, this, [this] { lb1DblClick(); });

    resize(245, 350);
    // Top right corner, one pixel in: on a screen 1920 wide starting at 0, a width of 245 gives x
    // = 1674 and y = 1.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.left() + s.width() - width() - 1, s.top() + 1);
    }

    platform::MessageHandlers handlers;
    handlers.on_copydata = [this](quintptr, const platform::CopyData &data) {
        handle_command(QString::fromUtf8(data.text()));
    };
    handle_ = platform::register_window(this, std::move(handlers));
}

Twhich_threads_frm::~Twhich_threads_frm()
{
}

// The list is refreshed before the window appears. close() just hides it, as the constructor sets
// no delete-on-close, so sb_panel_ is still valid afterwards and a later '1' can show the window
// again.
void Twhich_threads_frm::handle_command(const QString &text)
{
    if (text.isEmpty())
        return;
    const settings::ThreadList::Effect effect = list_.apply(text);
    show_entries();
    switch (effect) {
    case settings::ThreadList::Effect::Show:
        if (!looks::is_minimized(main_window_))
            show();
        break;
    case settings::ThreadList::Effect::Hide:
        hide();
        break;
    case settings::ThreadList::Effect::Close:
        close();
        break;
    case settings::ThreadList::Effect::None:
        break;
    }
    sb_panel_->setText(list_.status_text());
}

// Counts workers, not rows: after two starts and one row removed by hand it is still 2.
int Twhich_threads_frm::count() const
{
    return list_.running();
}

QString Twhich_threads_frm::status_text() const
{
    return sb_panel_->text();
}

void Twhich_threads_frm::lb1DblClick()
{
    // currentRow() is -1 when no row is current, and remove_by_hand ignores that.
    list_.remove_by_hand(lb1->currentRow());
    show_entries();
}

// Leaves the widget alone when it already matches, since clear() would lose the current row and
// the scroll position.
void Twhich_threads_frm::show_entries()
{
    if (lb1->count() == list_.entries().size()) {
        bool same = true;
        for (int i = 0; same && i < lb1->count(); ++i)
            same = lb1->item(i)->text() == list_.entries().at(i);
        if (same)
            return;
    }
    lb1->clear();
    lb1->addItems(list_.entries());
}
