#pragma once

// The password dialog: one modal dialog in which the user types the password
// of an encryption, a decryption, a self-extracting file or a drop.

#include "engine/password_bytes.h"

#include <QDialog>
#include <QPointer>
#include <QString>

namespace platform {
class Prompter;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Tpass_frm;

namespace settings {

// The longest password the boxes take.
constexpr int max_password_length = 45;

// How a mode of the dialog looks. changes is false for a mode that leaves
// the dialog as it was.
struct PassFace {
    bool changes = false;
    QString caption;
    bool retype_required = false;
};
PassFace pass_face(int mode, bool retype);

// The answer of the password dialog: a cancel, or the typed password (which
// may be empty). No typed password equals a cancel.
struct PasswordResult {
    bool cancelled = true;
    engine::PasswordBytes password;
};

// Asks through the prompter (kind "password", args mode, retype, text) with
// dialog (the program's), or a dialog of its own owned by owner when dialog
// is null. The
// scripted reply is the password as a string; no reply is a cancel. The
// dialog's accepted password leaves only in the result; its boxes keep the
// typed text (in memory) for the next use unless clear_on_close is set.
PasswordResult ask_password(platform::Prompter &prompter, Tpass_frm *dialog, int mode, bool retype,
                            const QString &text, QWidget *owner = nullptr);

}  // namespace settings

class Tpass_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tpass_frm(platform::Prompter &prompter, QWidget *parent = nullptr);
    ~Tpass_frm() override;

    // Sets the prompt and applies the mode (1 encryption, 2 decryption, 3
    // self-extracting file, 4 one password for dropped files; any other
    // mode changes nothing but the prompt).
    void encrypt_face(int Mode, bool Retype, const QString &Text);

    // The accepted password, handed over once: the field is emptied; the
    // boxes keep their text unless clear_on_close emptied them. Empty after
    // a cancel.
    engine::PasswordBytes take_password();
    // Empties the accepted-password field only.
    void forget_password();
    // Empties the boxes and forgets the accepted password.
    void clear_password();
    // Empties the password box only.
    void clear_password_box();
    // While set, the boxes are emptied whenever the dialog closes.
    void set_clear_on_close(bool on) { clear_on_close = on; }
    bool clears_on_close() const { return clear_on_close; }
    // Whether the last showing ended with an accepted password (unchanged
    // until the dialog is accepted or cancelled).
    bool is_ok() const { return ok; }
    // Whether the password shows in clear, and whether the mode asks it twice.
    bool password_shown() const { return show_password; }
    bool retype_is_required() const { return retype_required; }
    // The window the dialog shows centred over (by default its parent).
    void set_centre_window(QWidget *window) { centre_window_ = window; }

    // Applies the face (encrypt_face), runs the dialog modally and says
    // whether a password was accepted (take it with take_password).
    bool ask(int Mode, bool Retype, const QString &Text);

public slots:
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    platform::Prompter &prompter_;
    bool ok = false;
    bool show_password = false;
    bool clear_on_close = false;
    bool retype_required = false;

    QLabel *Label1 = nullptr;
    QLineEdit *ed1 = nullptr;
    QLabel *retype_lbl = nullptr;
    QLineEdit *ed2 = nullptr;
    QCheckBox *cb_show_password = nullptr;
    QLabel *Label3 = nullptr;
    QProgressBar *pb1 = nullptr;
    QPushButton *ok_btn = nullptr;
    QPushButton *cancel_btn = nullptr;

    void accept_entry(bool from_button);
    void ed1Change();
    void cb_show_passwordClick(bool checked);
    void set_retype_visible(bool on);
    void refuse_long_text();

    engine::PasswordBytes password_;
    QPointer<QWidget> centre_window_;
    bool refusal_pending_ = false;
};

