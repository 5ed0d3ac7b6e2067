#pragma once

// Rules by which the stored main settings are applied to the main window:
// the list's sort, its background colour and its font style.

#include <QColor>
#include <QFont>

#include <optional>

namespace app {

enum class SortColumn { Name = 0, Size = 1, Type = 2 };

struct SortState {
    int sort_type = 0;            // 0 name, 1 size, 2 type
    bool sort_ascending = false;
};

// A sort command on a column: on the sort column it reverses the direction,
// on another column it makes that the sort column and keeps the direction.
SortState sort_command(SortState state, SortColumn column);

// The sort the start applies for a stored sort_type (the program-wide values
// are 0 and false before it): 0 by name ascending, 1 by size descending, 2 by
// type ascending; any other value gives name with the direction unchanged.
// checked is the column whose menu item is checked.
struct StoredSort {
    SortState state;
    SortColumn checked = SortColumn::Name;
};
StoredSort sort_from_stored(int stored_sort_type);

// The file list's background from the stored parts: applied unless all three
// are 0 (black keeps the list's own colour); each part is kept within 0..255.
std::optional<QColor> stored_list_colour(int red, int green, int blue);

// The stored font style: 0 plain, 1 bold, 2 italic; any other value leaves
// the font as it is.
void apply_stored_font_style(QFont &font, int style);

// The stored font style of a font: 1 bold, else 2 italic, else 0.
int font_style_code(const QFont &font);

}  // namespace app
