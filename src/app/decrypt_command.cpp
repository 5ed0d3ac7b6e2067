#include "app/decrypt_command.h"

#include "app/encrypt_command.h"
#include "app/old_format_command.h"
#include "app/open_by_kind.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QFileInfo>

namespace app {

void DecryptCommand::run()
{
    if (ctx_.refuse_while_list_busy())
        return;
    ctx_.status.clear_lines();
    const int count = ctx_.selection.count();
    if (count == 0) {
        ctx_.prompter.information(QStringLiteral("You have not selected any files to decrypt."));
        ctx_.browser.deselect_all();
        return;
    }
    SelectionLock lock(ctx_.selection);
    std::optional<engine::PasswordBytes> password = ctx_.ask_decrypt_password(
        QStringLiteral("Files Selected: [") + QString::number(count) + QStringLiteral("]"), count, false);
    if (!password)
        return;
    ctx_.window.show_status_panel(true);
    {
        WorkerBatch batch(ctx_.workers);
        decrypt_all(*password);
    }
    lock.release();
    ctx_.selection.clear();
    // Nothing stays selected; the folder and its scroll position stay.
    ctx_.browser.unselect_all();
    ctx_.window.show_status_panel(false);
    ctx_.window.close_threads_window_when_empty();
}

void DecryptCommand::run_one(const QString &path)
{
    std::optional<engine::PasswordBytes> password = ctx_.ask_decrypt_password(path, 1, false);
    if (!password)
        return;
    decrypt_one(path, *password);
    ctx_.window.bring_up();
}

void DecryptCommand::decrypt_all(const engine::PasswordBytes &password)
{
    ctx_.status.clear_lines();
    const int count = ctx_.selection.count();
    if (count == 0) {
        ctx_.prompter.information(QStringLiteral("You have not selected files any to decrypt."));
        return;
    }
    if (ctx_.options.all_at_once_decrypt && count > kMaxWorkersAtOnce) {
        ctx_.prompter.information(QStringLiteral(
            "The number of selected files exceeds 200.\rSpawning of all decryption threads at once for so many files is not allowed.\rThreads will be executed one at a time.\r"));
        ctx_.options.all_at_once_decrypt = false;
        ctx_.window.set_all_at_once(false, false);
    }

    // Every file is checked (and its attributes cleared) before the first
    // one is decrypted; the first failure stops the whole command.
    bool failed = false;
    for (int i = 0; i < count && !failed; ++i) {
        const QString path = ctx_.selection.peek(i);
        if (!QFileInfo(path).isFile()) {
            ctx_.status.line(QStringLiteral("File not found.") + path + QStringLiteral("#"));
            ctx_.prompter.warning(missing_file_text(path));
            failed = true;
        }
        ctx_.status.line(QStringLiteral("Attrs:") + path + QStringLiteral("#"));
        if (!ctx_.files.clear_attributes(path)) {
            ctx_.prompter.error(QStringLiteral("Could not clear the file attributes for the file:\r") + path +
                                QStringLiteral("\rDecryption is now stopping.\rCheck that the file is not write protected."));
            failed = true;
        }
    }
    if (failed) {
        ctx_.prompter.warning(QStringLiteral("Decryption operation has now been stopped."));
        return;
    }

    ctx_.window.set_stop_requested(false);
    ctx_.status.start_log(QStringLiteral("Decryption Log."), true);
    while (ctx_.selection.count() > 0 && !ctx_.window.stop_requested())
        decrypt_one(ctx_.selection.take(), password);
    ctx_.window.bring_up();
    ctx_.status.show_log_if_any();
}

void DecryptCommand::decrypt_one(const QString &path, const engine::PasswordBytes &password)
{
    if (utilities::lower_extension(path) == QLatin1String(".mvo")) {
        ctx_.status.hide_log();
        if (ctx_.prompter.confirm(QStringLiteral("The File: [") + path +
                                  QStringLiteral("]\rHas been created by an earlier version of MVN.\rThe file can only be decrypted in Compatibility mode.\rFor more information see the help file.\r\rDo you want to decrypt the file using compatibility mode? ")))
            OldFormatCommand(ctx_).decrypt(path, password);
        return;
    }
    DecryptJob job;
    job.path = path;
    job.wipe_source = ctx_.options.delete_after_decrypt;
    ctx_.workers.decrypt(job, password);
}

void log_record_mismatch(StatusOutput &status, const QString &container)
{
    status.log_row(utilities::file_name_part(container) +
                       QStringLiteral(" Integrity Record does not match the resulting file. Code (-15)"),
                   QStringLiteral("ERROR"));
    status.show_log();
}

}  // namespace app
