#pragma once

// The thumbnails window as the main window docks it into its right-hand
// side and floats it again.

#include <QRect>

class QWidget;

namespace app {

class ThumbnailsDock {
public:
    virtual ~ThumbnailsDock() = default;

    virtual QWidget *window() = 0;
    // Where the window goes when it floats again.
    virtual QRect floating_bounds() const = 0;
    // Docked: it stops keeping itself beside the main window and disables
    // its dock and stick buttons. Floating: a sizeable window again with
    // those buttons enabled, kept beside the main window.
    virtual void set_docked(bool docked) = 0;
    // Lays the thumbnails out for the window's new width.
    virtual void arrange_panels() = 0;
    // Scrolls the thumbnails up or down by half a thumbnail.
    virtual void scroll(bool up) = 0;
};

}  // namespace app
