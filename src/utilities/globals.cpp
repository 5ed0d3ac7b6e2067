#include "utilities/globals.h"

bool startup_done = false;
bool exclude_lnk_files = false;
QString app_exe_name;
QString app_dir;
std::int32_t sort_type = 0;
bool sort_ascending = false;
bool save_settings_on_exit = false;
bool outlook_available = false;
QString temp_dir;
bool when_read_only_ask_me = true;
