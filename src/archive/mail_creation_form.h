#pragma once

// The mail composer ("Creation of the Email"): recipients, subject, text and
// attachments of a mail handed to the desktop's mail program, and the local
// list of addresses that mails went to.

#include "archive/address_book.h"
#include "archive/live_help_button.h"
#include "engine/outcome.h"

#include <QDialog>

namespace platform {
class OutputFileOps;
class Prompter;
}

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class Tmail_creation_frm : public QDialog {
    Q_OBJECT
public:
    // start_folder: where the attach dialog opens (the main window's folder);
    // outputs: the file operations the address list is written through (not
    // owned; none: the real ones).
    Tmail_creation_frm(const QString &start_folder, platform::Prompter &prompter,
                       platform::OutputFileOps *outputs = nullptr, QWidget *parent = nullptr);
    // Writes the address list back if no close has done it.
    ~Tmail_creation_frm() override;

    void send_mail_btnClick();
    // What a send ends with: the boxes, and the recipients kept on success.
    void mail_sent(const engine::Outcome &sent, const QStringList &listed);
    void clear_addresses_btnClick();
    // Adds files to the attachment list (each once).
    void attach(const QStringList &files);
    // Leaving the address box, and Enter in it.
    void cb_addrExit();
    void cb_addrEnter();
    // The program's help, opened by the Help button.
    void set_help_opener(archive::HelpOpener opener) { help_opener_ = std::move(opener); }

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    platform::Prompter &prompter_;
    platform::OutputFileOps *const outputs_;
    QStringList items(const QListWidget *list) const;
    void set_items(QListWidget *list, const QStringList &items);
    QStringList drop_down() const;
    void set_drop_down(const QStringList &items);
    // Writes the address list to its file once (at the close).
    void save_addresses();

    QTabWidget *PageControl1 = nullptr;
    QComboBox *cb_addr = nullptr;
    QListWidget *lb_recipients = nullptr;
    QLineEdit *ed_subject = nullptr;
    QPlainTextEdit *m1 = nullptr;
    QListWidget *lb_attachment = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QListWidget *lb_all_addr = nullptr;
    QPushButton *clear_addresses_btn = nullptr;
    QPlainTextEdit *mInstrunctions = nullptr;
    QToolButton *send_mail_btn = nullptr;
    QToolButton *attch_btn = nullptr;
    QToolButton *help_btn = nullptr;
    QToolButton *exit_btn = nullptr;

    archive::AddressBook book_;
    archive::HelpOpener help_opener_;
    QString start_folder_;
    bool saved_ = false;
};
