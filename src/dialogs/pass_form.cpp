/*
 * Obtains a password either from a modal dialog or from a scripted reply of the prompter.
 * ask_password supplies a dialog if it was given none and passes the prompter a callback that runs
 * it; the typed password travels beside the prompter's answer, not inside it. In the dialog,
 * encrypt_face applies the mode, accept_entry compares the two boxes and stores the password, and
 * take_password moves it out. While the password shows in clear, the second box is hidden and
 * mirrors the first, so the same comparison still holds.
 */
#include "dialogs/pass_form.h"

#include "platform/prompter.h"
#include "looks/keep_on_screen.h"
#include "looks/key_preview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace settings {

// Only modes 1 and 3 honour retype; mode 2 with retype true still gives false, since a password
// for existing data is asked once. An unlisted mode returns changes as false, which encrypt_face
// takes as leaving caption and retype alone.
PassFace pass_face(int mode, bool retype)
{
    switch (mode) {
    case 1:
        return {true, "Enter Encryption Password.", retype};
    case 2:
        return {true, "Enter Decryption Password.", false};
    case 3:
        return {true, "Enter SFX File password.", retype};
    case 4:
        return {true, "Enter Password.", false};
    default:
        return {};
    }
}

PasswordResult ask_password(platform::Prompter &prompter, Tpass_frm *dialog, int mode, bool retype, const QString &text,
                            QWidget *owner)
{
    // Holds the dialog made for this call and destroys it on return; a dialog passed in by the
    // caller is never deleted here.
    std::unique_ptr<Tpass_frm> own;
    if (!dialog) {
        own = std::make_unique<Tpass_frm>(prompter, owner);
        dialog = own.get();
    }
    // The dialog's password goes straight into the result's bytes; the
    // answer only says that there is one.
    engine::PasswordBytes typed;
    // Tells the two sources of a string answer apart: true means typed holds the password, false
    // means the answer itself is the scripted one.
    bool from_dialog = false;
    const QVariant answer = prompter.ask(
        "password", {{"mode", mode}, {"retype", retype}, {"text", text}},
        [dialog, mode, retype, &text, &typed, &from_dialog]() -> QVariant {
            if (!dialog->ask(mode, retype, text))
                return {};
            typed = dialog->take_password();
            from_dialog = true;
            // The string is only a mark of acceptance. It is empty whatever was typed, and an
            // invalid QVariant stands for a cancel.
            return QString();
        });
    // The accepted password leaves only in the result; the boxes keep their
    // text for the next use unless the options clear them on closing.
    dialog->forget_password();
    // Tests the type, not the content, so an empty string counts as an accepted empty password.
    // The default result has cancelled set to true.
    if (answer.typeId() != QMetaType::QString)
        return {};
    if (from_dialog)
        return {false, std::move(typed)};
    QString scripted = answer.toString();
    PasswordResult r{false, engine::PasswordBytes(scripted)};
    scripted.fill(QChar(0));
    return r;
}

namespace {

// Refuses (does not cut) any edit that would make the text longer than the
// limit, and reports each refusal.
class LengthLimit : public QValidator {
public:
    LengthLimit(int limit, std::function<void()> on_refused, QObject *parent)
        : QValidator(parent), limit_(limit), on_refused_(std::move(on_refused))
    {
    }
    // QLineEdit takes back an edit that is judged Invalid. With 44 characters in the box and a
    // limit of 45, pasting 2 more gives 46, and the box stays at 44.
    State validate(QString &input, int &) const override
    {
        if (input.size() <= limit_)
            return Acceptable;
        if (on_refused_)
            on_refused_();
        return Invalid;
    }

private:
    int limit_;
    std::function<void()> on_refused_;
};

}  // namespace
}  // namespace settings

Tpass_frm::Tpass_frm(platform::Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Tool), prompter_(prompter)
{
    setObjectName("pass_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Enter Password");

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);

    const auto make_box = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        // A validator refuses the whole edit, where the maximum length of QLineEdit would cut a
        // long paste and leave a password the user did not intend. The box owns its validator.
        e->setValidator(new settings::LengthLimit(
            settings::max_password_length, [this] { refuse_long_text(); }, e));
        return e;
    };
    ed1 = make_box("ed1");
    retype_lbl = new QLabel("Retype the password:", this);
    retype_lbl->setObjectName("retype_lbl");
    ed2 = make_box("ed2");

    cb_show_password = new QCheckBox("&Show password", this);
    cb_show_password->setObjectName("cb_show_password");
    Label3 = new QLabel("Strength:", this);
    Label3->setObjectName("Label3");
    pb1 = new QProgressBar(this);
    pb1->setObjectName("pb1");
    // Eight units for each character, so 45 characters fill the bar at 360. The meter follows
    // length alone.
    pb1->setRange(0, 8 * settings::max_password_length);
    pb1->setValue(0);
    pb1->setTextVisible(false);

    ok_btn = new QPushButton("&Ok", this);
    ok_btn->setObjectName("ok_btn");
    cancel_btn = new QPushButton("&Cancel", this);
    cancel_btn->setObjectName("cancel_btn");
    for (QPushButton *b : {ok_btn, cancel_btn}) {
        b->setFlat(true);
        // With no default button, QDialog does not turn Enter into a click; keys go through the
        // handler installed below, which passes from_button as false.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *grid = new QGridLayout;
    grid->addWidget(ed1, 0, 0, 1, 2);
    grid->addWidget(retype_lbl, 1, 0);
    grid->addWidget(ed2, 1, 1);
    grid->addWidget(cb_show_password, 2, 0);
    auto *meter = new QHBoxLayout;
    meter->addWidget(Label3);
    meter->addWidget(pb1, 1);
    grid->addLayout(meter, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_btn);
    buttons->addWidget(cancel_btn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ed1, &QLineEdit::textChanged, this, [this] { ed1Change(); });
    // An edit of either box runs the same handler, so the mirror holds whichever one changes.
    connect(ed2, &QLineEdit::textChanged, this, [this] { ed1Change(); });
    connect(cb_show_password, &QCheckBox::toggled, this,
            [this](bool checked) { cb_show_passwordClick(checked); });
    connect(ok_btn, &QPushButton::clicked, this, [this] { accept_entry(true); });
    connect(cancel_btn, &QPushButton::clicked, this, [this] {
        // The button also empties the retype box; Escape and closing leave it.
        ed2->clear();
        reject();
    });

    settings::enter_and_escape_keys(this, [this] { accept_entry(false); });

    set_retype_visible(false);
    resize(380, 125);
}

