#pragma once

// What the settings need of the file associations and of the shell
// context-menu extension. The settings store calls it on its first use and
// the options window's buttons call it; the program's start makes the
// implementation and hands it to the settings owner
// (ProgramSettings::set_shell_integration).

#include <QString>

namespace settings {

class ShellIntegration {
public:
    virtual ~ShellIntegration() = default;

    // Writes the three file types with the given icon indexes; false when any
    // step failed (after the routine's own warning).
    virtual bool associate_extensions(int mvn_icon, int mvo_icon, int cmp_icon) = 0;
    // 1 removed (or nothing there), 0 the user said No, -1 failed.
    virtual int disassociate_extensions(bool ask) = 0;
    // Registers (true) or removes (false) the context-menu extension; true
    // when it was done.
    virtual bool register_context_menu(bool install) = 0;
};

// What the options window says after the context-menu extension was
// registered (install) or removed, and done or not.
QString context_menu_report(bool install, bool done);

}  // namespace settings
