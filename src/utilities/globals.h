#pragma once

// Program-wide variables: one value for the whole process, zero, false or
// empty until the program's start sets them.

#include <QString>

#include <cstdint>

// The windows of the start have been created.
extern bool startup_done;
// Shell-link files (".lnk") are left out when folders are listed and selected.
extern bool exclude_lnk_files;
// The program's own file, full path.
extern QString app_exe_name;
// The program's folder, ending with "/".
extern QString app_dir;
// Column of the browser's sort: 0 name, 1 size, 2 type.
extern std::int32_t sort_type;
extern bool sort_ascending;
// Write the settings back when the main window is destroyed.
extern bool save_settings_on_exit;
// The mail command names Outlook, so the mail items are offered.
extern bool outlook_available;

// The program's temporary folder, ending with "/"; set once at start (before
// any worker runs) and read by get_temp_file_name.
extern QString temp_dir;

// The option "when read only ask me": ask before a read-only file is
// changed. The options store keeps it in step with its check box.
extern bool when_read_only_ask_me;
