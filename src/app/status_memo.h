#pragma once

// The rules of the main window's status memo and of the result lines that
// workers send it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace app {

struct LogRow {
    QString text;
    QString status;
    bool operator==(const LogRow &o) const { return text == o.text && status == o.status; }
};

// A result line: "O" processed, "E" failed, "W" done with a warning (the
// source may still be on disk, so the person must see it); other first
// characters and an empty text give no row.
std::optional<LogRow> result_line_row(const QString &text);

// The status memo holds at most this many characters; an entry that does not
// fit empties the memo instead and is dropped.
constexpr qsizetype kStatusMemoCapacity = 4 * 1024 * 1024;
// True when appending a line of added characters to a memo text of current
// characters stays within capacity (a new line costs one separator).
bool status_memo_fits(qsizetype current, qsizetype added, qsizetype capacity = kStatusMemoCapacity);

// Lines appended together to a memo of current characters, with the result
// of appending them one by one: whether the memo empties first (a line that
// does not fit empties it and is dropped) and the lines that then go in.
struct MemoAppend {
    bool clear = false;
    QStringList lines;
};
MemoAppend status_memo_append(qsizetype current, const QStringList &lines,
                              qsizetype capacity = kStatusMemoCapacity);

// Above this many characters turning the memo into log rows asks first.
constexpr qsizetype kHugeStatusMemo = 20000;
inline bool status_memo_is_huge(qsizetype length) { return length > kHugeStatusMemo; }

// Turns the memo's text into log rows: "#" ends an entry (a row with an
// empty status), line breaks are dropped, text after the last "#" makes no
// row. stop is asked before each character; step is called after each
// character that is not "#" with the number of characters walked.
QList<LogRow> status_memo_rows(const QString &memo_text,
                               const std::function<bool()> &stop = {},
                               const std::function<void(qsizetype)> &step = {});

// The same walk a character at a time, for a caller that lets the message
// loop run between slices of it.
class StatusMemoWalk {
public:
    explicit StatusMemoWalk(QString memo_text) : text_(std::move(memo_text)) {}
    // Walks the next character; true when it was not "#".
    bool step();
    bool done() const { return walked_ >= text_.size(); }
    qsizetype walked() const { return walked_; }
    qsizetype size() const { return text_.size(); }
    const QList<LogRow> &rows() const { return rows_; }

private:
    QString text_;
    qsizetype walked_ = 0;
    QString entry_;
    QList<LogRow> rows_;
};

}  // namespace app
