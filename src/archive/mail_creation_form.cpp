/*
 * Builds a window in which a mail is put together and handed to the desktop's mail program, with
 * an address book beside it. The constructor loads book_ into the Addresses page and the drop-down
 * of the address field. Sending reads the widgets into plain string lists, starts the mail program
 * and gets the answer later through a callback, after which mail_sent stores the recipients. The
 * list widgets, not book_, hold the current state, so the addresses are copied into book_ before
 * it stores or saves. They are saved once, when the window is done or destroyed.
 */
#include "archive/mail_creation_form.h"

#include "archive/live_help_button.h"
#include "archive/mail_sender.h"
#include "platform/prompter.h"
#include "settings/show_boxes.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// One address per entry: blanks, ";" and "," are refused while typing.
class AddressValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes the line edit refuse the whole change, so one refused character turns away a
    // complete paste. Other text is Acceptable at once, even half an address, as no check of its
    // form is made here.
    State validate(QString &input, int &) const override
    {
        for (const QChar c : input)
            if (archive::is_refused_address_character(c))
                return Invalid;
        return Acceptable;
    }
};

const QStringList &address_instructions()
{
    // Built on the first call and kept. The empty strings become blank lines when the constructor
    // joins the list.
    static const QStringList lines{
        QStringLiteral("The list of addresses on this window are only stored locally to help you in the quick "
                       "selection of the recipient email."),
        QStringLiteral("This list is obviously not intended to replace any of the \"address books\" your email "
                       "client provides, its only for your quick reference."),
        QString(),
        QStringLiteral("Deleting Email addresses: Double click on an item in order to delete it."),
        QString(),
        QStringLiteral("Adding Email addresses: Recipient addresses are automatically added when an email is sent."),
    };
    return lines;
}

const QStringList &mail_instructions()
{
    static const QStringList lines{
        QStringLiteral("To send an email, enter the \"email address\" of the recipient (or chose from the drop down "
                       "list)."),
        QStringLiteral("The SFX file is already attached, you may attach more files using the \"Attach\" button."),
        QStringLiteral("You can enter the subject of the Email and text in the appropriate fields provided in this "
                       "form."),
        QString(),
        QStringLiteral("When you are ready, press \"Send\" and MVN will hand the email to your mail program, where "
                       "you send it."),
        QString(),
    };
    return lines;
}

QListWidget *removable_list(QWidget *parent, const QString &name, const QString &hint)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(name);
    l->setToolTip(hint);
    // takeItem gives the item up without freeing it, so it is deleted here. Only the widget
    // changes; for the address list, book_ follows at the next store or save.
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [l](QListWidgetItem *item) { delete l->takeItem(l->row(item)); });
    return l;
}

}  // namespace

