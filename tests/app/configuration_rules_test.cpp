/*
 * Checks the rules that turn stored values into a sort order, a list colour and a font style, and
 * the rule by which choosing a column changes the sort. They are plain functions called with
 * tables or short sequences, without a window. Values outside the known ones fall back to a
 * default or leave the target as it was.
 */
#include "app/configuration_rules.h"

#include <gtest/gtest.h>

namespace {

using app::SortColumn;

TEST(StoredSort, Rows)
{
    struct {
        int stored;
        int sort_type;
        bool ascending;
        SortColumn checked;
    } rows[] = {
        {0, 0, true, SortColumn::Name},    // by name, A to Z
        {1, 1, false, SortColumn::Size},   // by size, largest first
        {2, 2, true, SortColumn::Type},    // by type, A to Z
        {3, 0, false, SortColumn::Name},   // unknown: name, direction unchanged
        {-1, 0, false, SortColumn::Name},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.stored);
        const auto s = app::sort_from_stored(r.stored);
        EXPECT_EQ(s.state.sort_type, r.sort_type);
        EXPECT_EQ(s.state.sort_ascending, r.ascending);
        EXPECT_EQ(s.checked, r.checked);
    }
}

TEST(SortCommand, SameColumnReversesOtherKeepsDirection)
{
    // The calls build on each other: Size keeps ascending, Size again turns it to descending, and
    // Name then keeps descending.
    app::SortState s{0, true};
    s = app::sort_command(s, SortColumn::Size);
    EXPECT_EQ(s.sort_type, 1);
    EXPECT_TRUE(s.sort_ascending);
    s = app::sort_command(s, SortColumn::Size);
    EXPECT_FALSE(s.sort_ascending);
    s = app::sort_command(s, SortColumn::Name);
    EXPECT_EQ(s.sort_type, 0);
    EXPECT_FALSE(s.sort_ascending);
}

TEST(StoredListColour, Rows)
{
    struct {
        int r, g, b;
        bool applied;
        QColor colour;
    } rows[] = {
        {255, 255, 255, true, QColor(255, 255, 255)},  // the defaults
        {10, 20, 30, true, QColor(10, 20, 30)},
        {0, 0, 0, false, QColor()},                    // black keeps the list's colour
        {0, 128, 0, true, QColor(0, 128, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.r << "," << row.g << "," << row.b);
        const auto c = app::stored_list_colour(row.r, row.g, row.b);
        ASSERT_EQ(c.has_value(), row.applied);
        if (c) {
            EXPECT_EQ(*c, row.colour);
        }
    }
}

TEST(StoredFontStyle, RowsAndRoundTrip)
{
    struct {
        int style;
        bool bold, italic;
    } rows[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto &r : rows) {
        QFont f;
        // The font starts with the opposite of both expected values, so a call that changed
        // nothing would fail.
        f.setBold(!r.bold);
        f.setItalic(!r.italic);
        app::apply_stored_font_style(f, r.style);
        EXPECT_EQ(f.bold(), r.bold) << r.style;
        EXPECT_EQ(f.italic(), r.italic) << r.style;
        EXPECT_EQ(app::font_style_code(f), r.style);
    }
    QFont keep;
    keep.setItalic(true);
    // 7 is not one of the codes in the table and must leave the font untouched.
    app::apply_stored_font_style(keep, 7);
    EXPECT_TRUE(keep.italic());
}

}  // namespace
