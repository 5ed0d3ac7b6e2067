#pragma once

// What a window hands the interactive wipe: the passes the program's
// settings hold and the main window's status memo.

#include "engine/delete_dir_unit.h"
#include "settings/program_settings.h"

namespace settings {

// settings' wipe passes (bounded as they came in), the status memo of main_window_link()
// and progress.
engine::WipeRun interactive_wipe(const ProgramSettings &settings, engine::WipeProgress progress = {});

}  // namespace settings
