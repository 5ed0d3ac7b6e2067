#include "utilities/globals.h"

QString app_exe_name;
QString app_dir;
QString temp_dir;
