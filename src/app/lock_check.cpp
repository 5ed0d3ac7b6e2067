#include "app/lock_check.h"

#include "platform/prompter.h"
#include "settings/super_pass_form.h"
#include "settings/super_password_functions.h"

namespace app {

LockCheckResult run_start_lock_check(platform::Prompter &prompter, QWidget *owner)
{
    if (!lock_file_exists())
        return LockCheckResult::MissingFile;
    return settings::ask_lock_password(prompter, owner) ? LockCheckResult::Passed : LockCheckResult::WrongPassword;
}

}  // namespace app
