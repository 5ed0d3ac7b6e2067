/*
 * Works on plain text and character counts and never touches a widget, so the rules can run apart
 * from the memo on screen. One part reads a worker's result line by its first character, another
 * works out what a batch of appended lines does to the memo, and a third walks the memo's text
 * into log rows.
 */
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
            // Lines accepted earlier in the batch go too, as the emptied memo would have lost
            // them. With capacity 10, current 8 and lines of 3 and 4, 8+1+3 is too long, so only
            // the 4 goes in.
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
    StatusMemoWalk walk(memo_text);
    while (!walk.done()) {
        if (stop && stop())
            break;
        if (walk.step() && step)
            step(walk.walked());
    }
    return walk.rows();
}

bool StatusMemoWalk::step()
{
    // Call only while done() is false, since at() must not read past the end.
    const QChar c = text_.at(walked_++);
    if (c == QLatin1Char('#')) {
        rows_.append(LogRow{entry_, QString()});
        entry_.clear();
        return false;
    }
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
        entry_.append(c);
    return true;
}

}  // namespace app
