#pragma once

// Where the program runs from: found once by the program's start and handed
// to those who read it (the settings' file associations, the help, the
// commands).

#include <QString>

namespace utilities {

struct ProgramPaths {
    // The program's own file, full path.
    QString exe;
    // The program's folder, ending with "/".
    QString dir;
};

// The paths of the running program.
ProgramPaths running_program_paths();

}  // namespace utilities
