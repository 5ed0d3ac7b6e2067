#pragma once

// The media player's arithmetic, apart from the window: positions and
// lengths are in the device's time units (milliseconds here), bars run from
// 0 to 100 and the volume from 0 to 1000.

#include <QSize>

#include <cstdint>

namespace viewers {

// Rounds to the nearest integer, halves away from zero.
std::int64_t round_nearest(double value);

// The bar's percent of a click at x on a bar width wide (100 / width * x).
int click_percent(int x, int width);

// A click on the volume bar: its percent, 89 and above made 100, below 7
// made 0.
int volume_percent(int x, int width);

// The percent that length and position show: 100 while the length is
// below 1.
int position_percent(std::int64_t position, std::int64_t length);

// A step: 1 % of the length.
std::int64_t step_size(std::int64_t length);
// Stepping back goes to 0 when it would fall below 1.
std::int64_t step_back(std::int64_t position, std::int64_t step);
// Stepping forward stops at the length.
std::int64_t step_forward(std::int64_t position, std::int64_t step, std::int64_t length);

// Where a click at x on the position bar seeks to: (length / 100) x (the
// click's percent), each rounded; -1 while the length is 0.
std::int64_t seek_position(int x, int width, std::int64_t length);

// The end of the media has been reached (CD tracks never end this way; a
// length not known yet, 0, is no end).
bool reached_end(std::int64_t position, std::int64_t length, bool cd_audio);

// The window's inner size that shows a video in its own size: the video's
// width, and its height with the tool bar, the position bar and the status
// bar.
QSize original_window_size(QSize video, int tool_bar, int position_bar, int status_bar);

// The next picture of the sound animation (0 to 13, then 0 again).
int next_effect_frame(int frame);
constexpr int kEffectFrames = 14;

}  // namespace viewers
