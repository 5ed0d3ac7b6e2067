#pragma once

// The rows of the log window: (text, status) pairs in the order written.

#include <QString>

#include <vector>

namespace settings {

struct LogRow {
    QString text;
    QString status;
};

class LogRows {
public:
    void clear() { rows_.clear(); }
    void into_memo(const QString &text, const QString &status) { rows_.push_back({text, status}); }
    int count() const { return int(rows_.size()); }
    const LogRow &row(int i) const { return rows_.at(std::size_t(i)); }

    // Some row has a text or a status.
    bool has_items() const;
    // Some row has a status that is neither empty nor "ok" nor "OK".
    bool has_nonok_items() const;

private:
    std::vector<LogRow> rows_;
};

}  // namespace settings
