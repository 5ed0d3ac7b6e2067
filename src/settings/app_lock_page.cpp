/*
 * Sets the lock password and decides whether the options window may close. set_new_password checks
 * the entries, writes the lock file and hides the password group; close_query later takes the
 * hidden group as a sign that there is no new entry to compare. Whether the lock file exists
 * decides both the closing check and whether switching off has work to do. The controls are passed
 * in on each call, so the only state kept between calls is outputs_.
 */
#include "settings/app_lock_page.h"

#include "platform/prompter.h"
#include "settings/my_registry.h"
#include "settings/super_password_functions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace settings {

namespace {

void clear_entries(const AppLockControls &w)
{
    w.entry->clear();
    w.retyped->clear();
}

// The lock goes off: its file is deleted and the stored switch follows at
// once, so that a run that ends without saving its settings cannot leave a
// lock on whose file is gone.
void switch_off(platform::OutputFileOps *outputs)
{
    if (!lock_file_exists())
        return;
    delete_lock_file();
    // On a failure the switch is saved with the other settings at the end
    // of the run.
    clear_app_lock(outputs);
}

}  // namespace

void AppLockPage::set_new_password(platform::Prompter &ask, const AppLockControls &w)
{
    if (w.entry->text().isEmpty()) {
        ask.information(QStringLiteral("Can not use blank password !\rPassword was not set."));
        return;
    }
    // With the entry shown in clear, the retyped box is not compared at all.
    if (!w.visible_entry->isChecked() && w.entry->text() != w.retyped->text()) {
        ask.information(QStringLiteral(
            "The password entered does not match the retyped password!\rPassword was not set."));
        return;
    }
    const LockWrite written = write_lock_file(engine::PasswordBytes(w.entry->text()), outputs_);
    // Leaving here keeps both entries and the open group, so the button can be pressed again
    // without retyping.
    if (written != LockWrite::Written) {
        ask.warning(lock_write_warning(written));
        ask.error(QStringLiteral(
            "The new password was not set. An error occured while creating the password file."));
        return;
    }
    clear_entries(w);
    w.passwords->setVisible(false);
    w.enable_pass_change->setVisible(true);
    ask.information(QStringLiteral("The new password for accessing the application has been set."));
    if (!w.application_lock->isChecked()
        && ask.confirm(QStringLiteral(
            "The application lock password has been set.\r\rNOTE: You have not enabled the actual "
            "check to take place. \r\rDo you want the application lock to be enabled?")))
        w.application_lock->setChecked(true);
}

bool AppLockPage::close_query(platform::Prompter &prompter, const AppLockControls &w)
{
    if (!w.application_lock->isChecked()) {
        switch_off(outputs_);
        clear_entries(w);
        return true;
    }
    bool consistent = lock_file_exists();
    // isHidden() tells whether the group itself was hidden; isVisible() would also be false when
    // just a parent is hidden, and the entry would go unchecked.
    if (consistent && !w.passwords->isHidden() && !w.entry->text().isEmpty())
        consistent = lock_password_matches(engine::PasswordBytes(w.entry->text()));
    if (!consistent) {
        if (prompter.confirm(QStringLiteral(
                "The application lock password has not been set correctly.\rIn order to set the "
                "password, you must re-enter it and press the \"set the password\" button.\r\rDo "
                "you want return to the options window and try to set the password now ?\r\rNote: "
                "if you choose (NO), the application lock will be disabled.\r")))
            return false;
        // The answer was No: the box is unchecked before the file goes, so the window closes with
        // both off.
        w.application_lock->setChecked(false);
        switch_off(outputs_);
    }
    clear_entries(w);
    return true;
}

}  // namespace settings
