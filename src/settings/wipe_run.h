#pragma once

// What a window hands the interactive wipe: the passes the program's
// settings hold and the status memo its caller names.

#include "engine/delete_dir_unit.h"
#include "settings/program_settings.h"

namespace settings {

// settings' wipe passes (bounded as they came in), memo (the main window's
// status memo; empty drops the lines) and progress.
engine::WipeRun interactive_wipe(const ProgramSettings &settings, engine::StatusSink memo,
                                 engine::WipeProgress progress = {});

}  // namespace settings
