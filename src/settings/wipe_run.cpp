/*
 * Bundles the stored number of wipe passes with the caller's status and progress callbacks for one
 * wipe run.
 */
#include "settings/wipe_run.h"

#include <utility>

namespace settings {

engine::WipeRun interactive_wipe(const ProgramSettings &settings, engine::StatusSink memo,
                                 engine::WipeProgress progress)
{
    engine::WipeRun run;
    run.passes = settings.get(&MainSettings::wipe_loop);
    run.memo = std::move(memo);
    run.progress = std::move(progress);
    return run;
}

}  // namespace settings
