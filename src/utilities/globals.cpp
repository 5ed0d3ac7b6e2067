/*
 * Takes the program's paths from Qt, so QCoreApplication must already exist.
 */
#include "utilities/globals.h"

#include <QCoreApplication>

namespace utilities {

ProgramPaths running_program_paths()
{
    return {QCoreApplication::applicationFilePath(), QCoreApplication::applicationDirPath() + QLatin1Char('/')};
}

}  // namespace utilities
