/*
 * Asks for a file's new name in a modal dialog and hands back what was typed. The asking function
 * goes through the prompter, whose callback fills the shared dialog, runs it and reads the result
 * afterwards. Names must be set before each run, because one dialog instance is reused and would
 * otherwise still show the last file. An empty result stands for "no rename" on each way out
 * except a confirmed, non-empty name.
 */
#include "browser/change_file_name_form.h"

#include "platform/prompter.h"
#include "looks/key_preview.h"
#include "dialogs/window_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace browser {

namespace {

bool swallowed(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('/') || c == QChar(0);
}

// Drops the swallowed characters from whatever reaches the box, typed or
// pasted; the rest of the edit stays.
class SwallowCharacters : public QValidator {
public:
    using QValidator::QValidator;
    // The cursor has to move back by the number of dropped characters in front of it, so they are
    // counted before the text is stripped. With "a:b" and the cursor at 2, one character is
    // dropped before it, leaving "ab" with the cursor at 1.
    State validate(QString &input, int &pos) const override
    {
        int before_cursor = 0;
        for (int i = 0; i < pos && i < input.size(); ++i)
            if (swallowed(input[i]))
                ++before_cursor;
        input = without_swallowed_characters(input);
        pos -= before_cursor;
        // QLineEdit emits returnPressed only for acceptable input, so this answer also keeps Enter
        // working as Ok.
        return Acceptable;
    }
};

}  // namespace

QString without_swallowed_characters(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        if (!swallowed(c))
            out += c;
    return out;
}

QString ask_new_file_name(platform::Prompter &prompter, const QString &old_name, QWidget *owner)
{
    const QVariant answer =
        prompter.ask(QStringLiteral("rename"), {{QStringLiteral("text"), old_name}}, [&]() -> QVariant {
            Tchange_file_name_frm &dialog = change_file_name_frm(owner);
            dialog.set_name(prompter, old_name);
            dialog.exec();
            return dialog.new_name();
        });
    return answer.toString();
}

}  // namespace browser

Tchange_file_name_frm::Tchange_file_name_frm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("change_file_name_frm"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Rename file."));

    Label1 = new QLabel(QStringLiteral("Old File name:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEnabled(false);
    Edit2->setFocusPolicy(Qt::NoFocus);
    Label2 = new QLabel(QStringLiteral("New File name:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(new browser::SwallowCharacters(Edit1));
    Label1->setBuddy(Edit2);
    Label2->setBuddy(Edit1);

    QHBoxLayout *buttons = settings::ok_cancel_row(this, QStringLiteral("&Ok"), ok_btn, Cancel_btn);
    Cancel_btn->setObjectName(QStringLiteral("Cancel_btn"));
    connect(ok_btn, &QPushButton::clicked, this, [this] { ok_btnClick(); });
    connect(Cancel_btn, &QPushButton::clicked, this, [this] { reject(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { ok_btnClick(); });

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit2, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Escape anywhere closes (cancels), before any control sees it.
    settings::close_on_escape(this);

    resize(420, 110);
    setFixedHeight(sizeHint().height());
}

void Tchange_file_name_frm::set_name(platform::Prompter &prompter, const QString &name)
{
    prompter_ = &prompter;
    // Clears the result of the previous run, since the same dialog serves file after file.
    new_name_.clear();
    Edit2->setText(name);
    Edit1->setText(name);
}

void Tchange_file_name_frm::ok_btnClick()
{
    // An empty box keeps the dialog open after the message, so the user can type again or cancel.
    if (Edit1->text().isEmpty()) {
        if (prompter_ != nullptr)
            prompter_->information(QStringLiteral("You cannot rename a file to blank.."));
        return;
    }
    // Stored before accept(), which ends exec(); the caller reads new_name() right after that.
    new_name_ = Edit1->text();
    accept();
}

// The Cancel button, Escape and the title bar's close button end up here, so leaving the dialog by
// any of them yields an empty name.
void Tchange_file_name_frm::reject()
{
    new_name_.clear();
    QDialog::reject();
}

// Runs at each showing, which the reused dialog needs: it is centred again and the whole old name
// is selected, so typing replaces it. With the parent's centre at (600, 450) and the dialog's own
// at (200, 50), its corner goes to (400, 400).
void Tchange_file_name_frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on its parent (the main window).
    if (QWidget *main = parentWidget())
        move(main->geometry().center() - rect().center());
    Edit1->setFocus();
    Edit1->selectAll();
}

Tchange_file_name_frm &change_file_name_frm(QWidget *owner)
{
    // The QPointer turns null when the owner destroys the dialog as its child, and the next call
    // then builds a new one. While the dialog lives, a different owner passed in has no effect.
    static QPointer<Tchange_file_name_frm> instance;
    if (!instance)
        instance = new Tchange_file_name_frm(owner);
    return *instance;
}
