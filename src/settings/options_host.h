#pragma once

// What the options window needs of the main window. The main window
// implements it; tests use a recording fake.

#include "settings/options.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QRect>

namespace settings {

class OptionsHost {
public:
    virtual ~OptionsHost() = default;

    // The main window's left, top, width and height (the options window's
    // first-use position is taken from them).
    virtual QRect main_window_bounds() const = 0;

    // Toolbar captions on or off, at once.
    virtual void show_captions(bool on) = 0;
    // The plain look (true) or the colourful one.
    virtual void set_serious_look(bool serious) = 0;

    // The live-help toggle of the main window. It also switches the options
    // window through its show_live_help.
    virtual void toggle_live_help() = 0;
    // The screen cursor registered under a cursor number.
    virtual QCursor cursor(int number) const = 0;

    // The browser's file list font, and a new font for the file list and the
    // folder tree (applied at once).
    virtual QFont browser_font() const = 0;
    virtual void set_browser_font(const QFont &font) = 0;
    // The main window's list colour (stv_red, stv_green, stv_blue).
    virtual QColor list_colour() const = 0;

    // Shows the thumbnail size dialog modally.
    virtual void show_thumb_size_dialog() = 0;

    // The window closed: the main window applies the settings it edited
    // (they are in the settings it was handed) and repaints itself, the
    // thumbnails window and the picture viewer.
    virtual void options_closed() = 0;
};

}  // namespace settings
