#pragma once

// Where a window takes the program's cursors from (the program answers with
// the cursors it loaded; 5 the arrow, 6 the stopwatch, 12 the hand, 14 live
// help).

#include <QCursor>

namespace looks {

class CursorSource {
public:
    virtual ~CursorSource() = default;
    // The cursor of number, or fallback while there is none.
    virtual QCursor cursor(int number, Qt::CursorShape fallback) const = 0;
};

// source's cursor of number; fallback without a source.
inline QCursor source_cursor(const CursorSource *source, int number, Qt::CursorShape fallback)
{
    return source ? source->cursor(number, fallback) : QCursor(fallback);
}

}  // namespace looks
