#pragma once

// Program-wide values below the links layer: one value for the whole
// process, empty until the program's start sets them (before any worker
// runs).

#include <QString>

// The program's own file, full path.
extern QString app_exe_name;
// The program's folder, ending with "/".
extern QString app_dir;

// The program's temporary folder, ending with "/"; set once at start (before
// any worker runs) and read by get_temp_file_name.
extern QString temp_dir;
