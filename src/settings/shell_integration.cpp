#include "settings/shell_integration.h"

namespace settings {

namespace {
ShellIntegration *g_shell = nullptr;
}

ShellIntegration *shell_integration() { return g_shell; }

void set_shell_integration(ShellIntegration *s) { g_shell = s; }

}  // namespace settings
