#pragma once

// The options as one value: what the "options" settings key stores and the
// options window edits (its home for the run is settings::ProgramSettings).
// Member names are the stored value names.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <climits>
#include <vector>

namespace settings {

struct Options {
    // Window position; width and height are stored but never applied.
    int pos_left;
    int pos_top;
    int pos_width;
    int pos_height;

    bool nice_look;         // rb_funky (rb_boring is its opposite)
    bool show_id3;
    int s_delay;            // tb_show_delay, seconds 1 .. 30
    bool slide_full;
    bool del_after_enc;
    bool del_after_dec;
    bool random_names;
    bool all_threads_dec;
    bool all_threads_enc;
    bool restore_fit;
    bool read_only_ask;
    bool restore_focus;
    bool Show_captions;
    bool No_extension;
    bool avi_on_top;
    bool clear_password;
    bool retype_password;
    bool auto_load_images;
    // Not stored: checked at every start.
    bool show_thumb_hint;

    // Every value at its first-use default (option_table).
    Options();

    // The first-use values: the window placed from the main window's bounds
    // and its own size (10 where the result is below 1).
    static Options first_use(const QRect &main_window, const QSize &options_window);

    bool operator==(const Options &) const = default;
};

// The options window's pages.
enum class OptionPage { none, files, interface, shell_view, images, advanced, app_lock };

// A check box of the options window: its object name, caption, live-help
// entry, page and row on that page (the boxes of a page are laid out by
// row). A null caption: the window shows the value with another control.
struct OptionBox {
    const char *control = nullptr;
    const char *caption = nullptr;
    int help = 0;
    OptionPage page = OptionPage::none;
    int row = 0;
};

// One value of the "options" key: its stored name (null for a value that
// is not stored), the field that holds it (a Boolean or an integer), its
// first-use default and the options window's control that shows it. The
// table is the one place these are written down: Options' defaults, the
// store's reads and writes and the options window's making, loading and
// saving all walk it. An integer outside low .. high (a damaged or edited
// settings file) is brought to the nearer end where it is read.
struct OptionDescriptor {
    const char *value;
    bool Options::*flag;  // nullptr for an integer
    int Options::*number; // nullptr for a Boolean
    int first_use;
    OptionBox box;
    int low = INT_MIN;
    int high = INT_MAX;
};

// In stored order: the four positions first.
const std::vector<OptionDescriptor> &option_table();

// Brings every integer of values that a row of rows holds within that row's
// low .. high (the options' rows, the main key's rows).
template <typename Values, typename Rows>
void bound_by_rows(Values &values, const Rows &rows)
{
    for (const auto &row : rows)
        if (row.number)
            values.*row.number = std::clamp(values.*row.number, row.low, row.high);
}

// Brings every integer of values within its row's bounds.
void bounded_values(Options &values);

}  // namespace settings
