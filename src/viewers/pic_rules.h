#pragma once

// The rules of the picture viewer that need no widget: display modes, zoom
// steps, the status texts of the shown size, the colour edits and the slide
// show's order.

#include <QImage>
#include <QSize>
#include <QString>

namespace viewers {

// Banker's rounding (halves to the even neighbour).
int round_half_even(double value);

enum class ViewMode { Fit, FullSize, Zoomed };

// The mode a load starts in: fit when the option asks for it, full size
// after a zoom, else the mode stays.
ViewMode mode_on_load(ViewMode current, bool restore_fit);
// The Fit and Full buttons flip their own mode and set the other to its
// opposite: Fit while fitted gives full size, and the reverse.
ViewMode fit_pressed(ViewMode current);
ViewMode full_pressed(ViewMode current);

// The zoom factor in steps of 10 %, counted from the picture's own size.
struct Zoom {
    int tenths = 10;  // 10 is 100 %
    bool in_enabled = true;
    bool out_enabled = true;
    double factor() const { return tenths / 10.0; }
};
// Zoom+ (disabled from 300 % on) and Zoom- (never below 10 %: a press that
// would go below stays at 10 % and disables Zoom-).
Zoom zoom_in(Zoom z);
Zoom zoom_out(Zoom z);
// The picture's size at the zoom (halves rounded to even).
QSize zoomed_size(const QSize &picture, const Zoom &z);

// The smallest whole factor that brings a vector picture of its own size
// within largest (1 when it already fits): the viewer draws it no larger
// than it can be shown.
int shown_reduction(const QSize &own, const QSize &largest);

// Percent of the picture's own area that the shown size takes, rounded; 0
// is shown as 1. 0 for an empty picture.
int area_percent(const QSize &picture, const QSize &shown);
// Status panel texts: "100% " and "400x600 -> 400x600" (heights first).
QString percent_text(int percent);
QString sizes_text(const QSize &picture, const QSize &shown);

// One colour edit: channel steps (r, g, b each -1, 0 or +1), greyscale,
// black and white, brighter or darker.
enum class ColourMode { Channels = 0, Grey = 1, BlackWhite = 2, Brighter = 3, Darker = 4 };
struct ColourEdit {
    int r = 0, g = 0, b = 0;
    ColourMode mode = ColourMode::Channels;
};
// The edit on one pixel, each channel clamped to 0..255.
QRgb edit_pixel(QRgb pixel, const ColourEdit &edit);
// The edit on every pixel of picture; the result is RGB888 (24-bit).
QImage apply_colour_edit(const QImage &picture, const ColourEdit &edit);

// The slide show's next position: next when the thumbnails hold it; else
// -1 (nothing is shown this tick, the next tick shows the first).
int slide_show_next(int current, int count);

// Arrow-key scroll steps over a shown picture of shown width or height.
int key_scroll_step(int shown_side);
// The drag step for the mouse over a shown picture.
int drag_step(int shown_width);

}  // namespace viewers
