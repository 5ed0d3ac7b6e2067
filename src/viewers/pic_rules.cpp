/*
 * Works out the picture viewer's decisions as plain functions that keep no state between calls.
 * The caller has to store the returned mode, zoom or position and pass it back at the next press
 * or tick. Zoomed sizes, percentages and scroll steps share one rounding rule, and colour edits
 * work on a converted copy, leaving the source picture as it was.
 */
#include "viewers/pic_rules.h"

#include <algorithm>
#include <cmath>

namespace viewers {

int round_half_even(double value)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));  // the default rounding mode is to nearest even
}

ViewMode mode_on_load(ViewMode current, bool restore_fit)
{
    if (restore_fit)
        return ViewMode::Fit;
    if (current == ViewMode::Zoomed)
        return ViewMode::FullSize;
    return current;
}

ViewMode fit_pressed(ViewMode current)
{
    return current == ViewMode::Fit ? ViewMode::FullSize : ViewMode::Fit;
}

ViewMode full_pressed(ViewMode current)
{
    return current == ViewMode::FullSize ? ViewMode::Fit : ViewMode::FullSize;
}

Zoom zoom_in(Zoom z)
{
    ++z.tenths;
    z.out_enabled = true;
    // Tested after the step, so going from 29 to 30 turns the flag off; the flag, not a cap on
    // tenths, tells the caller to stop.
    if (z.tenths >= 30)
        z.in_enabled = false;
    return z;
}

Zoom zoom_out(Zoom z)
{
    --z.tenths;
    // Going from 2 to 1 leaves the flag on; only the next press, reaching 0, is undone and clears
    // it.
    if (z.tenths < 1) {
        z.tenths = 1;
        z.out_enabled = false;
    }
    z.in_enabled = true;
    return z;
}

int shown_reduction(const QSize &own, const QSize &largest)
{
    // The worse of the two sides decides: 1000x500 within 400x400 gives 2.5, hence 3. An empty
    // largest counts as 1, avoiding division by zero.
    const double over = std::max(double(own.width()) / std::max(largest.width(), 1),
                                 double(own.height()) / std::max(largest.height(), 1));
    // Capped while still a double, because converting an out-of-range value to int is undefined.
    return over <= 1 ? 1 : int(std::min(std::ceil(over), double(1 << 30)));
}

QSize zoomed_size(const QSize &picture, const Zoom &z)
{
    return QSize(round_half_even(picture.width() * z.factor()), round_half_even(picture.height() * z.factor()));
}

int area_percent(const QSize &picture, const QSize &shown)
{
    // Multiplied as doubles, since the product of two large sides can overflow int.
    const double area = double(picture.width()) * double(picture.height());
    if (area <= 0)
        return 0;
    const int percent = round_half_even(100.0 / area * (double(shown.width()) * double(shown.height())));
    return percent == 0 ? 1 : percent;
}

QString percent_text(int percent)
{
    return QString::number(percent) + QStringLiteral("% ");
}

QString sizes_text(const QSize &picture, const QSize &shown)
{
    return QString::number(picture.height()) + QLatin1Char('x') + QString::number(picture.width()) +
           QStringLiteral(" -> ") + QString::number(shown.height()) + QLatin1Char('x') +
           QString::number(shown.width());
}

namespace {

int step(int value, int direction, int amount)
{
    return direction > 0 ? value + amount : direction < 0 ? value - amount : value;
}

}  // namespace

QRgb edit_pixel(QRgb pixel, const ColourEdit &edit)
{
    int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    switch (edit.mode) {
    case ColourMode::Grey: {
        const int v = (r + g + b) / 3;
        r = g = b = v;
        break;
    }
    case ColourMode::BlackWhite: {
        // The average is a whole number, so 128 turns black and 129 white.
        const int v = (r + g + b) / 3 > 128 ? 255 : 0;
        r = g = b = v;
        break;
    }
    case ColourMode::Brighter:
        r += 20;
        g += 20;
        b += 20;
        break;
    case ColourMode::Darker:
        r -= 20;
        g -= 20;
        b -= 20;
        break;
    case ColourMode::Channels:
        r = step(r, edit.r, 10);
        g = step(g, edit.g, 10);
        b = step(b, edit.b, 10);
        break;
    }
    // qRgb keeps only the low 8 bits, so an unclamped 270 would wrap to 14.
    return qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

QImage apply_colour_edit(const QImage &picture, const ColourEdit &edit)
{
    // Gives three bytes per pixel in red, green, blue order, which the loop relies on;
    // transparency is lost.
    QImage out = picture.convertToFormat(QImage::Format_RGB888);
    if (out.isNull())
        return out;
    for (int y = 0; y < out.height(); ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            uchar *p = line + 3 * x;
            const QRgb edited = edit_pixel(qRgb(p[0], p[1], p[2]), edit);
            p[0] = uchar(qRed(edited));
            p[1] = uchar(qGreen(edited));
            p[2] = uchar(qBlue(edited));
        }
    }
    return out;
}

int slide_show_next(int current, int count)
{
    const int next = current + 1;
    // With 5 pictures, 4 gives -1, and -1 passed back gives 0.
    return next >= 0 && next < count ? next : -1;
}

int key_scroll_step(int shown_side)
{
    // 1100 pixels give 5; 110 or fewer give 0.
    return round_half_even(shown_side / 220.0);
}

int drag_step(int shown_width)
{
    return round_half_even(shown_width / 120.0);
}

}  // namespace viewers
