/*
 * Shows a worker's texts and holds back the code that must follow until the worker says it has
 * ended. Texts arrive through the registered handle, pass handle_command and set_line, and reach
 * the labels at once or, in a kept window, through the pacer. The closing message sets
 * worker_ended_, which lets closeEvent accept, and the latch then queues the waiting callbacks. A
 * batch turns set_kept_open on, calls next_worker for each further worker and turns it off at the
 * end.
 */
#include "dialogs/wait_form.h"

#include "looks/keep_on_screen.h"
#include "looks/window_state.h"
#include "looks/cursor_source.h"
#include "dialogs/pacer.h"
#include "dialogs/text_commands.h"
#include "dialogs/window_helpers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace settings {

// released_ is set and the list moved out before anything is queued, so a second release does
// nothing and a later then() queues directly. A context already destroyed is skipped.
void WaitLatch::release()
{
    if (released_)
        return;
    released_ = true;
    for (auto &[context, next] : std::exchange(waiting_, {}))
        if (context)
            QMetaObject::invokeMethod(context, std::move(next), Qt::QueuedConnection);
}

// A caller need not know whether the release came first: next is queued or stored, and does not
// run inside this call.
void WaitLatch::then(QObject *context, std::function<void()> next)
{
    if (!next)
        return;
    if (released_)
        QMetaObject::invokeMethod(context, std::move(next), Qt::QueuedConnection);
    else
        waiting_.emplace_back(context, std::move(next));
}

// The latch comes separately because the window may already have freed itself. Modality is set
// before show(), as it has no effect on a visible window. ended is handed over even when nothing
// is shown.
void show_wait_window(QPointer<Twait_frm> window, const std::shared_ptr<WaitLatch> &latch, const QPoint &top_left,
                      QObject *context, std::function<void()> ended)
{
    if (window && !latch->released() && !window->isVisible()) {
        window->move(top_left);
        window->start();
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    latch->then(context, std::move(ended));
}

}  // namespace settings

Twait_frm::Twait_frm(QWidget *parent, QWidget *log_window)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint),
      latch_(std::make_shared<settings::WaitLatch>()),
      log_window_(log_window)
{
    setObjectName("wait_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Working.");
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::BusyCursor);

    pb1 = new QProgressBar(this);
    pb1->setObjectName("pb1");
    pb1->setRange(0, 100);
    pb1->setValue(0);
    pb1->setTextVisible(false);
    lbl_oper = new QLabel("-", this);
    lbl_oper->setObjectName("lbl_oper");
    lbl_status = new QLabel("-", this);
    lbl_status->setObjectName("lbl_status");
    lbl_f_sz = new QLabel("-", this);
    lbl_f_sz->setObjectName("lbl_f_sz");
    Label1 = new QLabel("You have signaled your command to Stop operation. (Wait)", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel("The current operation must complete before stop can take place.", this);
    Label2->setObjectName("Label2");
    Label1->hide();
    Label2->hide();
    Stop_btn = new QPushButton("&Stop operation", this);
    Stop_btn->setObjectName("Stop_btn");
    minimize_btn = new QPushButton("&Minimize", this);
    minimize_btn->setObjectName("minimize_btn");
    for (QPushButton *b : {Stop_btn, minimize_btn}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::ArrowCursor);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(150);
    lines_pacer_ = new settings::Pacer(settings::kPaceInterval, [this] { show_waiting_lines(); }, this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Stop_btn);
    buttons->addWidget(minimize_btn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(pb1);
    layout->addWidget(lbl_oper);
    layout->addWidget(lbl_status);
    layout->addWidget(lbl_f_sz);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);

    connect(Stop_btn, &QPushButton::clicked, this, [this] { Stop_btnClick(); });
    connect(minimize_btn, &QPushButton::clicked, this, [this] { minimize_btnClick(); });
    // A sign of activity, not a measure: adding 5 every 150 ms takes the bar from 0 to 100 in
    // about 3 seconds.
    connect(Timer1, &QTimer::timeout, this, [this] {
        settings::step_wrapping(pb1, 5);
    });

    resize(325, 127);

    platform::MessageHandlers handlers;
    handlers.on_copydata = [this](quintptr, const platform::CopyData &data) {
        handle_command(QString::fromUtf8(data.text()));
    };
    handlers.on_message = [this](unsigned msg, quintptr, qintptr) -> qintptr {
        if (msg == platform::WM_CLOSE_WAIT)
            close_wait();
        return 0;
    };
    // Registered last, when the labels and the pacer that the handlers use exist.
    handle_ = platform::register_window(this, std::move(handlers));
}

