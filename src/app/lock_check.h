#pragma once

// The application lock's check at start: with the lock on, the lock file must
// exist and the person must type its password at the lock prompt. Tests may
// install a check of their own.

#include <functional>

namespace platform {
class Prompter;
}

class QWidget;

namespace app {

enum class LockCheckResult {
    Passed,
    MissingFile,     // the lock is on but its password file is not there
    WrongPassword,   // not answered with the lock password (or cancelled)
};

using StartLockCheck = std::function<LockCheckResult(QWidget *owner)>;

// Installs the check (an empty function restores the default).
void set_start_lock_check(StartLockCheck check);
// Runs the installed check.
LockCheckResult run_start_lock_check(platform::Prompter &prompter, QWidget *owner);

}  // namespace app
