#pragma once

// The options the thumbnails window and the picture viewer read, as they
// stand now (settings::program_settings()).

namespace viewers {

bool option_show_thumb_hint();    // the file name as the thumbnail's hint
bool option_restore_fit();        // every load starts fitted
bool option_slide_full_screen();  // the slide show runs in full screen
int option_slide_delay();         // seconds between slides, 1..30

}  // namespace viewers