Twait_frm::~Twait_frm()
{
    // Whatever ends the window ends a wait on it.
    latch_->release();
}

void Twait_frm::set_kept_open(bool on)
{
    // Flushed before kept_open_ changes: set_line then writes directly, and an older text still
    // waiting could overwrite a newer one.
    if (!on)
        lines_pacer_->flush();
    kept_open_ = on;
    if (!on && worker_ended_)
        close();
}

// The old latch is released before it is replaced, or its waiters would be left hanging. Clearing
// worker_ended_ makes closeEvent refuse again and close_wait act again. The caller must wait on
// the returned latch, not on an earlier copy.
std::shared_ptr<settings::WaitLatch> Twait_frm::next_worker()
{
    latch_->release();
    latch_ = std::make_shared<settings::WaitLatch>();
    worker_ended_ = false;
    if (isVisible())
        start();
    return latch_;
}

void Twait_frm::start()
{
    pb1->setValue(0);
    Timer1->start();
    set_line(lbl_oper, QStringLiteral("-"));
    set_line(lbl_status, QStringLiteral("-"));
    set_line(lbl_f_sz, QStringLiteral("-"));
}

// Drops the held lines first, so that no late text replaces the dashes, which bypass set_line.
void Twait_frm::stop()
{
    lines_pacer_->drop();
    waiting_lines_.clear();
    pb1->setValue(0);
    Timer1->stop();
    lbl_oper->setText("-");
    lbl_status->setText("-");
    lbl_f_sz->setText("-");
}

void Twait_frm::handle_command(const QString &text)
{
    const settings::WaitCommand c = settings::parse_wait_command(text);
    switch (c.line) {
    case settings::WaitCommand::Line::Operation:
        set_line(lbl_oper, c.text);
        break;
    case settings::WaitCommand::Line::Status:
        set_line(lbl_status, c.text);
        break;
    case settings::WaitCommand::Line::Size:
        set_line(lbl_f_sz, c.text);
        break;
    case settings::WaitCommand::Line::None:
        break;
    }
}

// A repeated message is ignored. worker_ended_ must be true before close(), or closeEvent would
// refuse it.
void Twait_frm::close_wait()
{
    if (worker_ended_)
        return;
    worker_ended_ = true;
    set_line(lbl_oper, QStringLiteral("Received message to close"));
    if (kept_open_) {
        // The batch goes on: the window stays up for its next worker.
        latch_->release();
        return;
    }
    // The closing line shows for one turn of the loop before the window goes.
    QTimer::singleShot(0, this, [this] { close(); });
}

void Twait_frm::closeEvent(QCloseEvent *event)
{
    // Only the worker's end closes the window: while it runs, a close by the
    // user would let the next file start beside it.
    if (!worker_ended_) {
        event->ignore();
        return;
    }
    stop();
    Label1->hide();
    Label2->hide();
    Stop_btn->setEnabled(true);
    event->accept();
    // The callbacks are queued and run on a later turn; the destructor's own release then does
    // nothing.
    latch_->release();
}

void Twait_frm::set_cursor_source(const looks::CursorSource &cursors)
{
    setCursor(cursors.cursor(6, Qt::BusyCursor));
}

// A window activated while the main one is minimised is hidden again. That does not end the wait,
// as hide() releases no latch.
bool Twait_frm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        settings::keep_on_screen(this);
        if (looks::is_minimized(main_window_))
            hide();
    }
    return QWidget::event(event);
}

// A kept window holds just the newest text per label: "1a" then "1b" before the pacer fires shows
// "b" alone.
void Twait_frm::set_line(QLabel *label, const QString &text)
{
    if (!kept_open_) {
        label->setText(text);
        return;
    }
    waiting_lines_.insert(label, text);
    lines_pacer_->request();
}

void Twait_frm::show_waiting_lines()
{
    for (auto it = waiting_lines_.cbegin(); it != waiting_lines_.cend(); ++it)
        it.key()->setText(it.value());
    waiting_lines_.clear();
}

// Just asks for a stop; the window stays until the worker ends. The button is enabled again when
// the window closes, not by next_worker, so one press holds for a whole batch.
void Twait_frm::Stop_btnClick()
{
    platform::post_message(stop_target_, platform::WM_STOP_REQUESTED);
    Label1->show();
    Label2->show();
    Stop_btn->setEnabled(false);
}

// Hides instead of closing, so the worker goes on and the latch stays unreleased. log_window_
// turns null by itself if that window is destroyed.
void Twait_frm::minimize_btnClick()
{
    if (log_window_)
        log_window_->hide();
    looks::minimize(main_window_);
    hide();
}
