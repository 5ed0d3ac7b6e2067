/*
 * Each function reads one option from the settings at the moment of the call and keeps no copy, so
 * a change takes effect at the next call; values are returned as stored.
 */
#include "viewers/viewer_options.h"
#include "settings/program_settings.h"


namespace viewers {

bool option_show_thumb_hint(const settings::ProgramSettings &program)
{
    return program.get(&settings::Options::show_thumb_hint);
}

bool option_restore_fit(const settings::ProgramSettings &program)
{
    return program.get(&settings::Options::restore_fit);
}

bool option_slide_full_screen(const settings::ProgramSettings &program)
{
    return program.get(&settings::Options::slide_full);
}

int option_slide_delay(const settings::ProgramSettings &program)
{
    return program.get(&settings::Options::s_delay);
}

}  // namespace viewers
