#pragma once

// The program's file types and the file managers' menu items. The file types
// are written as the classes root's keys of the settings registry and, so
// that this desktop opens them with the program, as the user's
// freedesktop.org files (platform/file_associations.h). The menu items are
// registered by the companion library "MVN_Tolq.dll", run through our
// "regsvr32" beside the program.

#include "settings/shell_integration.h"

#include <QString>
#include <QStringList>

namespace platform {
class Prompter;
}

// Writes the keys of ".mvo", ".mvn" and ".cmp" with the given icon indexes
// and the desktop's files. On a failure the warning "Could not make the file
// associations..." and false (what was written before stays).
bool associate_extensions(platform::Prompter &prompter, int mvn_icon, int mvo_icon, int cmp_icon);
// With Ask, first asks; No gives 0 and changes nothing. Deletes the keys and
// the desktop's files: 1, or -1 after its error box.
int disassociate_extensions(platform::Prompter &prompter, bool Ask);

namespace settings {

// The arguments our "regsvr32" gets to register (install) or remove the
// library at library.
QStringList regsvr32_arguments(bool install, const QString &library);
// Runs app_dir + "regsvr32" on app_dir + "MVN_Tolq.dll" and waits for it;
// true when it reports success.
bool run_regsvr32(bool install);

// The integration the program installs at start; its boxes go to prompter.
class DesktopShellIntegration : public ShellIntegration {
public:
    explicit DesktopShellIntegration(platform::Prompter &prompter) : prompter_(prompter) {}
    bool associate_extensions(int mvn_icon, int mvo_icon, int cmp_icon) override;
    int disassociate_extensions(bool ask) override;
    bool register_context_menu(bool install) override;

private:
    platform::Prompter &prompter_;
};

}  // namespace settings
