#pragma once

// The options the thumbnails window and the picture viewer read, as they
// stand now in the program's settings.

namespace settings {
class ProgramSettings;
}

namespace viewers {

bool option_show_thumb_hint(const settings::ProgramSettings &program);    // the file name as the thumbnail's hint
bool option_restore_fit(const settings::ProgramSettings &program);        // every load starts fitted
bool option_slide_full_screen(const settings::ProgramSettings &program);  // the slide show runs in full screen
int option_slide_delay(const settings::ProgramSettings &program);         // seconds between slides, 1..30

}  // namespace viewers
