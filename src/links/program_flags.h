#pragma once

// Flags of the whole program's state that more than one layer above
// settings reads (the main window, the browser, the viewers). Loops on the
// GUI thread and worker threads read them, so they are atomic. Settings are
// not here: they live in settings::ProgramSettings.

#include <atomic>

namespace links {

// The thumbnail maker has paused its folder run.
extern std::atomic<bool> thumbs_paused;
// The windows of the start have been created.
extern std::atomic<bool> startup_done;
// A mail program is set up, so the mail items are offered.
extern std::atomic<bool> outlook_available;

}  // namespace links
