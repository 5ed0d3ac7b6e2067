/*
 * Runs one decryption through a library that is loaded for just that call. Temporary names come
 * first, then the library is found, loaded and its export resolved, then two more names are made,
 * and only then does the export run between the two hooks. The first step that fails returns its
 * own outcome, which the refusal functions turn into a box. A refusal leaves code at -1 and
 * log_file empty, so a caller must look at outcome before code.
 */
#include "app/old_format.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <exception>

namespace app {

namespace {

using ExportFunction = int (*)(const char *, const char *, const char *, const char *, const char *);

// Stops at the first empty name, unset hook or standard exception and returns false; names made
// before that stay in the list.
bool make_names(const std::function<QString()> &temp_name, int count, QStringList *names)
{
    try {
        for (int i = 0; i < count; ++i) {
            const QString n = temp_name ? temp_name() : QString();
            if (n.isEmpty())
                return false;
            names->append(n);
        }
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

}  // namespace

OldFormatResult call_old_format_library(const QString &library_path, const QString &file,
                                        const engine::PasswordBytes &password, const OldFormatHooks &hooks)
{
    OldFormatResult r;
    QStringList first;
    if (!make_names(hooks.temp_name, 3, &first)) {
        r.outcome = OldFormatOutcome::NoTempFiles;
        return r;
    }
    if (!QFileInfo(library_path).isFile()) {
        r.outcome = OldFormatOutcome::LibraryMissing;
        return r;
    }
    // An absolute path keeps QLibrary from searching the system's library folders for a bare name.
    QLibrary library(QFileInfo(library_path).absoluteFilePath());
    if (!library.load()) {
        r.outcome = OldFormatOutcome::NotLoadable;
        return r;
    }
    // Unloads on each return below and on an exception. QLibrary's destructor does not unload by
    // itself, so the library would otherwise stay in the process.
    struct Unload {
        QLibrary &l;
        ~Unload() { l.unload(); }
    } unload{library};
    // The cast is unchecked: ExportFunction must match the export's real signature.
    const auto call = reinterpret_cast<ExportFunction>(library.resolve(kOldFormatExport));
    if (call == nullptr) {
        r.outcome = OldFormatOutcome::ExportMissing;
        return r;
    }

    const QString log_file = first[2] + QStringLiteral(".txt");
    QStringList work;
    if (!make_names(hooks.temp_name, 2, &work)) {
        r.outcome = OldFormatOutcome::NoTempFiles;
        return r;
    }
    if (hooks.before_call)
        hooks.before_call();
    {
        // These arrays own the bytes behind constData(), so they must live until the call returns.
        const QByteArray file_bytes = QFile::encodeName(file);
        // The name made first is the second work file.
        const QByteArray work1 = QFile::encodeName(work[1]);
        const QByteArray work2 = QFile::encodeName(work[0]);
        const QByteArray log = QFile::encodeName(log_file);
        r.code = call(file_bytes.constData(), password.c_str(), work1.constData(), work2.constData(), log.constData());
    }
    if (hooks.after_call)
        hooks.after_call();
    r.outcome = OldFormatOutcome::Called;
    r.log_file = log_file;
    return r;
}

QString old_format_refusal(OldFormatOutcome outcome)
{
    // Without a default label a compiler can warn when a new outcome has no text.
    switch (outcome) {
    case OldFormatOutcome::NoTempFiles:
        return QStringLiteral("Could not create the temporary files needed for decryption.\rDecryption was aborted.");
    case OldFormatOutcome::LibraryMissing:
        return QStringLiteral(
            "The necessary DLL file: pralix.dll\rCannot be found in the application directory.\rThis can be corrected by re-installing the application.\rThe decryption process was aborted.\r");
    case OldFormatOutcome::NotLoadable:
        return QStringLiteral("Could not load the dll:pralix.dll\rThe dll maybe corrupt.\rYou should reinstall the application.");
    case OldFormatOutcome::ExportMissing:
        return QStringLiteral("Could not find the function.\rThe dll maybe corrupt.\rYou should reinstall the application.");
    case OldFormatOutcome::Called:
        break;
    }
    return QString();
}

platform::BoxKind old_format_refusal_kind(OldFormatOutcome outcome)
{
    return outcome == OldFormatOutcome::LibraryMissing ? platform::BoxKind::Warning : platform::BoxKind::Error;
}

}  // namespace app
