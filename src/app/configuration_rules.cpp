/*
 * Turns stored setting numbers into values the window can apply, keeping no state; the stored sort
 * is found by replaying a sort command from a fixed start.
 */
#include "app/configuration_rules.h"

#include <algorithm>

namespace app {

SortState sort_command(SortState state, SortColumn column)
{
    const int c = int(column);
    if (state.sort_type == c)
        state.sort_ascending = !state.sort_ascending;
    else
        state.sort_type = c;
    return state;
}

StoredSort sort_from_stored(int stored_sort_type)
{
    const SortState start{0, false};
    switch (stored_sort_type) {
    case 0:
        // Name is already the start column, so the command flips false to true: stored 0 gives {0,
        // true}.
        return {sort_command({start.sort_type, false}, SortColumn::Name), SortColumn::Name};
    case 1:
        return {sort_command({start.sort_type, false}, SortColumn::Size), SortColumn::Size};
    case 2:
        // Starts from true because a change of column keeps the direction: stored 2 gives {2,
        // true}, while stored 1 starts from false and gives {1, false}.
        return {sort_command({start.sort_type, true}, SortColumn::Type), SortColumn::Type};
    default:
        return {SortState{0, start.sort_ascending}, SortColumn::Name};
    }
}

std::optional<QColor> stored_list_colour(int red, int green, int blue)
{
    if (red == 0 && green == 0 && blue == 0)
        return std::nullopt;
    return QColor(red, green, blue);
}

void apply_stored_font_style(QFont &font, int style)
{
    switch (style) {
    case 0:
        font.setBold(false);
        font.setItalic(false);
        break;
    case 1:
        font.setBold(true);
        font.setItalic(false);
        break;
    case 2:
        font.setBold(false);
        font.setItalic(true);
        break;
    default:
        break;
    }
}

int font_style_code(const QFont &font)
{
    // Bold is tested first, so a bold italic font gives 1 and its italic is lost when that code is
    // applied again.
    if (font.bold())
        return 1;
    if (font.italic())
        return 2;
    return 0;
}

}  // namespace app
