#pragma once

// The main window as the auxiliary windows reach it: the window itself, its
// message handle and its stop flag. The main window fills these in when it
// is created (and empties window when it goes); until then every call here
// does nothing.

#include "engine/status_output.h"
#include "platform/window_messages.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace settings {

struct MainWindowLink {
    QPointer<QWidget> window;
    // Where the Stop buttons post WM_STOP_ALL and WM_STOP_REQUESTED.
    platform::WindowHandle handle = 0;
    // Sets the main window's stop_requested flag at once.
    std::function<void()> request_stop;
    // The program's cursor registered under a number (5 the arrow, 6 the
    // stopwatch, ...).
    std::function<QCursor(int number)> cursor;
    // Live help: whether it is on, and the switch of the main window.
    std::function<bool()> live_help_on;
    std::function<void()> toggle_live_help;
    // The plain look of the tool bars (the colourful one when false).
    std::function<bool()> serious_look;
    // The main window's status memo and the progress window's status label,
    // for the engine routines the windows call.
    engine::StatusLines status;
};

MainWindowLink &main_window_link();

// True when the main window exists and is minimised.
bool main_window_minimized();
// Minimises the application: the main window goes to the task bar.
void minimize_application();
// The program's cursor number, or fallback while the main window has none.
QCursor program_cursor(int number, Qt::CursorShape fallback);
// Repaints and shows the main window, restoring it when it is minimised.
void restore_main_window();

}  // namespace settings
