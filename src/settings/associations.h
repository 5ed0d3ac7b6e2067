#pragma once

// The program's file types and the file managers' menu items. The file types
// are written as the classes root's keys of the settings registry and, so
// that this desktop opens them with the program, as the user's
// freedesktop.org files (platform/file_associations.h). The menu items are
// registered by the companion library "MVN_Tolq.dll", run through our
// "regsvr32" beside the program.

#include "settings/shell_integration.h"
#include "utilities/globals.h"

#include <QString>
#include <QStringList>

namespace platform {
class OutputFileOps;
class Prompter;
}

// Writes the keys of ".mvo", ".mvn" and ".cmp" with the given icon indexes
// and the desktop's files, opening them with the program at program (its
// icons from the resource bundle beside it). On a failure the warning "Could
// not make the file associations..." through prompter and false (what was
// written before stays). Both write their files through outputs (none: the
// real file operations).
bool associate_extensions(platform::Prompter &prompter, const utilities::ProgramPaths &program, int mvn_icon,
                          int mvo_icon, int cmp_icon, platform::OutputFileOps *outputs = nullptr);
// With Ask, first asks; No gives 0 and changes nothing. Deletes the keys and
// the desktop's files: 1, or -1 after its error box.
int disassociate_extensions(platform::Prompter &prompter, bool Ask, platform::OutputFileOps *outputs = nullptr);

namespace settings {

// The arguments our "regsvr32" gets to register (install) or remove the
// library at library.
QStringList regsvr32_arguments(bool install, const QString &library);
// Runs program_dir + "regsvr32" on program_dir + "MVN_Tolq.dll" and waits
// for it; true when it reports success.
bool run_regsvr32(const QString &program_dir, bool install);

// The integration of the program at program that its start makes; its boxes
// go to prompter, its files through outputs (not owned; none: the real file
// operations).
class DesktopShellIntegration : public ShellIntegration {
public:
    DesktopShellIntegration(platform::Prompter &prompter, utilities::ProgramPaths program,
                            platform::OutputFileOps *outputs = nullptr)
        : prompter_(prompter), program_(std::move(program)), outputs_(outputs)
    {
    }

    bool associate_extensions(int mvn_icon, int mvo_icon, int cmp_icon) override;
    int disassociate_extensions(bool ask) override;
    bool register_context_menu(bool install) override;

private:
    platform::Prompter &prompter_;
    const utilities::ProgramPaths program_;
    platform::OutputFileOps *const outputs_;
};

}  // namespace settings
