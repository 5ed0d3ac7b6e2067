/*
 * Asks for an archive password through the prompter, either in a small dialog or from a scripted
 * reply. The dialog ends with 1 only when its field holds text, and the text is then taken out as
 * bytes while the dialog still exists. Those bytes come back beside the prompter's answer, in a
 * captured variable, so the answer itself carries no typed password.
 */
#include "archive/enter_compressed_file_password_form.h"

#include "platform/prompter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tenter_compressed_file_password_frm::Tenter_compressed_file_password_frm(platform::Prompter &prompter, QWidget *parent)
    : QDialog(parent), prompter_(prompter)
{
    setObjectName(QStringLiteral("enter_compressed_file_password_frm"));
    setWindowTitle(QStringLiteral("Password"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *column = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Enter the password of the compressed file."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);
    me1 = new QLineEdit(this);
    me1->setObjectName(QStringLiteral("me1"));
    // Qt cuts typed or pasted text after 16 characters.
    me1->setMaxLength(16);
    me1->setEchoMode(QLineEdit::Password);
    column->addWidget(me1);
    cb_show_password = new QCheckBox(QStringLiteral("Show password"), this);
    cb_show_password->setObjectName(QStringLiteral("cb_show_password"));
    column->addWidget(cb_show_password);
    auto *row = new QHBoxLayout;
    ok_btn = new QPushButton(QStringLiteral("&Ok"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    cancel_btn = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("cancel_btn"));
    ok_btn->setDefault(true);
    row->addStretch(1);
    row->addWidget(ok_btn);
    row->addWidget(cancel_btn);
    column->addLayout(row);
    connect(ok_btn, &QPushButton::clicked, this, [this] { ok_btnClick(); });
    connect(me1, &QLineEdit::returnPressed, this, [this] { ok_btnClick(); });
    connect(cancel_btn, &QPushButton::clicked, this, [this] { reject(); });
    connect(cb_show_password, &QCheckBox::toggled, this, [this](bool on) {
        me1->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        // Puts the cursor back in the field, so that typing goes on after the box is ticked.
        me1->setFocus();
    });
    me1->clear();
}

void Tenter_compressed_file_password_frm::reject() { done(-1); }

// Call it once per answer: the field is cleared, so a second call gives the bytes of an empty
// text.
engine::PasswordBytes Tenter_compressed_file_password_frm::take_password()
{
    engine::PasswordBytes typed(me1->text());
    me1->clear();
    return typed;
}

void Tenter_compressed_file_password_frm::ok_btnClick()
{
    // Returning without done keeps the dialog open for another try. Only a field of no characters
    // is refused; blanks count as text.
    if (me1->text().isEmpty()) {
        prompter_.warning(QStringLiteral("The password can not be blank."));
        return;
    }
    done(1);
}

namespace archive {

std::optional<engine::PasswordBytes> ask_archive_password(platform::Prompter &prompter, QWidget *parent)
{
    // The dialog's text goes straight into bytes; the answer only says that
    // there is one.
    std::optional<engine::PasswordBytes> typed;
    const QVariant answer =
        prompter.ask(QStringLiteral("archive_password"), {}, [&prompter, parent, &typed]() -> QVariant {
            Tenter_compressed_file_password_frm dialog(prompter, parent);
            if (dialog.exec() != 1)
                return QVariant();
            typed.emplace(dialog.take_password());
            // A QVariant that holds a null QString is still valid, unlike the QVariant() of a
            // cancel, and that is the whole message.
            return QString();
        });
    if (!answer.isValid())
        return std::nullopt;
    // Has to come before the scripted case: the dialog's answer is an empty string, which would
    // otherwise be turned into an empty password.
    if (typed)
        return typed;
    QString scripted = answer.toString();
    std::optional<engine::PasswordBytes> password(std::in_place, scripted);
    scripted.fill(QChar(0));
    return password;
}

}  // namespace archive
