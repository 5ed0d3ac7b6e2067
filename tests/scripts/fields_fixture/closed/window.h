#pragma once
// A window whose public part holds only verbs, types and constants.
#include <functional>
class QPushButton;
class Tclosed_frm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { a, b };
    using Callback = std::function<void(int)>;
    static constexpr int kRows = 3;
    explicit Tclosed_frm(QWidget *parent = nullptr);
    ~Tclosed_frm() override;
    void run(const Callback &done) { done_ = done; }
    // A braced default argument is no body.
    void set_done(Callback done = {}, int rows = {});
    QPushButton *ok_button() const { return ok_; }
    friend class Helper;
public slots:
    void accept() override;
signals:
    void finished_with(int code);
protected:
    int shown_ = 0;
private:
    QPushButton *ok_ = nullptr;
    Callback done_;
};
// A plain struct with fields is no window.
struct Options {
    int rows = 0;
    bool on = false;
};
