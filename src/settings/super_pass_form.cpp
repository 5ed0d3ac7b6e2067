/*
 * Asks for the lock password once and reports whether it matched. The prompter either runs the
 * real window through the callback, which answers with a bool already decided, or returns typed
 * text, which is compared here. In the window, the button and the Enter key both lead to
 * check_password, which closes it whatever the outcome, while Escape goes through reject. Callers
 * tell the endings apart by the dialog's result code.
 */
#include "settings/super_pass_form.h"

#include "platform/prompter.h"
#include "settings/super_password_functions.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Limits the window's field; a text reply from the prompter is not cut to this length.
constexpr int kMaxLength = 16;

}  // namespace

namespace settings {

bool ask_lock_password(platform::Prompter &prompter, QWidget *owner)
{
    const QVariant reply = prompter.ask(
        QStringLiteral("lock_password"), {{QStringLiteral("text"), QStringLiteral("Enter password here:")}},
        [owner]() -> QVariant {
            Tset_super_pass_frm prompt(owner);
            return prompt.exec() == Tset_super_pass_frm::mr_match ? QVariant(true) : QVariant(false);
        });
    if (reply.typeId() == QMetaType::Bool)
        return reply.toBool();
    // No reply, or one of another type, counts as a refusal.
    if (reply.typeId() != QMetaType::QString)
        return false;
    QString typed = reply.toString();
    const bool match = lock_password_matches(engine::PasswordBytes(typed));
    typed.fill(QChar(0));
    return match;
}

}  // namespace settings

Tset_super_pass_frm::Tset_super_pass_frm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("set_super_pass_frm");
    // Without this, closing the prompt while no other window is open could end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Supervisor Password"));

    top_lbl = new QLabel(QStringLiteral("Application lock is enabled. In order to start the program, you "
                                        "must enter the correct password."),
                         this);
    top_lbl->setObjectName("top_lbl");
    top_lbl->setWordWrap(true);
    enter_lbl = new QLabel(QStringLiteral("Enter password here:"), this);
    enter_lbl->setObjectName("enter_lbl");
    ed1 = new QLineEdit(this);
    ed1->setObjectName("ed1");
    ed1->setMaxLength(kMaxLength);
    ed1->setEchoMode(QLineEdit::Password);
    ed1->setToolTip(QStringLiteral("Enter in this area the supervisor password"));
    enter_lbl->setBuddy(ed1);
    check_password_btn = new QPushButton(QStringLiteral("&Check password"), this);
    check_password_btn->setObjectName("check_password_btn");
    check_password_btn->setToolTip(QStringLiteral("Check password and close the window."));
    // With auto-default off, Enter in the field reaches the check through the returnPressed
    // connection below.
    check_password_btn->setAutoDefault(false);
    cb_show_pass = new QCheckBox(QStringLiteral("Visible password"), this);
    cb_show_pass->setObjectName("cb_show_pass");
    cb_show_pass->setToolTip(QStringLiteral("Show the typed entry."));

    auto *row = new QHBoxLayout;
    row->addWidget(cb_show_pass);
    row->addStretch(1);
    row->addWidget(check_password_btn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top_lbl);
    layout->addSpacing(6);
    layout->addWidget(enter_lbl);
    layout->addWidget(ed1);
    layout->addLayout(row);

    connect(check_password_btn, &QPushButton::clicked, this, [this] { check_password(); });
    connect(ed1, &QLineEdit::returnPressed, this, [this] { check_password(); });
    connect(cb_show_pass, &QCheckBox::clicked, this, [this] { cb_show_passClick(); });

    setResult(mr_wrong);
    setMinimumWidth(400);
    // The size must be settled before rect() is used for centring. On a 1920 by 1040 area starting
    // at 0,0 a 400 by 150 prompt moves to (959,519) less (199,74), that is (760,445).
    adjustSize();
    // At start the owner is not on the screen yet: the prompt takes its middle.
    if (!parent || !parent->isVisible()) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

Tset_super_pass_frm::~Tset_super_pass_frm()
{
    ed1->clear();
}

void Tset_super_pass_frm::check_password()
{
    // The text is compared before the field is emptied, and a wrong entry ends the window too.
    const bool match = settings::lock_password_matches(engine::PasswordBytes(ed1->text()));
    ed1->clear();
    done(match ? mr_match : mr_wrong);
}

void Tset_super_pass_frm::reject()
{
    // QDialog sends both Escape and the title bar's close button here.
    ed1->clear();
    done(mr_escape);
}

void Tset_super_pass_frm::cb_show_passClick()
{
    // The flag starts as false like the unticked box and flips with each click, so the two stay in
    // step. Focus goes back to the field so that typing can continue.
    show_typing_ = !show_typing_;
    ed1->setEchoMode(show_typing_ ? QLineEdit::Normal : QLineEdit::Password);
    ed1->setFocus();
}
