#include "viewers/viewer_options.h"
#include "settings/program_settings.h"


namespace viewers {

bool option_show_thumb_hint()
{
    return settings::program_settings().get(&settings::Options::show_thumb_hint);
}

bool option_restore_fit()
{
    return settings::program_settings().get(&settings::Options::restore_fit);
}

bool option_slide_full_screen()
{
    return settings::program_settings().get(&settings::Options::slide_full);
}

int option_slide_delay()
{
    return settings::program_settings().get(&settings::Options::s_delay);
}

}  // namespace viewers
