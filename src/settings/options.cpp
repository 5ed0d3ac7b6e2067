#include "settings/options.h"

#include <cmath>

namespace settings {

Options Options::first_use(const QRect &main_window, const QSize &options_window)
{
    // Halves round to even.
    auto place = [](int a) {
        const int v = static_cast<int>(std::nearbyint(a / 2.0));
        return v < 1 ? 10 : v;
    };
    Options d;
    d.pos_left = place(main_window.left() + main_window.width() - options_window.width());
    d.pos_top = place(main_window.top() + main_window.height() - options_window.height());
    return d;
}

}  // namespace settings
