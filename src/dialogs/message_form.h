#pragma once

// The progress window: shows, while a command runs on the main thread, its
// heading, the files it works on, a bar for the whole run, an activity bar, a
// status line and a Stop button.

#include <QPointer>
#include <QWidget>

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
    // The progress grid the Minimize button empties; not owned.
    void set_boxes(Tboxes_frm *boxes);

    QLabel *lbl_heading = nullptr;
    QPlainTextEdit *m1 = nullptr;
    QProgressBar *pb1 = nullptr;
    QProgressBar *pb2 = nullptr;
    QLabel *lbl_st = nullptr;
    QPushButton *stop_operations_btn = nullptr;
    QPushButton *minimize_btn = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void stop_operations_btnClick();
    void minimize_btnClick();
    void Timer1Timer();

    QPointer<Tboxes_frm> boxes_;
};

