/*
 * Decides the application lock's outcome at start, with an installed check if there is one, else
 * with the default.
 */
#include "app/lock_check.h"

#include "platform/prompter.h"
#include "settings/super_pass_form.h"
#include "settings/super_password_functions.h"

namespace app {

namespace {

// Made on first use, so it exists whenever a check is installed; while empty, the default runs.
StartLockCheck &installed()
{
    static StartLockCheck check;
    return check;
}

LockCheckResult default_check(platform::Prompter &prompter, QWidget *owner)
{
    // Tested first, so a missing file is reported without a password prompt.
    if (!lock_file_exists())
        return LockCheckResult::MissingFile;
    return settings::ask_lock_password(prompter, owner) ? LockCheckResult::Passed : LockCheckResult::WrongPassword;
}

}  // namespace

void set_start_lock_check(StartLockCheck check)
{
    installed() = std::move(check);
}

LockCheckResult run_start_lock_check(platform::Prompter &prompter, QWidget *owner)
{
    return installed() ? installed()(owner) : default_check(prompter, owner);
}

}  // namespace app
