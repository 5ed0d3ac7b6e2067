#pragma once

// The application lock's prompt at start: one try at the lock password.

#include <QDialog>

#include <optional>

namespace platform {
class Prompter;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Tset_super_pass_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tset_super_pass_frm(QWidget *parent = nullptr);
    ~Tset_super_pass_frm() override;

    // Modal results.
    static constexpr int mr_match = 111;
    static constexpr int mr_wrong = 7;
    static constexpr int mr_escape = 2;

    // Ends the showing with mr_match when ed1 holds the lock password, else
    // with mr_wrong.
    void check_password();

public slots:
    void reject() override;

private:
    QLabel *top_lbl = nullptr;
    QLabel *enter_lbl = nullptr;
    QLineEdit *ed1 = nullptr;
    QPushButton *check_password_btn = nullptr;
    QCheckBox *cb_show_pass = nullptr;

    void cb_show_passClick();

    bool show_typing_ = false;
};

namespace settings {

// Asks the lock password (kind "lock_password", args text = the prompt) with
// the prompt window owned by owner. The scripted reply is the typed text, no
// reply is Escape. True only for the lock password of the file on disk.
bool ask_lock_password(platform::Prompter &prompter, QWidget *owner);

}  // namespace settings
