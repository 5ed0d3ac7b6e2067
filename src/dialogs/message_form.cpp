/*
 * Shows the progress of work that runs on the same thread as the window. Such work holds up the
 * event loop, so the methods it calls repaint their widgets directly, and update_lbl_st lets
 * queued events in. Clicks on Stop and ticks of the activity timer are handled only when events
 * run. A run goes from start, through texts, range and steps, to stop, which also serves the Stop
 * button and the closing of the window.
 */
#include "dialogs/message_form.h"

#include "platform/window_messages.h"
#include "dialogs/boxes_form.h"
#include "looks/keep_on_screen.h"
#include "looks/window_state.h"
#include "dialogs/window_helpers.h"
#include "utilities/some_utility_functions.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

Tmessage_frm::Tmessage_frm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName("message_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Message");

    lbl_heading = new QLabel("---", this);
    lbl_heading->setObjectName("lbl_heading");
    lbl_heading->setAlignment(Qt::AlignCenter);

    m1 = new QPlainTextEdit(this);
    m1->setObjectName("m1");
    m1->setReadOnly(true);
    m1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m1->setToolTip("Files that will be processed");

    pb1 = new QProgressBar(this);
    pb1->setObjectName("pb1");
    pb1->setTextVisible(false);
    pb1->setToolTip("progress of the total operation (all files)");
    pb1->setRange(0, 100);
    pb1->setValue(0);

    pb2 = new QProgressBar(this);
    pb2->setObjectName("pb2");
    pb2->setTextVisible(false);
    pb2->setRange(0, 100);
    pb2->setValue(0);

    lbl_st = new QLabel(this);
    lbl_st->setObjectName("lbl_st");

    stop_operations_btn = new QPushButton("Stop operation", this);
    stop_operations_btn->setObjectName("stop_operations_btn");
    stop_operations_btn->setToolTip("Send message to stop the current processing.");
    minimize_btn = new QPushButton(this);
    minimize_btn->setObjectName("minimize_btn");
    minimize_btn->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    minimize_btn->setToolTip("Minimize the application");
    for (QPushButton *b : {stop_operations_btn, minimize_btn})
        b->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Five ticks a second at most; the timer stays idle until start() and moves only the activity
    // bar, pb2.
    Timer1->setInterval(200);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(stop_operations_btn, 1);
    buttons->addWidget(minimize_btn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(lbl_heading);
    layout->addWidget(m1, 1);
    layout->addWidget(pb1);
    layout->addWidget(pb2);
    layout->addLayout(buttons);
    layout->addWidget(lbl_st);

    connect(stop_operations_btn, &QPushButton::clicked, this, [this] { stop_operations_btnClick(); });
    connect(minimize_btn, &QPushButton::clicked, this, [this] { minimize_btnClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    resize(294, 170);
}

Tmessage_frm::~Tmessage_frm()
{
}

// Resets the position of the whole-run bar but not its range, which stays as the last set_range
// left it. EnableStop holds for this run only, because stop() enables the button again.
void Tmessage_frm::start(bool EnableStop)
{
    pb1->setValue(0);
    settings::set_stays_on_top(this, true);
    Timer1->start();
    stop_operations_btn->setEnabled(EnableStop);
}

// Returns the bars, the status line and the button to their idle state. The heading and the list
// of lines stay, so they can still be read after the run.
void Tmessage_frm::stop()
{
    Timer1->stop();
    pb1->setValue(0);
    pb2->setValue(0);
    settings::set_stays_on_top(this, false);
    lbl_st->clear();
    stop_operations_btn->setEnabled(true);
}

// Events handled in here can include a click on Stop or the closing of the window, so stop() may
// already have run when this returns to the caller.
void Tmessage_frm::update_lbl_st(const QString &Text)
{
    lbl_st->setText(Text);
    lbl_st->repaint();
    // Reason: long work on this thread (a dropped container's decryption)
    // reports here; a click on Stop meanwhile is taken before it goes on.
    platform::process_messages();
}

void Tmessage_frm::set_texts(const QString &heading, const QString &text)
{
    lbl_heading->setText(heading);
    m1->setPlainText(text);
}

// Without paint_now the line shows only when events are next handled, which spares a repaint for
// each line of a long list.
void Tmessage_frm::add_line(const QString &text, bool paint_now)
{
    m1->appendPlainText(text);
    if (paint_now)
        m1->repaint();
}

void Tmessage_frm::set_range(int maximum)
{
    // A maximum of 0 makes Qt draw a busy indicator instead of a share done.
    pb1->setRange(0, maximum);
}

void Tmessage_frm::set_position(int value)
{
    pb1->setValue(value);
}

void Tmessage_frm::step()
{
    // QProgressBar ignores a value above its maximum: with a range of 0 to 3, a fourth step leaves
    // the bar at 3.
    pb1->setValue(pb1->value() + 1);
    pb1->repaint();
}

void Tmessage_frm::stop_operations_btnClick()
{
    // The callback goes first because it takes effect at once, while the posted message waits in
    // the queue until events are handled.
    if (request_stop_)
        request_stop_();
    stop();
    platform::post_message(main_handle_, platform::WM_STOP_ALL);
    // Added after stop(), which does not touch the list, so the note stays visible.
    m1->appendPlainText("REQUESTED TO STOP OPERATION.");
}

void Tmessage_frm::set_boxes(Tboxes_frm *boxes)
{
    boxes_ = boxes;
}

// request_stop is kept and called on later clicks, so whatever it captures must live as long as
// this window can be clicked. An empty function is allowed; then only the message is posted.
void Tmessage_frm::set_main_window(QWidget *main, platform::WindowHandle handle,
                                   std::function<void()> request_stop)
{
    main_window_ = main;
    main_handle_ = handle;
    request_stop_ = std::move(request_stop);
}

void Tmessage_frm::minimize_btnClick()
{
    looks::minimize(main_window_);
    // The pointer turns null when the grid window is destroyed, so the command is sent only to a
    // live one.
    if (boxes_)
        send_progress_command(boxes_->handle(), 0, "X");
}

void Tmessage_frm::Timer1Timer()
{
    settings::step_wrapping(pb2, 10);
    pb2->repaint();
}

// Ends the display only: unlike the Stop button, it neither calls request_stop_ nor posts the
// message.
void Tmessage_frm::closeEvent(QCloseEvent *event)
{
    stop();
    event->accept();
}

void Tmessage_frm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centring is repeated at each showing, so the window follows a main window that has moved.
    // The screen check comes after the move because it has to judge the new position.
    if (QWidget *main = main_window_)
        move(settings::centre_over(main->frameGeometry(), frameGeometry().size()));
    settings::keep_on_screen(this);
}

bool Tmessage_frm::event(QEvent *event)
{
    // Checks the position again on activation, as the window may have been moved since it was
    // shown; the event still goes on to the base class.
    if (event->type() == QEvent::WindowActivate)
        settings::keep_on_screen(this);
    return QWidget::event(event);
}
