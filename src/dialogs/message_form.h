#pragma once

// The progress window: shows, while a command runs on the main thread, its
// heading, the files it works on, a bar for the whole run, an activity bar, a
// status line and a Stop button.

#include "platform/window_messages.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class Tboxes_frm;

class Tmessage_frm : public QWidget {
    Q_OBJECT
public:
    explicit Tmessage_frm(QWidget *parent = nullptr);
    ~Tmessage_frm() override;

    void start(bool EnableStop);
    void stop();
    // Shows text in the status line at once and lets queued events run.
    void update_lbl_st(const QString &Text);
    // The heading and the lines below it (text replaces them).
    void set_texts(const QString &heading, const QString &text);
    // One more line; paint_now paints the lines at once.
    void add_line(const QString &text, bool paint_now = false);
    // The whole-run bar: its range 0 to maximum, its position, and one step
    // painted at once.
    void set_range(int maximum);
    void set_position(int value);
    void step();
    // The progress grid the Minimize button empties; not owned.
    void set_boxes(Tboxes_frm *boxes);
    // The main window (not owned): the window shows centred over it; Stop
    // runs request_stop (the main window's stop flag, set at once) and posts
    // WM_STOP_ALL to handle.
    void set_main_window(QWidget *main, platform::WindowHandle handle, std::function<void()> request_stop);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QLabel *lbl_heading = nullptr;
    QPlainTextEdit *m1 = nullptr;
    QProgressBar *pb1 = nullptr;
    QProgressBar *pb2 = nullptr;
    QLabel *lbl_st = nullptr;
    QPushButton *stop_operations_btn = nullptr;
    QPushButton *minimize_btn = nullptr;
    QTimer *Timer1 = nullptr;

    void stop_operations_btnClick();
    void minimize_btnClick();
    void Timer1Timer();

    QPointer<Tboxes_frm> boxes_;
    QPointer<QWidget> main_window_;
    platform::WindowHandle main_handle_ = 0;
    std::function<void()> request_stop_;
};