Tpass_frm::~Tpass_frm()
{
    // The boxes still exist here, because QWidget deletes its children only after this body has
    // run.
    clear_password();
}

void Tpass_frm::encrypt_face(int Mode, bool Retype, const QString &Text)
{
    Label1->setText(Text);
    const settings::PassFace face = settings::pass_face(Mode, Retype);
    if (!face.changes)
        return;
    setWindowTitle(face.caption);
    // Stored even when the retype box is then hidden, because unticking the show box later has to
    // know whether to bring it back.
    retype_required = face.retype_required;
    set_retype_visible(retype_required);
    if (retype_required && cb_show_password->isChecked()) {
        // Shown in clear: the retype is met by the mirrored text.
        set_retype_visible(false);
        ed2->setText(ed1->text());
    }
}

engine::PasswordBytes Tpass_frm::take_password()
{
    return std::move(password_);
}

void Tpass_frm::forget_password()
{
    password_.clear();
}

void Tpass_frm::clear_password()
{
    password_.clear();
    ed1->clear();
    ed2->clear();
}

void Tpass_frm::clear_password_box()
{
    ed1->clear();
}

bool Tpass_frm::ask(int Mode, bool Retype, const QString &Text)
{
    encrypt_face(Mode, Retype, Text);
    // Blocks until the dialog closes. The outcome is read from ok, which accept_entry and reject
    // set before they close it; QDialog sends Escape and the window's close button through reject.
    exec();
    return ok;
}

void Tpass_frm::accept_entry(bool from_button)
{
    // On a mismatch the dialog stays open with both texts, and ok and the stored password do not
    // change.
    if (retype_required && ed1->text() != ed2->text()) {
        prompter_.warning(
            "The password you entered is not the same as the \"retyped\" password");
        return;
    }
    // Must come before done(), which may empty the boxes when clear_on_close is set.
    password_.assign(ed1->text());
    ok = true;
    if (from_button)
        pb1->setValue(0);
    done(QDialog::Accepted);
}

void Tpass_frm::reject()
{
    ok = false;
    // The base class calls done(), which is virtual, so the clearing of the boxes applies to a
    // cancel too.
    QDialog::reject();
}

void Tpass_frm::done(int result)
{
    if (clear_on_close) {
        ed1->clear();
        ed2->clear();
    }
    QDialog::done(result);
}

void Tpass_frm::ed1Change()
{
    // Setting ed2 fires this handler again; on that second pass the texts are equal and it stops.
    if (show_password && ed2->text() != ed1->text())
        ed2->setText(ed1->text());
    // The cap matters because QProgressBar ignores a value above its maximum instead of filling
    // up. Five characters give 40 of 360.
    pb1->setValue(qMin(8 * int(ed1->text().size()), pb1->maximum()));
}

void Tpass_frm::cb_show_passwordClick(bool checked)
{
    show_password = checked;
    if (show_password) {
        ed1->setEchoMode(QLineEdit::Normal);
        ed2->setEchoMode(QLineEdit::Normal);
        // Fills the hidden box at once, so a required retype is met even if nothing more is typed.
        ed2->setText(ed1->text());
        set_retype_visible(false);
    } else {
        ed1->setEchoMode(QLineEdit::Password);
        ed2->setEchoMode(QLineEdit::Password);
        if (retype_required) {
            set_retype_visible(true);
            // Drops the mirrored text, so the user has to retype the password now that it is
            // masked again. If no retype is required the copy may stay, as it is not compared.
            ed2->clear();
        }
    }
    ed1->setFocus();
}

void Tpass_frm::set_retype_visible(bool on)
{
    retype_lbl->setVisible(on);
    ed2->setVisible(on);
}

void Tpass_frm::refuse_long_text()
{
    // Shown once the box has undone the edit, never from inside it.
    if (refusal_pending_)
        return;
    // Several refusals before the message appears, as from a held key, give one message.
    refusal_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the message opens, so a later refusal can queue its own.
            refusal_pending_ = false;
            prompter_.warning(
                QString("A password may not be longer than %1 characters.\r"
                        "The text was not taken.")
                    .arg(settings::max_password_length));
        },
        Qt::QueuedConnection);
}

void Tpass_frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window set by set_centre_window comes first, then the parent; with neither, the dialog
    // keeps the position it has.
    if (QWidget *main = centre_window_ ? centre_window_.data() : parentWidget())
        move(settings::centre_over(main->frameGeometry(), frameGeometry().size()));
    settings::keep_on_screen(this);
    ed1->setFocus();
}
