#include "app/status_memo.h"

namespace app {

std::optional<LogRow> result_line_row(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString rest = text.mid(1);
    switch (text.at(0).unicode()) {
    case 'O':
        return LogRow{rest, QStringLiteral("OK")};
    case 'E':
        return LogRow{rest, QStringLiteral("ERROR")};
    case 'W':
        return LogRow{rest, QStringLiteral("WARNING")};
    default:
        return std::nullopt;
    }
}

bool status_memo_fits(qsizetype current, qsizetype added, qsizetype capacity)
{
    const qsizetype separator = current > 0 ? 1 : 0;
    return current + separator + added <= capacity;
}

MemoAppend status_memo_append(qsizetype current, const QStringList &lines, qsizetype capacity)
{
    MemoAppend a;
    for (const QString &line : lines) {
        if (!status_memo_fits(current, line.size(), capacity)) {
            a.clear = true;
            a.lines.clear();
            current = 0;
            continue;
        }
        current += (current > 0 ? 1 : 0) + line.size();
        a.lines.append(line);
    }
    return a;
}

QList<LogRow> status_memo_rows(const QString &memo_text, const std::function<bool()> &stop,
                               const std::function<void(qsizetype)> &step)
{
    QList<LogRow> rows;
    QString entry;
    const qsizetype n = memo_text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (stop && stop())
            break;
        const QChar c = memo_text.at(i);
        if (c == QLatin1Char('#')) {
            rows.append(LogRow{entry, QString()});
            entry.clear();
            continue;
        }
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            entry.append(c);
        if (step)
            step(i + 1);
    }
    return rows;
}

}  // namespace app
