/*
 * Runs decryption to files, either for the whole selection or for one named container. For a
 * selection, the list is locked, the password asked and every file checked; then a loop takes one
 * path at a time and passes it to a worker or to the older format's decryption. A shared
 * DecryptRun carries the context, password and guards through all of this, and the callbacks hold
 * it so that it outlives the function that started it. Each path out of the file loop or its
 * checks must reach the closing callback, which releases the lock and clears the list.
 */
#include "app/decrypt_command.h"

#include "app/encrypt_command.h"
#include "app/old_format_command.h"
#include "app/open_by_kind.h"
#include "app/worker_loop.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>

namespace app {

namespace {

// A decryption command from its password to its end: what lives while its
// workers run.
struct DecryptRun {
    // Copies the context, since the run can outlast the caller's. The guards below are built from
    // its parts, and as ctx is declared before them it is destroyed after them.
    explicit DecryptRun(const CommandContext &c) : ctx(c) {}
    CommandContext ctx;
    std::optional<CommandHold> hold;
    std::optional<SelectionLock> lock;
    engine::PasswordBytes password;
    std::optional<WorkerBatch> batch;
    WorkerLoop files;
};

// One container; ended runs once its worker has ended (see
// WorkerLauncher::decrypt), or at once for an older-format file.
void decrypt_one(CommandContext &ctx, const QString &path, const engine::PasswordBytes &password,
                 std::function<void()> ended)
{
    if (utilities::lower_extension(path) == QLatin1String(".mvo")) {
        ctx.status.hide_log();
        if (ctx.prompter.confirm(QStringLiteral("The File: [") + path +
                                 QStringLiteral("]\rHas been created by an earlier version of MVN.\rThe file can only be decrypted in Compatibility mode.\rFor more information see the help file.\r\rDo you want to decrypt the file using compatibility mode? ")))
            OldFormatCommand(ctx).decrypt(path, password);
        // Called for yes and no alike: no worker was started here, so nothing else would tell the
        // caller that this file is over.
        ended();
        return;
    }
    DecryptJob job;
    job.path = path;
    job.wipe_source = ctx.options.delete_after_decrypt;
    ctx.workers.decrypt(job, password, std::move(ended));
}

// Every file of the selection; done runs after the last one (at once when
// the checks stop the command).
void decrypt_all(const std::shared_ptr<DecryptRun> &run, std::function<void()> done)
{
    CommandContext &ctx = run->ctx;
    ctx.status.clear_lines();
    const int count = ctx.selection.count();
    if (count == 0) {
        ctx.prompter.information(QStringLiteral("You have not selected files any to decrypt."));
        // Even with nothing to do, done has to run, because the caller's lock and status panel are
        // undone there.
        done();
        return;
    }
    // A count equal to kMaxWorkersAtOnce still passes; one more turns the option off, here for
    // this run and through the window as well.
    if (ctx.options.all_at_once_decrypt && count > kMaxWorkersAtOnce) {
        ctx.prompter.information(QStringLiteral(
            "The number of selected files exceeds 200.\rSpawning of all decryption threads at once for so many files is not allowed.\rThreads will be executed one at a time.\r"));
        ctx.options.all_at_once_decrypt = false;
        ctx.window.set_all_at_once(false, false);
    }

    // Every file is checked (and its attributes cleared) before the first
    // one is decrypted; the first failure stops the whole command.
    bool failed = false;
    for (int i = 0; i < count && !failed; ++i) {
        // Peeking leaves the list whole, so the loop below can still take every file after the
        // checks.
        const QString path = ctx.selection.peek(i);
        if (!QFileInfo(path).isFile()) {
            ctx.status.line(QStringLiteral("File not found.") + path + QStringLiteral("#"));
            ctx.prompter.warning(missing_file_text(path));
            failed = true;
        }
        ctx.status.line(QStringLiteral("Attrs:") + path + QStringLiteral("#"));
        if (!ctx.files.clear_attributes(path)) {
            ctx.prompter.error(QStringLiteral("Could not clear the file attributes for the file:\r") + path +
                               QStringLiteral("\rDecryption is now stopping.\rCheck that the file is not write protected."));
            failed = true;
        }
    }
    if (failed) {
        ctx.prompter.warning(QStringLiteral("Decryption operation has now been stopped."));
        done();
        return;
    }

    // Clears a stop request left from before, which would otherwise end the loop at its first
    // step.
    ctx.window.set_stop_requested(false);
    ctx.status.start_log(QStringLiteral("Decryption Log."), true);
    // The loop is a member of the run, so its callbacks use a plain pointer; the shared pointer
    // inside done is what keeps the run alive.
    DecryptRun *r = run.get();
    r->files.start(
        [r] {
            // Tested before each file, so a stop request takes effect between files and leaves the
            // rest in the list, for the closing callback to clear.
            if (r->ctx.selection.count() == 0 || r->ctx.window.stop_requested())
                return false;
            // Taking removes the path, which is how the loop ends: three files are taken at counts
            // 3, 2 and 1, and the fourth call finds 0.
            decrypt_one(r->ctx, r->ctx.selection.take(), r->password, r->files.hold());
            return true;
        },
        [r, done = std::move(done)] {
            r->ctx.window.bring_up();
            r->ctx.status.show_log_if_any();
            done();
        });
}

}  // namespace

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
    auto run = std::make_shared<DecryptRun>(ctx_);
    // Locked before the password is asked, so the count shown in the question still fits the list
    // when the files are worked on.
    run->lock.emplace(run->ctx.selection);
    std::optional<engine::PasswordBytes> password = ctx_.ask_decrypt_password(
        QStringLiteral("Files Selected: [") + QString::number(count) + QStringLiteral("]"), count, false);
    // After a cancel this function is the run's only owner, so returning destroys the run and its
    // lock with it.
    if (!password)
        return;
    ctx_.window.show_status_panel(true);
    run->password = std::move(*password);
    run->hold.emplace(run->ctx.workers);
    run->batch.emplace(run->ctx.workers);
    // The run keeps itself until its end.
    decrypt_all(run, [run] {
        CommandContext &ctx = run->ctx;
        // Batch and lock are let go here, before the list is cleared; hold stays until the run
        // itself is destroyed.
        run->batch.reset();
        run->lock.reset();
        ctx.selection.clear();
        // Nothing stays selected; the folder and its scroll position stay.
        ctx.browser.unselect_all();
        ctx.window.show_status_panel(false);
        ctx.window.close_threads_window_when_empty();
    });
}

void DecryptCommand::run_one(const QString &path)
{
    // Asked before the run exists, so a cancel has nothing to undo. No lock or batch is taken, as
    // the selection plays no part.
    std::optional<engine::PasswordBytes> password = ctx_.ask_decrypt_password(path, 1, false);
    if (!password)
        return;
    auto run = std::make_shared<DecryptRun>(ctx_);
    run->password = std::move(*password);
    run->hold.emplace(run->ctx.workers);
    // The callback's copy of run keeps the context, password and hold alive until the container is
    // finished.
    decrypt_one(run->ctx, path, run->password, [run] { run->ctx.window.bring_up(); });
}

void log_record_mismatch(StatusOutput &status, const QString &container)
{
    // The same code -15 is the step that a drop's decryption tests for before it calls this.
    status.log_row(utilities::file_name_part(container) +
                       QStringLiteral(" Integrity Record does not match the resulting file. Code (-15)"),
                   QStringLiteral("ERROR"));
    status.show_log();
}

}  // namespace app
