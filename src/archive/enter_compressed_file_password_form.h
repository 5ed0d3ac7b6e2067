#pragma once

// The password of a protected archive, asked before it is extracted.

#include <QDialog>
#include "engine/password_bytes.h"
#include <QString>

#include <optional>

namespace platform {
class Prompter;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Tenter_compressed_file_password_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tenter_compressed_file_password_frm(platform::Prompter &prompter, QWidget *parent = nullptr);

    // The typed password as bytes; the box is emptied.
    engine::PasswordBytes take_password();

public slots:
    // Cancel and Escape end the dialog with -1.
    void reject() override;

private:
    platform::Prompter &prompter_;
    void ok_btnClick();

    QLabel *Label1 = nullptr;
    QLineEdit *me1 = nullptr;
    QCheckBox *cb_show_password = nullptr;
    QPushButton *ok_btn = nullptr;
    QPushButton *cancel_btn = nullptr;
};

namespace archive {
// Asks through the prompter (kind "archive_password"): the password, or
// nullopt for a cancel. The scripted reply is the password as a string.
std::optional<engine::PasswordBytes> ask_archive_password(platform::Prompter &prompter, QWidget *parent);
}  // namespace archive
