#pragma once

// The application lock's part of the options window: what runs when the
// "Set the password" button is pressed and before the window may close. The
// lock's own module implements it; without one the window closes freely.

class Toptions_frm;

namespace settings {

class AppLockLink {
public:
    virtual ~AppLockLink() = default;

    // The "&Set the password" button of the "App. Lock" page.
    virtual void set_new_password(Toptions_frm &window) = 0;
    // Runs before the window closes; false keeps it open.
    virtual bool close_query(Toptions_frm &window) = 0;
};

}  // namespace settings
