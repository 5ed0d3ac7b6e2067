/*
 * Declares a widget whose public button pointer is null until assigned.
 */
#pragma once
class Topen_frm : public QWidget {
    Q_OBJECT
public:
    Topen_frm();
    void run();
    QPushButton *ok_btn = nullptr;
};
