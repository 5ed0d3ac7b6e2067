#pragma once

// The "Working..." window: one line of status while a long operation runs.

#include <QWidget>

class QLabel;

class Tcompressing_wait_frm : public QWidget {
    Q_OBJECT
public:
    explicit Tcompressing_wait_frm(QWidget *parent = nullptr);
    ~Tcompressing_wait_frm() override;

    // Shows text in the status line, painted at once.
    void set_status(const QString &text);

private:
    QLabel *st_lbl = nullptr;
};

