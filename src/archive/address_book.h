#pragma once

// The local list of the addresses that mails went to (the file "em_addr":
// one address a line, CR LF, in sorted order), and the rules by which the
// mail composer adds recipients and stores addresses. No widgets.

#include <QString>
#include <QStringList>

namespace platform {
class OutputFileOps;
}

namespace archive {

// Where the list lives: the program's configuration folder + "em_addr".
QString address_file_path();

// True when some item equals text once both are lower-cased.
bool contains_ignoring_case(const QStringList &items, const QString &text);
// Inserts text at its sorted place (case-insensitive order, as a sorted list
// box keeps it); no test for duplicates.
void add_sorted(QStringList &items, const QString &text);
// Characters refused while an address is typed: a blank, ";" and ",".
bool is_refused_address_character(QChar c);

class AddressBook {
public:
    // Reads the file. A missing file is an empty list; a file that exists but
    // cannot be read leaves the book unread, so it is never written back.
    void load(const QString &path);
    // Writes the list back (atomically, through outputs: none, the real file
    // operations) when it was read; true when written.
    bool save(const QString &path, platform::OutputFileOps *outputs = nullptr) const;
    // Deletes the file and empties the list; the book counts as read.
    void clear_file(const QString &path);

    bool was_read() const { return read_; }
    QStringList &addresses() { return addresses_; }
    const QStringList &addresses() const { return addresses_; }

    // After a successful send: each recipient not yet stored (ignoring case)
    // and not blank is stored lower-cased, blanks kept.
    void store_recipients(const QStringList &recipients);

private:
    QStringList addresses_;
    bool read_ = false;
};

// The recipients of a send: the list when it holds any; else the typed text
// as the one recipient (added to the list unless present ignoring case);
// empty when both are empty.
QStringList recipients_for_send(QStringList &recipient_list, const QString &typed);

// Leaving the address box: the text joins the recipients unless present
// (ignoring case), and the drop-down unless present.
void take_typed_address(const QString &typed, QStringList &recipient_list, QStringList &drop_down);

}  // namespace archive
