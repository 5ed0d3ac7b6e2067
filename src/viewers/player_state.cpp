/*
 * Copies the player's sizes, volume and shape flags out of the stored settings, and builds the
 * settings to store from the window's place and size.
 */
#include "viewers/player_state.h"

#include "settings/my_registry.h"

#include <QtGlobal>

namespace viewers {

void PlayerState::take_settings(const settings::AviWindowSettings &stored)
{
    // The stored left and top are not taken, as PlayerState has no fields for them.
    pos_width_music = stored.pos_width_music;
    pos_height_music = stored.pos_height_music;
    pos_width_video = stored.pos_width_video;
    pos_height_video = stored.pos_height_video;
    volumeset = stored.volumeset;
    isTiny = stored.isTiny;
    OriginalSize = stored.OriginalSize;
}

settings::AviWindowSettings PlayerState::settings_at(QPoint place, QSize size) const
{
    settings::AviWindowSettings s;
    s.pos_left = place.x();
    s.pos_top = place.y();
    // In sound mode a 290 x 150 window gives 290 x 150 for music and 0 x 0 for video.
    s.pos_width_video = sound_mode ? 0 : size.width();
    s.pos_height_video = sound_mode ? 0 : size.height();
    s.pos_width_music = sound_mode ? size.width() : 0;
    s.pos_height_music = sound_mode ? size.height() : 0;
    s.volumeset = volumeset;
    s.isTiny = isTiny;
    s.OriginalSize = OriginalSize;
    return s;
}

}  // namespace viewers
