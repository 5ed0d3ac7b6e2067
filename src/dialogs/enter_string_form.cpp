/*
 * Asks for one line of text and keeps a cancel apart from an empty entry. enter_string builds a
 * fresh dialog for each question shown, and an invalid QVariant carries its cancel back through
 * the prompter. The dialog and its validator share one ban flag, so ask can switch the check on or
 * off before the window opens.
 */
#include "dialogs/enter_string_form.h"

#include "platform/prompter.h"
#include "dialogs/window_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace settings {

bool is_banned_name_char(QChar c)
{
    return c == '.' || c == '\\' || c == '/' || c == ':' || c == '`';
}

namespace {

// Refuses any edit that would bring a banned character into the box while
// the dialog's ban is on; the box then stays as it was.
class BannedCharacters : public QValidator {
public:
    BannedCharacters(const bool &ban, QObject *parent) : QValidator(parent), ban_(ban) {}
    // Invalid makes the line edit drop the whole edit, so pasting "a/b" under the ban inserts
    // nothing. Empty text is acceptable, which lets Enter confirm an empty entry.
    State validate(QString &input, int &) const override
    {
        if (ban_)
            for (QChar c : input)
                if (is_banned_name_char(c))
                    return Invalid;
        return Acceptable;
    }

private:
    // A reference to the dialog's flag, so a change takes effect at the next edit without a new
    // validator.
    const bool &ban_;
};

}  // namespace

std::optional<QString> enter_string(platform::Prompter &prompter, const QString &prompt, bool ban, QWidget *owner)
{
    const QVariant answer = prompter.ask(
        "text_entry", {{"text", prompt}, {"ban", ban}}, [&]() -> QVariant {
            Tenter_string_frm dialog(owner);
            const std::optional<QString> entered = dialog.ask(prompt, ban);
            return entered ? QVariant(*entered) : QVariant();
        });
    // The type decides, not the content: an empty string is still a QString and is returned, while
    // an invalid or other reply counts as a cancel.
    if (answer.typeId() != QMetaType::QString)
        return std::nullopt;
    return answer.toString();
}

}  // namespace settings

Tenter_string_frm::Tenter_string_frm(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName("enter_string_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Entry form");

    st_lbl = new QLabel(this);
    st_lbl->setObjectName("st_lbl");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setMaxLength(40);
    Edit1->setValidator(new settings::BannedCharacters(ban, Edit1));
    QHBoxLayout *buttons = settings::ok_cancel_row(this, "&OK", ok_btn, cxl_btn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(st_lbl);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);

    connect(ok_btn, &QPushButton::clicked, this, [this] { ok_btnClick(); });
    connect(cxl_btn, &QPushButton::clicked, this, [this] { reject(); });

    // Enter in the edit is OK; Escape anywhere is Cancel (reject).
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { ok_btnClick(); });

    resize(330, 84);
}

std::optional<QString> Tenter_string_frm::ask(const QString &prompt, bool ban_chars)
{
    st_lbl->setText(prompt);
    ban = ban_chars;
    // Only ok_btnClick closes with mr_ok, so the stored text is returned just after a real OK.
    if (exec() != mr_ok)
        return std::nullopt;
    return result;
}

void Tenter_string_frm::ok_btnClick()
{
    result = Edit1->text();
    done(mr_ok);
}

// Cancel, Escape and the title bar's close all arrive here, so no earlier text survives a cancel.
void Tenter_string_frm::reject()
{
    result.clear();
    done(mr_cancel);
}
