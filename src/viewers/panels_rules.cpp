/*
 * Plain arithmetic for the thumbnails window, with no state kept between calls. The column count
 * comes first: rows, holder height, slots and arrow-key moves take it as a parameter and agree
 * only when given the same value. A key move yields an index, that index's slot yields a top, and
 * the top yields the new scroll position. The docking rule takes a state and returns a changed
 * copy.
 */
#include "viewers/panels_rules.h"

#include <algorithm>

namespace viewers {

double thumb_area_share(int w, int h)
{
    // Halving both sides of the largest size gives 25, which thumb_quality_for_share turns into
    // quality 65.
    return double(w) * double(h) / (double(max_thumb_w) * double(max_thumb_h)) * 100.0;
}

int thumb_quality_for_share(double share)
{
    if (share < 8)
        return 50;
    if (share < 50)
        return 65;
    if (share < 60)
        return 70;
    if (share < 70)
        return 80;
    if (share < 90)
        return 85;
    return 90;
}

int thumb_quality_for_size(int w, int h)
{
    return thumb_quality_for_share(thumb_area_share(w, h));
}

QString thumb_size_text(int w, int h)
{
    return QStringLiteral("Width: ") + QString::number(w) + QStringLiteral("    Height: ") +
           QString::number(h) + QStringLiteral("    Area: ") + QString::number(qint64(w) * h);
}

int layout_columns(int holder_width, int thumb_w)
{
    // The 4 is wider than the slots' own gap of 2, so a full row fits: 460 / 114 gives 4 columns,
    // the last one ending at 448.
    return std::max(1, holder_width / std::max(1, thumb_w + 4));
}

int layout_rows(int count, int columns)
{
    columns = std::max(columns, 1);
    // Rounds up: 7 thumbnails in 3 columns take 9 / 3 = 3 rows, and no thumbnails take 0.
    return (count + columns - 1) / columns;
}

int holder_height(int count, int columns, int thumb_h)
{
    return (thumb_h + 1) * layout_rows(count, columns) + 8;
}

QPoint layout_slot(int index, int columns, int thumb_w, int thumb_h)
{
    columns = std::max(columns, 1);
    return QPoint(2 + (index % columns) * (thumb_w + 2), 4 + (index / columns) * (thumb_h + 1));
}

int key_move(MoveKey key, int selected, int count, int columns)
{
    if (selected < 0 || selected >= count)
        return selected;
    switch (key) {
    case MoveKey::Left:
        return selected >= 1 ? selected - 1 : selected;
    case MoveKey::Right:
        return selected < count - 1 ? selected + 1 : selected;
    case MoveKey::Up:
        return std::max(selected - columns, 0);
    case MoveKey::Down:
        // Lands on the last thumbnail when the row below is short: with 6 in 4 columns, 3 + 4 = 7
        // is capped to 5.
        return std::min(selected + columns, count - 1);
    }
    return selected;
}

int scroll_after_move(MoveKey key, int slot_top, int position)
{
    const bool backwards = key == MoveKey::Left || key == MoveKey::Up;
    if (backwards ? slot_top < position : slot_top > position)
        return slot_top;
    return position;
}

StickState follow_main_window(StickState s, const QRect &main, int screen_width)
{
    QRect &w = s.window;
    // QRect::right() is one pixel less than this, so the edge is added up by hand.
    const int main_right = main.left() + main.width();
    if (s.stick_left && w.left() != main_right)
        w.moveLeft(main_right);
    if (s.stick_right && w.left() != main.left() - w.width())
        w.moveLeft(main.left() - w.width());
    if ((s.stick_left || s.stick_right) && (w.top() != main.top() || w.height() != main.height())) {
        w.moveTop(main.top());
        w.setHeight(main.height());
    }
    bool to_right = false;
    bool to_left = false;
    if (w.left() + w.width() < 200 && s.stick_right) {
        s.stick_right = false;
        s.stick_left = true;
        w.moveLeft(main_right);
        to_right = true;
    }
    if (w.left() > screen_width - 200 && s.stick_left) {
        s.stick_left = false;
        s.stick_right = true;
        w.moveLeft(main.left() - w.width());
        to_left = true;
    }
    s.show = false;
    // The first flip sets stick_left, so the second can follow in the same call. Then neither side
    // has room, and the window is released just inside the main window's right edge.
    if (to_right && to_left) {
        s.stick_left = false;
        s.stick_right = false;
        w.moveTop(main.top());
        w.moveLeft(main_right - w.width() - 1);
        s.show = true;
    }
    if (s.stick_left)
        w.setWidth(screen_width - main_right);
    return s;
}

}  // namespace viewers
