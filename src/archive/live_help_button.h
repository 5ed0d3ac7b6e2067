#pragma once

// The "Live Help" button of the archive windows: it toggles the main
// window's live-help mode and shows the mode (the button stays down, and
// the window's controls get the live-help cursor 14 or the arrow 5).

#include <QList>

#include <functional>

class QString;
class QToolBar;
class QToolButton;
class QWidget;
class Tbubble_frm;
namespace looks {
class CursorSource;
}

namespace archive {

// Flips the main window's live-help mode and returns the new state; the
// opener of an archive window hands it over.
using LiveHelpToggle = std::function<bool()>;

// Shows the mode on button and controls, with the cursors of cursors (the
// standard ones when null).
void show_live_help(QToolButton *button, const QList<QWidget *> &controls, bool on,
                    const looks::CursorSource *cursors);
// Toggles the main window's mode through toggle (when there is one) and
// returns the new state; without one, the button's own state.
bool toggle_live_help(const LiveHelpToggle &toggle, QToolButton *button);

// Closes the live-help bubble, when there is one (an archive window that
// closes takes it along).
void close_live_help_bubble(Tbubble_frm *bubble);

// A text tool button named name on bar, with its live-help entry tag.
QToolButton *add_tool_button(QToolBar *bar, const QString &name, const QString &caption, int tag = 0);

// Opens the program's help at the page of the control in focus; the opener
// of an archive window hands it over.
using HelpOpener = std::function<void()>;
// Runs opener when there is one.
void open_help(const HelpOpener &opener);

}  // namespace archive
