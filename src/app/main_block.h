#pragma once

// The program's start: companion files, single instance, the windows of the
// run in their order, the command line, and the message loop.

#include <QString>
#include <QStringList>

class Tcrypt_frm;

namespace settings {
struct RunWindows;
}

namespace app {

// Hands the run's windows made after the main window (those of windows that
// exist) to the main window's browser and pictures and to one another.
void connect_windows(Tcrypt_frm &main_window, settings::RunWindows &windows);

// The companion files looked for beside the program, in this order.
QStringList companion_files();

// The first companion file missing from folder (ending with "/"), or "".
QString first_missing_companion(const QString &folder);

// Shows the main window, treats the command line and runs the message loop
// until the window closes. A window closed while the command line was being
// treated has already ended the run, so the loop is not entered then. With
// close_when_idle the window closes once the command line is done. The
// result is the message loop's (0 when it did not run because the window
// closed, 1 when treating a parameter raised).
int run_main_window(Tcrypt_frm &window, bool close_when_idle);

// Runs the program; the result is the process's exit code: non-zero for
// every start that ends early (missing companion files, a second instance,
// a reset switch, a refused lock, an unusable temporary folder, a parameter
// that could not be treated).
int run_program(int argc, char **argv);

}  // namespace app
