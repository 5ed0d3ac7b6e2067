#include "viewers/viewer_options.h"

#include "settings/options.h"

namespace viewers {

bool option_show_thumb_hint()
{
    return settings::program_options().show_thumb_hint;
}

bool option_restore_fit()
{
    return settings::program_options().restore_fit;
}

bool option_slide_full_screen()
{
    return settings::program_options().slide_full;
}

int option_slide_delay()
{
    return settings::program_options().s_delay;
}

}  // namespace viewers
