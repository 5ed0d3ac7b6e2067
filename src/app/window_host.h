#pragma once

// What the main window hands on: the commands of its toolbar, menus and keys
// that are not its own frame's, its close, the files dropped on it and the
// look it draws. The application object (app::Program) implements it.

#include "app/drops.h"
#include "app/main_window_tables.h"

#include <QStringList>

namespace app {

class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual void run_command(Command command) = 0;
    // The window is asked to close; false keeps it open (a close that lets
    // live workers end first closes the window again after the last one).
    virtual bool FormClose() = 0;
    // Files dropped on the window (after the drop has been accepted).
    virtual void WMDropFiles(const QStringList &names) = 0;
    // The browser's drags dropped on a toolbar button (after the drop has
    // been accepted).
    virtual void button_drop(DropButton which) = 0;
    // The status memo was double-clicked.
    virtual void m3DblClick() = 0;
    // The plain look of the toolbar (the patterned one when false).
    virtual bool serious_look() const = 0;
    // The window's cursors changed (live help): the picture windows follow.
    virtual void looks_changed() = 0;
    // The toolbar captions were switched: the picture windows follow.
    virtual void captions_shown(bool on) = 0;
    // F1: the help page of the control in focus; contents: the first page.
    virtual void start_help() = 0;
    virtual void help_contents() = 0;
};

}  // namespace app
