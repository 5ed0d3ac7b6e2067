/*
 * Turns clicks, positions and lengths into percents and seek targets with functions that keep no
 * state. Clicks go through click_percent, on which the volume and seek calculations build.
 */
#include "viewers/media_arithmetic.h"

#include <cmath>

namespace viewers {

std::int64_t round_nearest(double value)
{
    return std::int64_t(std::llround(value));
}

int click_percent(int x, int width)
{
    if (width <= 0)
        return 0;
    // The result is not limited to 0 to 100: an x beyond the width gives more than 100.
    return int(round_nearest(100.0 / width * x));
}

int volume_percent(int x, int width)
{
    const int p = click_percent(x, width);
    // With a width of 200, x = 178 gives 89 and so full volume, while x = 12 gives 6 and so
    // silence.
    if (p >= 89)
        return 100;
    if (p < 7)
        return 0;
    return p;
}

int position_percent(std::int64_t position, std::int64_t length)
{
    if (length < 1)
        return 100;
    return int(round_nearest(100.0 / double(length) * double(position)));
}

std::int64_t step_size(std::int64_t length)
{
    return round_nearest(double(length) / 100.0);
}

std::int64_t step_back(std::int64_t position, std::int64_t step)
{
    const std::int64_t p = position - step;
    return p < 1 ? 0 : p;
}

std::int64_t step_forward(std::int64_t position, std::int64_t step, std::int64_t length)
{
    const std::int64_t p = position + step;
    return p >= length ? length : p;
}

std::int64_t seek_position(int x, int width, std::int64_t length)
{
    if (length <= 0)
        return -1;
    // One percent is rounded before multiplying, as in step_size: length 12345 clicked at 50
    // percent gives 123 * 50 = 6150.
    return round_nearest(double(length) / 100.0) * click_percent(x, width);
}

bool reached_end(std::int64_t position, std::int64_t length, bool cd_audio)
{
    return !cd_audio && length > 0 && position >= length;
}

QSize original_window_size(QSize video, int tool_bar, int position_bar, int status_bar)
{
    return QSize(video.width(), tool_bar + video.height() + position_bar + status_bar);
}

int next_effect_frame(int frame)
{
    return (frame + 1) % kEffectFrames;
}

}  // namespace viewers
