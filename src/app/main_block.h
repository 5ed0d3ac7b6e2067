#pragma once

// The program's start: companion files, single instance, the windows of the
// run in their order, the command line, and the message loop.

#include <QString>
#include <QStringList>

namespace app {

// The companion files looked for beside the program, in this order.
QStringList companion_files();

// The first companion file missing from folder (ending with "/"), or "".
QString first_missing_companion(const QString &folder);

// Runs the program; the result is the process's exit code.
int run_program(int argc, char **argv);

}  // namespace app
