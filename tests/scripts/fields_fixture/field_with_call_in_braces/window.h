#pragma once
// A field whose braced initializer calls a function.
class Tcount_frm : public QWidget {
    Q_OBJECT
public:
    Tcount_frm();
    int rows{row_count()};
};
