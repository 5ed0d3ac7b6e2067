#pragma once

// The application lock's part of the options window: what runs when the
// "Set the password" button is pressed and before the window may close. The
// lock's own module implements it; without one the window closes freely.
// Its questions go to the prompter the window hands over.

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Prompter;
}

namespace settings {

// The controls of the "App. Lock" page that the lock works on.
struct AppLockControls {
    QCheckBox *application_lock = nullptr;   // the lock's switch
    QPushButton *enable_pass_change = nullptr;
    QGroupBox *passwords = nullptr;          // the password entries' group
    QLineEdit *entry = nullptr;
    QLineEdit *retyped = nullptr;
    QCheckBox *visible_entry = nullptr;
};

class AppLockLink {
public:
    virtual ~AppLockLink() = default;

    // The "&Set the password" button of the "App. Lock" page.
    virtual void set_new_password(platform::Prompter &prompter, const AppLockControls &page) = 0;
    // Runs before the window closes; false keeps it open.
    virtual bool close_query(platform::Prompter &prompter, const AppLockControls &page) = 0;
};

}  // namespace settings
