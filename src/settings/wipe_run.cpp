#include "settings/wipe_run.h"

#include "settings/main_window_link.h"

#include <utility>

namespace settings {

engine::WipeRun interactive_wipe(const ProgramSettings &settings, engine::WipeProgress progress)
{
    engine::WipeRun run;
    run.passes = settings.get(&MainSettings::wipe_loop);
    run.memo = main_window_link().status.memo;
    run.progress = std::move(progress);
    return run;
}

}  // namespace settings
