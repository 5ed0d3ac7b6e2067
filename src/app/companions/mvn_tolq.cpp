// The shell-extension companion: its register and unregister entries add and
// remove the file managers' "Encrypt with Morvane" and "Decrypt with Morvane"
// items for the current user. The items start the program that lies beside
// this library.

#include "platform/shell_actions.h"

#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

namespace {

constexpr int kDone = 0;                              // S_OK
constexpr int kFailed = static_cast<int>(0x80004005); // E_FAIL

// The program beside this library, or "" when it is not there.
QString program_beside_library()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(&program_beside_library), &info) == 0 || info.dli_fname == nullptr)
        return QString();
    const QFileInfo library(QString::fromLocal8Bit(info.dli_fname));
    const QFileInfo program(library.absolutePath() + QStringLiteral("/morvane"));
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    const QString program = program_beside_library();
    // The caller learns success or failure only; the reason has no way out.
    return !program.isEmpty() && platform::install_shell_actions(program).ok() ? kDone : kFailed;
}

extern "C" __attribute__((visibility("default"))) int DllUnregisterServer()
{
    return platform::remove_shell_actions().ok() ? kDone : kFailed;
}
