#pragma once

// The one-line text entry dialog.

#include <QDialog>

#include <optional>

namespace platform {
class Prompter;
}

class QLabel;
class QLineEdit;
class QPushButton;

class Tenter_string_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tenter_string_frm(QWidget *parent = nullptr);

    // Modal results.
    static constexpr int mr_ok = 1;
    static constexpr int mr_cancel = 2;

    // Shows prompt above the entry, runs the dialog modally and returns the
    // text entered, or nullopt after a cancel. While ban is set, the
    // characters a file name may not hold are refused, whether typed or
    // pasted.
    std::optional<QString> ask(const QString &prompt, bool ban);
    void set_ban(bool on) { ban = on; }
    // The text the dialog last closed with; empty after a cancel.
    QString entered() const { return result; }

public slots:
    void reject() override;

private:
    QString result;
    // What ask's ban sets.
    bool ban = false;

    QLabel *st_lbl = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *ok_btn = nullptr;
    QPushButton *cxl_btn = nullptr;

    void ok_btnClick();
};

namespace settings {

// The characters the ban refuses: full stop, both slashes, colon, backquote.
bool is_banned_name_char(QChar c);

// Asks for one line (kind "text_entry", args text = prompt, ban) with a
// dialog owned by owner. The scripted reply is the text; no reply is a
// cancel (nullopt), which an empty entry is not.
std::optional<QString> enter_string(platform::Prompter &prompter, const QString &prompt, bool ban, QWidget *owner);

}  // namespace settings
