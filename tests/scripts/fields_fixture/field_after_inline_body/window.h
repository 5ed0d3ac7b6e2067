#pragma once
// A field right after a function with an inline body.
class Tbody_frm : public QWidget {
    Q_OBJECT
public:
    void refresh() { update(); repaint(); }
    QPushButton *ok_btn = nullptr;
};
