#pragma once

// The wait window of one worker: shows what the worker is doing, offers Stop
// and Minimize, and closes when the worker sends WM_CLOSE_WAIT. The command
// that runs one worker at a time goes on after that close.

#include "platform/window_messages.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
namespace looks {
class CursorSource;
}

namespace settings {

class Pacer;

// Ends a wait exactly once: release() queues what then() was handed to the
// event loop, where it runs after the handler that released the latch.
class WaitLatch {
public:
    void release();
    bool released() const { return released_; }
    // next runs on context's thread once the latch is released (on the next
    // turn of the loop when it is released already); never when context is
    // gone by then.
    void then(QObject *context, std::function<void()> next);

private:
    bool released_ = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
};

}  // namespace settings

class Twait_frm : public QWidget {
    Q_OBJECT
public:
    // Frees itself when WM_CLOSE_WAIT closes it. log_window (not owned, may
    // be null) is hidden with it by the Minimize button.
    explicit Twait_frm(QWidget *parent = nullptr, QWidget *log_window = nullptr);
    ~Twait_frm() override;

    // The handle the worker sends its texts and WM_CLOSE_WAIT to.
    platform::WindowHandle handle() const { return handle_; }
    // Released when the worker's WM_CLOSE_WAIT has closed the window (or the
    // window is destroyed); keep it to wait after the window is gone.
    std::shared_ptr<settings::WaitLatch> latch() const { return latch_; }

    // Kept open for a batch: the worker's WM_CLOSE_WAIT ends the wait on it
    // but leaves the window up for the next worker (next_worker); turning it
    // off closes a window whose worker has ended, or lets the running
    // worker's WM_CLOSE_WAIT close it.
    void set_kept_open(bool on);
    // Where Stop posts WM_STOP_REQUESTED (the main window's handle).
    void set_stop_target(platform::WindowHandle handle) { stop_target_ = handle; }
    // The main window (not owned): Minimize minimises it, and the window
    // stays hidden while it is minimised.
    void set_main_window(QWidget *main) { main_window_ = main; }
    // The window shows the program's stopwatch cursor.
    void set_cursor_source(const looks::CursorSource &cursors);
    // The next worker of a kept window: a fresh latch and the lines reset.
    std::shared_ptr<settings::WaitLatch> next_worker();

    void start();
    void stop();
    // One text command of the worker.
    void handle_command(const QString &text);
    // What WM_CLOSE_WAIT does.
    void close_wait();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QProgressBar *pb1 = nullptr;
    QLabel *lbl_oper = nullptr;
    QLabel *lbl_status = nullptr;
    QLabel *lbl_f_sz = nullptr;
    QPushButton *Stop_btn = nullptr;
    QPushButton *minimize_btn = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QTimer *Timer1 = nullptr;

    void Stop_btnClick();
    void minimize_btnClick();
    // A kept window's lines change with every file of the batch: they are
    // shown at most every kPaceInterval ms.
    void set_line(QLabel *label, const QString &text);
    void show_waiting_lines();

    platform::WindowHandle handle_ = 0;
    platform::WindowHandle stop_target_ = 0;
    std::shared_ptr<settings::WaitLatch> latch_;
    bool worker_ended_ = false;
    bool kept_open_ = false;
    QPointer<QWidget> log_window_;
    QPointer<QWidget> main_window_;
    settings::Pacer *lines_pacer_ = nullptr;
    QHash<QLabel *, QString> waiting_lines_;
};

namespace settings {

// Shows the wait window at top_left, started and modal to the application
// (when the worker has not closed it already, and it is not up already);
// ended runs (on the window's thread, through the event loop) once the
// worker's WM_CLOSE_WAIT has closed it (or, for a kept window, ended its
// wait). Hiding or minimising the window does not end the wait.
void show_wait_window(QPointer<Twait_frm> window, const std::shared_ptr<WaitLatch> &latch, const QPoint &top_left,
                      QObject *context, std::function<void()> ended);

}  // namespace settings
