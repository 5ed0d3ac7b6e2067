#pragma once

// The text commands that drive the running-threads window, the wait windows
// and the progress grid. The first character of a text chooses the command,
// the rest is its argument; an empty text does nothing.

#include <QString>
#include <QStringList>

#include <array>

namespace settings {

// The running-threads list. What the window shows can lose an entry by hand;
// the count of running workers cannot.
class ThreadList {
public:
    enum class Effect {
        None,
        Show,   // shown, unless the main window is minimised
        Hide,
        Close,
    };

    // Handles one command. After any non-empty text status_text() is due.
    Effect apply(const QString &text);
    // The user removed a shown entry (by its index); the running count stays.
    void remove_by_hand(int index);

    const QStringList &entries() const { return shown_; }
    // Workers that announced themselves and have not yet said they ended.
    int running() const { return int(running_.size()); }
    // "Threads: " + the number of shown entries.
    QString status_text() const;

private:
    QStringList shown_;
    QStringList running_;
};

// A wait window's command: which line it sets, and to what.
struct WaitCommand {
    enum class Line { None, Operation, Status, Size };
    Line line = Line::None;
    QString text;
};
WaitCommand parse_wait_command(const QString &text);

// The 400 cells of the progress grid, numbered 1 to 400, filled row by row
// from the top left of a grid 40 cells wide and 10 high.
class ProgressGrid {
public:
    static constexpr int cell_count = 400;
    static constexpr int columns = 40;
    static constexpr int rows = 10;

    enum class Effect {
        None,
        Repaint,
        Close,  // the window closes, which empties the grid
    };
    struct Result {
        Effect effect = Effect::None;
        bool set_caption = false;
        QString caption;
    };

    Result apply(const QString &text);
    void clear() { flags_.fill(false); }
    // Flag number n (1 to 400); false outside that range.
    bool filled(int n) const { return n >= 1 && n <= cell_count && flags_[std::size_t(n - 1)]; }
    int filled_count() const;
    // The flag number that the cell at (column, row), counted from 0, shows.
    static int flag_number(int column, int row) { return columns * row + column + 1; }

private:
    std::array<bool, cell_count> flags_{};
};

}  // namespace settings
