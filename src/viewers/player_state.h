#pragma once

// What the media player knows of its file and its shape, apart from its
// widgets, and how that shape is kept under the "AviWindow" key.

#include <QPoint>
#include <QSize>
#include <QString>

namespace settings {
struct AviWindowSettings;
}

namespace viewers {

struct PlayerState {
    QString file_path;
    bool is_temp = false;
    QString display_name;
    bool sound_mode = false;
    bool is_cd_audio = false;
    bool loop_flag = false;
    bool border_shown = true;
    bool isTiny = false;
    bool OriginalSize = false;
    QSize native_size;
    int pos_width_video = 290, pos_height_video = 265;
    int pos_width_music = 290, pos_height_music = 150;
    int volumeset = 100;
    qint64 step_size = 0;
    int effect_frame = 0;

    // The stored sizes, volume (bounded to 0..100) and shape.
    void take_settings(const settings::AviWindowSettings &stored);
    // What is stored for a window at place with size: the size goes under
    // the sound or the video sizes, the other pair is 0.
    settings::AviWindowSettings settings_at(QPoint place, QSize size) const;
};

}  // namespace viewers
