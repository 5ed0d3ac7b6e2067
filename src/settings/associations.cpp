/*
 * Registers and removes the program's three file types, and runs the helper that registers the
 * menu library. Associating writes the registry keys type by type and goes on to the desktop's
 * files only when every key was written; disassociating tries the desktop's files even after a key
 * could not be removed. Both report failure through the prompter as well as by their result.
 * DesktopShellIntegration holds the prompter, paths and file operations and passes them to the
 * free functions.
 */
#include "settings/associations.h"

#include "platform/file_associations.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "utilities/globals.h"

#include <QProcess>

#include <optional>

using platform::Registry;
using platform::RegistryRoot;

namespace {

struct FileType {
    const char *extension;
    const char *prog_id;
};

// In the order the keys are written and deleted.
const FileType kTypes[] = {
    {".mvo", "Morvane File mvo"},
    {".mvn", "Morvane File mvn"},
    {".cmp", "Morvane File cmp"},
};

// Makes key with value as its default; false when it cannot.
bool write_default(Registry &reg, const QString &key, const std::optional<QString> &value)
{
    // Without a value the key is just opened and closed, which is how the ShellNew key is made
    // with no default.
    if (!reg.open_key(key, true))
        return false;
    const bool written = !value || reg.set_text(QString(), *value).ok();
    reg.close_key();
    return written;
}

}  // namespace

bool associate_extensions(platform::Prompter &prompter, const utilities::ProgramPaths &program, int mvn_icon,
                          int mvo_icon, int cmp_icon, platform::OutputFileOps *outputs)
{
    // Reordered from the parameters to match kTypes: with mvn_icon 1 and mvo_icon 2, icons[0] is 2
    // and goes to ".mvo". A new type needs an entry in both arrays and a higher loop bound.
    const int icons[] = {mvo_icon, mvn_icon, cmp_icon};
    bool ok = true;
    Registry reg(RegistryRoot::ClassesRoot, outputs);
    for (int i = 0; i < 3 && ok; ++i) {
        const QString ext = QString::fromLatin1(kTypes[i].extension);
        // For ".mvo" the keys are ".mvo", ".mvo\Morvane File mvo\ShellNew", "Morvane File
        // mvo\DefaultIcon" and "Morvane File mvo\Shell\open\command". The && chain stops at the
        // first failure, and the loop with it. File names are appended straight to program.dir, so
        // it must end with a separator.
        const QString id = QString::fromLatin1(kTypes[i].prog_id);
        // The program's path keeps its spelling: another spelling names
        // another file here.
        ok = write_default(reg, ext, id)
             && write_default(reg, ext + QLatin1Char('\\') + id + QStringLiteral("\\ShellNew"),
                              std::nullopt)
             && write_default(reg, id + QStringLiteral("\\DefaultIcon"),
                              program.dir + QStringLiteral("mvn_res.dll,") + QString::number(icons[i]))
             && write_default(reg, id + QStringLiteral("\\Shell\\open\\command"),
                              QLatin1Char('"') + program.exe + QStringLiteral("\" \"%1\""));
    }
    if (ok) {
        platform::FileTypeIcons desktop_icons;
        desktop_icons.mvn = mvn_icon;
        desktop_icons.mvo = mvo_icon;
        desktop_icons.cmp = cmp_icon;
        ok = platform::install_file_types(program.exe, program.dir + QStringLiteral("mvn_res.dll"), desktop_icons,
                                          outputs)
                 .ok();
    }
    if (!ok)
        prompter.warning(
            QStringLiteral("Could not make the file associations.\rThis is not a serious problem."));
    return ok;
}

int disassociate_extensions(platform::Prompter &prompter, bool Ask, platform::OutputFileOps *outputs)
{
    if (Ask
        && prompter.message_box(
               platform::BoxKind::Information, platform::Buttons::YesNo,
               QStringLiteral("Are you sure you want to disassociate the extensions of MVN  ?"))
            != platform::Answer::Yes)
        return 0;
    bool ok = true;
    Registry reg(RegistryRoot::ClassesRoot, outputs);
    // A key that does not exist is skipped, so removing twice is no error. After one failed
    // removal the remaining keys are left alone.
    for (const FileType &t : kTypes)
        for (const char *key : {t.extension, t.prog_id})
            if (ok && reg.key_exists(QString::fromLatin1(key)))
                ok = reg.remove_key(QString::fromLatin1(key)).ok();
    // The call stands before "&& ok" so that it runs even when a key failed; the other way round
    // it would be skipped.
    ok = platform::remove_file_types(outputs).ok() && ok;
    if (!ok) {
        prompter.error(
            QStringLiteral("An error occured while trying to remove the file associations of MVN."));
        return -1;
    }
    return 1;
}

namespace settings {

QStringList regsvr32_arguments(bool install, const QString &library)
{
    return install ? QStringList{QStringLiteral("/s"), library}
                   : QStringList{QStringLiteral("/u"), QStringLiteral("/s"), library};
}

// Blocks the caller for up to 60 seconds. A helper that cannot start or is still running by then
// counts as a failure, and destroying p kills one that is still running.
bool run_regsvr32(const QString &program_dir, bool install)
{
    QProcess p;
    p.setProgram(program_dir + QStringLiteral("regsvr32"));
    p.setArguments(regsvr32_arguments(install, program_dir + QStringLiteral("MVN_Tolq.dll")));
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    // The exit status and code mean something only after the process has finished, so the wait
    // comes first.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool DesktopShellIntegration::associate_extensions(int mvn_icon, int mvo_icon, int cmp_icon)
{
    // The leading :: picks the free function; without it the name would find this member.
    return ::associate_extensions(prompter_, program_, mvn_icon, mvo_icon, cmp_icon, outputs_);
}

int DesktopShellIntegration::disassociate_extensions(bool ask)
{
    return ::disassociate_extensions(prompter_, ask, outputs_);
}

bool DesktopShellIntegration::register_context_menu(bool install)
{
    return run_regsvr32(program_.dir, install);
}

}  // namespace settings
