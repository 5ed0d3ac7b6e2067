#pragma once

// The options window's "App. Lock" page: setting the lock password and the
// check before the window closes. The lock is switched on only while its file
// holds the password.

#include "settings/app_lock_link.h"

namespace platform {
class OutputFileOps;
}

namespace settings {

class AppLockPage : public AppLockLink {
public:
    // outputs: the file operations the lock file and the lock's switch are
    // written through (not owned; none: the real ones).
    explicit AppLockPage(platform::OutputFileOps *outputs = nullptr) : outputs_(outputs) {}

    // Blank or mismatched entries are refused; otherwise the lock file is
    // written and read back, the page closes its password group, and with
    // the lock box unchecked the person is offered to check it.
    void set_new_password(platform::Prompter &prompter, const AppLockControls &page) override;
    // With the box unchecked the lock file is deleted. With it checked, a
    // missing file or an open password group whose entry is not the file's
    // password asks whether to go back; No unchecks the box. An open group
    // left empty keeps the password the file holds. The password boxes are
    // emptied when the window may close.
    bool close_query(platform::Prompter &prompter, const AppLockControls &page) override;

private:
    platform::OutputFileOps *outputs_;
};

}  // namespace settings