Tmail_creation_frm::Tmail_creation_frm(const QString &start_folder, platform::Prompter &prompter,
                                       platform::OutputFileOps *outputs, QWidget *parent)
    : QDialog(parent), prompter_(prompter), outputs_(outputs), start_folder_(start_folder)
{
    setObjectName(QStringLiteral("mail_creation_frm"));
    setWindowTitle(QStringLiteral("Creation of the Email"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(620, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    send_mail_btn = archive::add_tool_button(bar, QStringLiteral("send_mail_btn"), QStringLiteral("Send Mail."));
    attch_btn = archive::add_tool_button(bar, QStringLiteral("attch_btn"), QStringLiteral("Attach Files"));
    help_btn = archive::add_tool_button(bar, QStringLiteral("help_btn"), QStringLiteral("Help "));
    exit_btn = archive::add_tool_button(bar, QStringLiteral("exit_btn"), QStringLiteral("Exit"));
    exit_btn->setToolTip(QStringLiteral("Exit the mail Creation."));
    column->addWidget(bar);

    PageControl1 = new QTabWidget(this);
    // The stretch of 1 gives the tabs the height that the tool bar leaves over.
    column->addWidget(PageControl1, 1);
    const QString remove_hint = QStringLiteral("Double Click on an Item to remove it from the list.");

    auto *mail_page = new QWidget(PageControl1);
    auto *grid = new QGridLayout(mail_page);
    grid->addWidget(new QLabel(QStringLiteral("To:"), mail_page), 0, 0);
    cb_addr = new QComboBox(mail_page);
    cb_addr->setObjectName(QStringLiteral("cb_addr"));
    cb_addr->setEditable(true);
    // Keeps Return from adding the typed text to the drop-down, whose entries are set by
    // set_drop_down.
    cb_addr->setInsertPolicy(QComboBox::NoInsert);
    cb_addr->setToolTip(QStringLiteral("Enter the email of the person you want to send the mail to."));
    // The box is the validator's parent and frees it.
    cb_addr->lineEdit()->setValidator(new AddressValidator(cb_addr));
    cb_addr->lineEdit()->installEventFilter(this);
    grid->addWidget(cb_addr, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Recipients email Addresses"), mail_page), 1, 1);
    lb_recipients = removable_list(mail_page, QStringLiteral("lb_recipients"), remove_hint);
    lb_recipients->setMaximumHeight(80);
    grid->addWidget(lb_recipients, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Subject"), mail_page), 3, 0);
    ed_subject = new QLineEdit(mail_page);
    ed_subject->setObjectName(QStringLiteral("ed_subject"));
    grid->addWidget(ed_subject, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Email text you can add."), mail_page), 4, 1);
    m1 = new QPlainTextEdit(mail_page);
    m1->setObjectName(QStringLiteral("m1"));
    grid->addWidget(m1, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Attachments"), mail_page), 6, 1);
    lb_attachment = removable_list(mail_page, QStringLiteral("lb_attachment"), remove_hint);
    lb_attachment->setMaximumHeight(70);
    grid->addWidget(lb_attachment, 7, 1);
    Memo1 = new QPlainTextEdit(mail_page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Disabled, it serves as a notice that cannot be edited.
    Memo1->setEnabled(false);
    Memo1->setMaximumHeight(90);
    grid->addWidget(Memo1, 8, 0, 1, 2);
    PageControl1->addTab(mail_page, QStringLiteral("Mail Creation"));

    auto *address_page = new QWidget(PageControl1);
    auto *acol = new QVBoxLayout(address_page);
    lb_all_addr = removable_list(address_page, QStringLiteral("lb_all_addr"), remove_hint);
    acol->addWidget(lb_all_addr, 1);
    clear_addresses_btn = new QPushButton(QStringLiteral("Clear All addresses and delete address file."), address_page);
    clear_addresses_btn->setObjectName(QStringLiteral("clear_addresses_btn"));
    acol->addWidget(clear_addresses_btn);
    mInstrunctions = new QPlainTextEdit(address_page);
    mInstrunctions->setObjectName(QStringLiteral("mInstrunctions"));
    mInstrunctions->setEnabled(false);
    mInstrunctions->setMaximumHeight(120);
    acol->addWidget(mInstrunctions);
    PageControl1->addTab(address_page, QStringLiteral("Addresses"));

    connect(send_mail_btn, &QToolButton::clicked, this, [this] { send_mail_btnClick(); });
    connect(attch_btn, &QToolButton::clicked, this, [this] {
        // A cancelled dialog gives an empty list, for which attach does nothing.
        attach(QFileDialog::getOpenFileNames(this, QStringLiteral("Attach Files"), start_folder_));
    });
    // The opener is read at the click, so one handed over after construction is used too.
    connect(help_btn, &QToolButton::clicked, this, [this] { archive::open_help(help_opener_); });
    connect(exit_btn, &QToolButton::clicked, this, [this] { close(); });
    connect(clear_addresses_btn, &QPushButton::clicked, this, [this] { clear_addresses_btnClick(); });
    // A line edit with a validator sends returnPressed only while its text is acceptable.
    connect(cb_addr->lineEdit(), &QLineEdit::returnPressed, this, [this] { cb_addrEnter(); });

    // Creation: the stored addresses fill the list and the drop-down.
    book_.load(archive::address_file_path());
    set_items(lb_all_addr, book_.addresses());
    // The drop-down skips an address it already has in another case: after ANN, ann is left out.
    // The list on the Addresses page takes the entries as book_ gives them.
    QStringList drop;
    for (const QString &a : book_.addresses())
        if (!archive::contains_ignoring_case(drop, a))
            archive::add_sorted(drop, a);
    set_drop_down(drop);
    cb_addr->setEditText(QString());
    ed_subject->clear();
    mInstrunctions->setPlainText(address_instructions().join(QLatin1Char('\n')));
    Memo1->setPlainText(mail_instructions().join(QLatin1Char('\n')));
    PageControl1->setCurrentIndex(0);
}

QStringList Tmail_creation_frm::items(const QListWidget *list) const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

void Tmail_creation_frm::set_items(QListWidget *list, const QStringList &items)
{
    list->clear();
    list->addItems(items);
}

QStringList Tmail_creation_frm::drop_down() const
{
    QStringList out;
    for (int i = 0; i < cb_addr->count(); ++i)
        out.append(cb_addr->itemText(i));
    return out;
}

void Tmail_creation_frm::set_drop_down(const QStringList &items)
{
    // Clearing and refilling the box changes its edit text, since the first item added becomes the
    // current one. What the user has typed is therefore kept aside and put back.
    const QString text = cb_addr->currentText();
    cb_addr->clear();
    cb_addr->addItems(items);
    cb_addr->setEditText(text);
}

void Tmail_creation_frm::attach(const QStringList &files)
{
    for (const QString &f : files) {
        // The list is read again for each file, so a path given twice in one call is added once.
        // Paths that differ only in case count as different.
        if (!items(lb_attachment).contains(f))
            lb_attachment->addItem(f);
    }
}

void Tmail_creation_frm::cb_addrEnter() { lb_recipients->addItem(cb_addr->currentText()); }

// Lets take_typed_address work on copies of the recipients and the drop-down, then writes them
// back to the widgets. The drop-down is refilled only when it has changed, as that clears the box
// for a moment.
void Tmail_creation_frm::cb_addrExit()
{
    QStringList recipients = items(lb_recipients);
    QStringList drop = drop_down();
    archive::take_typed_address(cb_addr->currentText(), recipients, drop);
    set_items(lb_recipients, recipients);
    if (drop != drop_down())
        set_drop_down(drop);
}

void Tmail_creation_frm::send_mail_btnClick()
{
    platform::Prompter &ask = prompter_;
    const QStringList attachments = items(lb_attachment);
    // Not const, because recipients_for_send may change it; the result is shown in the list and
    // later stored in the address book.
    QStringList listed = items(lb_recipients);
    const QStringList recipients = archive::recipients_for_send(listed, cb_addr->currentText());
    // Leaves before Send is disabled, so the user can add a recipient and try again.
    if (recipients.isEmpty()) {
        ask.information(QStringLiteral("You must enter at least one recipient to send this email to.\rMail send was "
                                       "aborted."));
        return;
    }
    set_items(lb_recipients, listed);
    // The mail program may stay open a while: the window stays live, and
    // Send waits for this mail's answer.
    send_mail_btn->setEnabled(false);
    // The returned outcome tells only whether the start worked; the mail's own outcome comes
    // through the callback. listed is captured by value because this function has usually returned
    // by then, and so that edits made to the list meanwhile do not change which addresses are
    // stored.
    const engine::Outcome started = archive::send_mail_via_desktop(
        recipients, ed_subject->text(), m1->toPlainText(), attachments, this,
        [this, listed](const engine::Outcome &sent) {
            // Enabled before mail_sent, whose boxes may wait for the user.
            send_mail_btn->setEnabled(true);
            mail_sent(sent, listed);
        });
    settings::show_boxes(ask, started.boxes);
    // After a failed start Send is freed here, without counting on an answer from the mail
    // program.
    if (!started.ok())
        send_mail_btn->setEnabled(true);
}

void Tmail_creation_frm::mail_sent(const engine::Outcome &sent, const QStringList &listed)
{
    platform::Prompter &ask = prompter_;
    settings::show_boxes(ask, sent.boxes);
    // A mail that was not passed on leaves the address book as it was.
    if (!sent.ok())
        return;
    ask.information(QStringLiteral("The email you created was passed to your mail program.\rCheck it there and send "
                                   "it; if you are connected to the Internet and have correctly set up your mail "
                                   "program,\rthe mail will then be found in its \"Sent items\"."));
    // Addresses removed by a double click are gone from the widget but still in book_. Taking over
    // the widget's entries first keeps store_recipients from bringing them back.
    book_.addresses() = items(lb_all_addr);
    book_.store_recipients(listed);
    set_items(lb_all_addr, book_.addresses());
}

void Tmail_creation_frm::clear_addresses_btnClick()
{
    if (!prompter_.confirm(QStringLiteral("This operation will delete the addresses stored up to now,\rand "
                                                     "the file in which these are stored\rAre you sure you want to do "
                                                     "this?")))
        return;
    book_.clear_file(archive::address_file_path());
    // Emptying this list is part of the deletion: save_addresses reads it when the window closes,
    // and entries left here would be handed to book_ again.
    lb_all_addr->clear();
    cb_addr->clear();
    cb_addr->setEditText(QString());
}

// Covers a window destroyed without done having run. The lists can still be read here, because Qt
// deletes child widgets later, in the base destructor. File operations handed in through outputs
// must live until then.
Tmail_creation_frm::~Tmail_creation_frm() { save_addresses(); }

void Tmail_creation_frm::save_addresses()
{
    if (saved_)
        return;
    // Set at the first call, so done followed by the destructor saves once. Changes made to the
    // list after that are not saved by this window.
    saved_ = true;
    book_.addresses() = items(lb_all_addr);
    book_.save(archive::address_file_path(), outputs_);
}

// Exit, Escape and the title bar's close button come here through reject, so the addresses are
// saved whichever is used.
void Tmail_creation_frm::done(int result)
{
    save_addresses();
    QDialog::done(result);
}

bool Tmail_creation_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cb_addr->lineEdit() && event->type() == QEvent::FocusOut)
        cb_addrExit();
    // The event is passed on, so the address field still handles it itself.
    return QDialog::eventFilter(watched, event);
}
