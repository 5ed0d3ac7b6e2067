#pragma once
// A window through another class of ours.
class Base_frm : public QMainWindow {
    Q_OBJECT
public:
    Base_frm();
};
class Derived_frm : public Base_frm {
public:
    Derived_frm();
    std::function<void(int)> on_done;
};
