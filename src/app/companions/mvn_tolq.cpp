// The shell-extension companion: its register and unregister entries add and
// remove the file managers' "Encrypt with Morvane" and "Decrypt with Morvane"
// items for the current user. The items start the program that lies beside
// this library.

#include "platform/plain/output_file.h"
#include "platform/registry.h"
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
    if (program.isEmpty())
        return kFailed;
    // This process lists its unfinished files beside the program's own
    // records, so that the program's next start wipes what a crash left.
    platform::LeftoverRecord record(platform::unfinished_outputs_base());
    platform::OutputFileOps outputs(&record);
    // The caller learns success or failure only; the reason has no way out.
    return platform::install_shell_actions(program, &outputs).ok() ? kDone : kFailed;
}

extern "C" __attribute__((visibility("default"))) int DllUnregisterServer()
{
    platform::LeftoverRecord record(platform::unfinished_outputs_base());
    platform::OutputFileOps outputs(&record);
    return platform::remove_shell_actions(&outputs).ok() ? kDone : kFailed;
}
