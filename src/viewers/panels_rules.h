#pragma once

// The rules of the thumbnails window that need no widget: the thumbnail
// size's JPEG quality, the layout of the thumbnails in rows, the moves of
// the arrow keys and the window's rule for keeping beside the main window.

#include "settings/my_registry.h"

#include <QPoint>
#include <QRect>
#include <QString>

namespace viewers {

// The largest thumbnail the size dialog offers.
inline constexpr int max_thumb_w = settings::max_panel_w;
inline constexpr int max_thumb_h = settings::max_panel_h;

// The share of the largest area that w x h takes, in percent.
double thumb_area_share(int w, int h);
// The JPEG quality for a share: 50, 65, 70, 80, 85 or 90.
int thumb_quality_for_share(double share);
int thumb_quality_for_size(int w, int h);
// The size dialog's status texts.
QString thumb_size_text(int w, int h);

// Columns of thumb_w-wide thumbnails in a holder: at least 1.
int layout_columns(int holder_width, int thumb_w);
int layout_rows(int count, int columns);
// The holder's height for count thumbnails.
int holder_height(int count, int columns, int thumb_h);
// The slot (left, top) of the thumbnail at index.
QPoint layout_slot(int index, int columns, int thumb_w, int thumb_h);

enum class MoveKey { Left, Right, Up, Down };
// The thumbnail the key selects from selected (count thumbnails in rows of
// columns); selected itself when the key does not move.
int key_move(MoveKey key, int selected, int count, int columns);
// Where the scroll position goes after a move to a thumbnail at slot_top
// (the window shows from position): up moves scroll up to it, down moves
// down to it, else it stays.
int scroll_after_move(MoveKey key, int slot_top, int position);

// The window beside the main window, as the one-second tick keeps it.
struct StickState {
    bool stick_left = false;   // the window's left edge on the main window's right edge
    bool stick_right = false;  // the window's right edge on the main window's left edge
    QRect window;
    bool show = false;         // both sides were full: show the window if it has thumbnails
};
StickState follow_main_window(StickState state, const QRect &main, int screen_width);

}  // namespace viewers
