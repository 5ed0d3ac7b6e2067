#pragma once

// The program's small pictures, shared by the toolbars and the owner-drawn
// menus of every window and looked up by number. They are drawn here, so no
// picture file has to ship with the program.

#include <QIcon>
#include <QPixmap>

namespace settings {

// Number of the picture drawn beside a checked menu item.
inline constexpr int kCheckImage = 16;
// The live-help buttons' pictures while live help is off and on.
inline constexpr int kLiveHelpOffImage = 8;
inline constexpr int kLiveHelpOnImage = 9;

// The picture with the given number at size x size pixels; a null pixmap for
// a number that has none (negative numbers mean "no picture").
QPixmap image_list_picture(int index, int size = 16);
QIcon image_list_icon(int index);
bool image_list_has(int index);

// The picture of the floating icon: size x size, transparent around a round
// badge.
QPixmap floating_icon_picture(int size = 66);
// The program's icon, the floating icon's picture, for the windows' title
// bars and the about window.
QIcon program_icon();

}  // namespace settings
