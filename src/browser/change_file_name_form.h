#pragma once

// The rename dialog: the old name beside an edit box for the new one. One
// instance serves the program's life.

#include <QDialog>
#include <QString>

namespace platform {
class Prompter;
}

class QLabel;
class QLineEdit;
class QPushButton;

namespace browser {

// name without the characters the new-name box swallows: backslash, colon,
// "/" (no part of a file name here) and NUL.
QString without_swallowed_characters(const QString &name);

// Asks for a new name for the file called old_name through the prompter
// (kind "rename", args "text" = old_name) with the one rename dialog, made
// above owner on first use. The new name as typed, or empty when the dialog
// was left without Ok.
QString ask_new_file_name(platform::Prompter &prompter, const QString &old_name, QWidget *owner = nullptr);

}  // namespace browser

class Tchange_file_name_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tchange_file_name_frm(QWidget *parent = nullptr);

    // Puts name (the file-name part of the file to rename) into both boxes;
    // a blank name is refused with a box through prompter.
    void set_name(platform::Prompter &prompter, const QString &name);

    // The new name as typed; empty unless Ok (or Enter) ended the dialog.
    QString new_name() const { return new_name_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ok_btnClick();

    platform::Prompter *prompter_ = nullptr;
    QString new_name_;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *ok_btn = nullptr;
    QPushButton *Cancel_btn = nullptr;
};

// The rename dialog, made on first use with owner as its parent (it opens
// centred on its parent).
Tchange_file_name_frm &change_file_name_frm(QWidget *owner = nullptr);
