#pragma once

// The choice dialog for a file of an unknown kind.

#include <QDialog>

namespace platform {
class Prompter;
}

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class Tchoice_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tchoice_frm(QWidget *parent = nullptr);
    ~Tchoice_frm() override;

    // Shows label above the choices, runs the dialog modally and returns the
    // choice (1 to 4) it closed with.
    int ask(const QString &label);
    // The radio button checked when the dialog last closed (1 to 4).
    int chosen() const { return choice; }

public slots:
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // 1 open through the desktop, 2 view the bytes, 3 open the folder, 4
    // nothing: the radio button checked when the dialog closed.
    int choice = 0;

    QLabel *lbl_file = nullptr;
    QGroupBox *group = nullptr;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QRadioButton *rb3 = nullptr;
    QRadioButton *rb4 = nullptr;
    QPushButton *ok_btn = nullptr;
    QPushButton *cxl_btn = nullptr;
};

namespace settings {

// Asks what to do with file_name (kind "choice", args text = the label,
// file = file_name; the reply is 1 to 4) with dialog, or a dialog of its own
// owned by owner when dialog is null. No answer means 4, do nothing.
int ask_choice(platform::Prompter &prompter, Tchoice_frm *dialog, const QString &file_name, QWidget *owner = nullptr);

}  // namespace settings
