/*
 * Decrypts the selected files one after another through the older-format library, all with one
 * password asked for up front. run refuses a busy list or an empty selection, holds a
 * SelectionLock and takes files until none is left or a stop is requested. decrypt carries one
 * file from the library call to the log; a file that fails is reported there and does not end the
 * loop.
 */
#include "app/old_format_command.h"

#include "app/command_scopes.h"
#include "app/open_by_kind.h"
#include "app/old_format.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QFile>

namespace app {

namespace {

// The text of a log file for a box, when no text viewer can show it.
QString log_text(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Reads at most 65536 bytes, so a longer log is cut. Line feeds become carriage returns, the
    // line break the box texts use.
    return QString::fromUtf8(f.read(64 * 1024)).replace(QLatin1Char('\n'), QLatin1Char('\r'));
}


}  // namespace

void OldFormatCommand::run()
{
    if (ctx_.refuse_while_list_busy())
        return;
    if (ctx_.refuse_empty_selection(QStringLiteral("You have not selected any files to decrypt.")))
        return;
    const int count = ctx_.selection.count();
    SelectionLock lock(ctx_.selection);
    std::optional<engine::PasswordBytes> password = ctx_.ask_decrypt_password(QString(), count, true);
    if (!password)
        return;
    // Clears a stop left from earlier work, which would end the loop before its first file. The
    // flag is tested between files, so a library call under way runs to its end.
    ctx_.window.set_stop_requested(false);
    while (ctx_.selection.count() > 0 && !ctx_.window.stop_requested())
        decrypt(ctx_.selection.take(), *password);
}

void OldFormatCommand::decrypt(const QString &path, const engine::PasswordBytes &password)
{
    // The hooks capture this and path by reference, which holds because they run only inside
    // call_old_format_library, while decrypt's locals exist.
    bool progress_shown = false;
    OldFormatHooks hooks;
    hooks.temp_name = [folder = ctx_.temp_dir] { return get_temp_file_name(folder); };
    hooks.before_call = [&] {
        ctx_.progress.open(QStringLiteral("Compatibility Decryption."), QStringLiteral("Decryption in progress"), false);
        ctx_.progress.add_line(QStringLiteral("File: ") + utilities::file_name_part(path));
        progress_shown = true;
    };
    hooks.after_call = [&] {
        if (progress_shown)
            ctx_.progress.close();
    };
    const OldFormatResult r =
        call_old_format_library(ctx_.program_dir + QLatin1String(kOldFormatLibrary), path, password, hooks);
    if (r.outcome != OldFormatOutcome::Called) {
        ctx_.prompter.message_box(old_format_refusal_kind(r.outcome), platform::Buttons::Ok,
                                  old_format_refusal(r.outcome));
        return;
    }

    // The log is shown in a text viewer; while there is none, in a box.
    auto show_log = [this, &r](bool modal) {
        if (ctx_.viewers.available().text)
            ctx_.viewers.show_text(r.log_file, false, modal);
        else
            ctx_.prompter.show_message(log_text(r.log_file));
    };
    // After a success the log is shown only if wanted; any other code shows it unasked, with modal
    // off, and then warns.
    if (r.code == 0) {
        if (ctx_.prompter.confirm(QStringLiteral("Successfully finished the Decryption.\rDo you want to see the log file?")))
            show_log(true);
    } else {
        show_log(false);
        ctx_.prompter.warning(QStringLiteral("An error occured during decryption.\rSee the log for details."));
    }
    // Runs after an error too, since the export may have written files before it failed.
    ctx_.browser.refresh_lv_TV();
}

}  // namespace app
