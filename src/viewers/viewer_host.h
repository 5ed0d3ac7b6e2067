#pragma once

// The main window as the file viewers (the player, the byte viewer) reach
// it. app::Program answers; the base class answers while there is none.

#include <QCursor>

class QWidget;

namespace viewers {

class ViewerHost {
public:
    virtual ~ViewerHost() = default;
    // The main window (its caption tells of a clean-up); nullptr when none.
    virtual QWidget *main_window() const { return nullptr; }
    // The main window's live help: whether it is on, and its switch.
    virtual bool live_help_on() const { return false; }
    virtual void toggle_live_help() {}
    // The plain look of the tool bars (the colourful one when false).
    virtual bool serious_look() const { return true; }
    // The program's cursor of a number, or fallback while it has none.
    virtual QCursor cursor(int /*number*/, Qt::CursorShape fallback) const { return QCursor(fallback); }
};

// host's cursor number; fallback without a host.
inline QCursor host_cursor(const ViewerHost *host, int number, Qt::CursorShape fallback)
{
    return host ? host->cursor(number, fallback) : QCursor(fallback);
}

}  // namespace viewers
