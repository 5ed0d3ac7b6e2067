#pragma once

// The main window as the file viewers (the player, the byte viewer) reach
// it. app::Program answers; the base class answers while there is none.

class QWidget;

namespace viewers {

class ViewerHost {
public:
    virtual ~ViewerHost() = default;
    // The main window (its caption tells of a clean-up); nullptr when none.
    virtual QWidget *main_window() const { return nullptr; }
    // The main window's live help: whether it is on, and its switch.
    virtual bool live_help_on() const { return false; }
    virtual void toggle_live_help() {}
    // The plain look of the tool bars (the colourful one when false).
    virtual bool serious_look() const { return true; }
};

}  // namespace viewers
