#pragma once

#include "settings/options.h"

namespace settings_test {

// Every option away from its first-use value, for round trips through the
// store and the options window.
inline settings::Options changed_options()
{
    settings::Options o;
    o.pos_left = 111;
    o.pos_top = 122;
    o.pos_width = 333;
    o.pos_height = 444;
    o.nice_look = true;
    o.show_id3 = true;
    o.s_delay = 17;
    o.slide_full = true;
    o.del_after_enc = false;
    o.del_after_dec = false;
    o.random_names = true;
    o.all_threads_dec = true;
    o.all_threads_enc = true;
    o.restore_fit = true;
    o.read_only_ask = false;
    o.restore_focus = false;
    o.Show_captions = false;
    o.No_extension = false;
    o.avi_on_top = false;
    o.clear_password = false;
    o.retype_password = false;
    o.auto_load_images = false;
    return o;
}

}  // namespace settings_test
