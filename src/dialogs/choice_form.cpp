/*
 * Offers four actions for a file and returns the chosen one as a number. ask_choice goes through
 * the prompter, which may run Tchoice_frm::ask; that method shows the window and returns what done
 * recorded. Each way of closing ends in done, which reads the radio buttons, so their state at
 * that moment decides the result.
 */
#include "dialogs/choice_form.h"

#include "platform/prompter.h"
#include "looks/key_preview.h"
#include "dialogs/window_helpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

Tchoice_frm::Tchoice_frm(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName("choice_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Choose action");

    lbl_file = new QLabel(this);
    lbl_file->setObjectName("lbl_file");
    group = new QGroupBox("Choose one of the following actions:", this);
    rb1 = new QRadioButton("Try to \"open\" the file using the desktop.", group);
    rb2 = new QRadioButton("View the file contents.", group);
    rb3 = new QRadioButton("Open containing folder.", group);
    rb4 = new QRadioButton("Do nothing. [esc]", group);
    rb1->setObjectName("rb1");
    rb2->setObjectName("rb2");
    rb3->setObjectName("rb3");
    rb4->setObjectName("rb4");
    auto *g = new QVBoxLayout(group);
    for (QRadioButton *rb : {rb1, rb2, rb3, rb4})
        g->addWidget(rb);

    QHBoxLayout *buttons = settings::ok_cancel_row(this, "&Ok", ok_btn, cxl_btn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_file);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(ok_btn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(cxl_btn, &QPushButton::clicked, this, [this] { reject(); });

    settings::enter_and_escape_keys(this, [this] { done(QDialog::Accepted); });
}

Tchoice_frm::~Tchoice_frm()
{
}

// Each showing starts at the first action again; checking rb1 unchecks the others, as radio
// buttons of one parent are exclusive.
void Tchoice_frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    rb1->setChecked(true);
    rb1->setFocus();
}

void Tchoice_frm::reject()
{
    // Must come before the base call, which ends in done, where the checked button is read. A
    // cancel is thus reported as 4.
    rb4->setChecked(true);
    QDialog::reject();
}

void Tchoice_frm::done(int result)
{
    // The array order defines the numbers: rb3 at index 2 gives 3. The choice is stored before the
    // base call ends the modal loop.
    const QRadioButton *buttons[] = {rb1, rb2, rb3, rb4};
    for (int i = 0; i < 4; ++i)
        if (buttons[i]->isChecked())
            choice = i + 1;
    QDialog::done(result);
}

int Tchoice_frm::ask(const QString &label)
{
    lbl_file->setText(label);
    choice = 0;
    exec();
    return choice;
}

namespace settings {

int ask_choice(platform::Prompter &prompter, Tchoice_frm *dialog, const QString &file_name, QWidget *owner)
{
    // Holds a temporary dialog until the answer is in and deletes it on return, so none pile up
    // under owner.
    std::unique_ptr<Tchoice_frm> own;
    if (!dialog) {
        own = std::make_unique<Tchoice_frm>(owner);
        dialog = own.get();
    }
    const QString label = "File: " + file_name;
    const QVariant answer = prompter.ask(
        "choice", {{"text", label}, {"file", file_name}},
        [dialog, &label]() -> QVariant { return dialog->ask(label); });
    bool ok = false;
    const int choice = answer.toInt(&ok);
    // Anything but a number from 1 to 4 falls back to doing nothing: 7, 0 and a missing answer all
    // give 4.
    return ok && choice >= 1 && choice <= 4 ? choice : 4;
}

}  // namespace settings
