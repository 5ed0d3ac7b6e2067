#pragma once

// Flags of the whole program that more than one layer above settings reads
// (the main window, the browser, the viewers). Loops on the GUI thread and
// worker threads read them, so they are atomic.

#include <atomic>
#include <cstdint>

namespace links {

// The thumbnail maker has paused its folder run.
extern std::atomic<bool> thumbs_paused;
// The windows of the start have been created.
extern std::atomic<bool> startup_done;
// Shell-link files (".lnk") are left out when folders are listed and selected.
extern std::atomic<bool> exclude_lnk_files;
// Column of the browser's sort: 0 name, 1 size, 2 type.
extern std::atomic<std::int32_t> sort_type;
extern std::atomic<bool> sort_ascending;
// Write the settings back when the main window is destroyed.
extern std::atomic<bool> save_settings_on_exit;
// A mail program is set up, so the mail items are offered.
extern std::atomic<bool> outlook_available;

}  // namespace links
