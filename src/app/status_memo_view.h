#pragma once

// The status memo on screen: lines that arrive faster than a person reads
// are appended together, at most every settings::kPaceInterval ms (the first
// of a quiet spell at once), so a batch of small files does not lay out and
// paint the memo once per line. Reading the text takes the waiting lines in
// first.

#include "app/status_memo.h"

#include <QObject>
#include <QStringList>

class QPlainTextEdit;
namespace settings {
class Pacer;
}

namespace app {

class StatusMemoView : public QObject {
    Q_OBJECT
public:
    explicit StatusMemoView(QPlainTextEdit *memo);

    void add(const QString &line);
    void clear();
    QString text();
    // Capacity in characters (tests make it small).
    void set_capacity(qsizetype capacity) { capacity_ = capacity; }

private:
    void append_waiting();

    QPlainTextEdit *memo_;
    settings::Pacer *pacer_;
    QStringList waiting_;
    qsizetype capacity_ = kStatusMemoCapacity;
};

}  // namespace app
