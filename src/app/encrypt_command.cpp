/*
 * Encrypts the selected files with one password, taking them off the list one at a time.
 * EncryptCommand::run does the refusals and the password, then hands a shared EncryptRun to the
 * loop. EncryptLoop::run checks the selection and gives next_file to a WorkerLoop, and
 * end_encryption is passed along as what follows the last worker. The selection is the shared
 * state: next_file takes from it until it is empty, a stop is requested or a file was found
 * missing.
 */
#include "app/encrypt_command.h"

#include "app/command_line.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>

#include <memory>
#include <optional>

namespace app {

namespace {

const QString kSkipped = QStringLiteral("Skipped");

// QFileInfo follows links, so a link whose target is gone counts as missing, as does a folder.
bool exists_as_file(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

}  // namespace

namespace {

// An encryption command from its password to its end: what lives while its
// workers run.
struct EncryptRun {
    // ctx is declared before lock because the lock is taken on the copy's selection, so the copy
    // has to be built first.
    explicit EncryptRun(const CommandContext &c) : ctx(c), lock(ctx.selection) {}
    CommandContext ctx;
    SelectionLock lock;
    engine::PasswordBytes password;
    std::optional<CommandHold> hold;
    std::optional<WorkerBatch> batch;
    // Declared last so that it is destroyed first: the loop keeps references to ctx and password
    // above.
    std::optional<EncryptLoop> loop;
};

// What follows the last file.
void end_encryption(EncryptRun &run)
{
    CommandContext &ctx = run.ctx;
    run.batch.reset();  // the rows of the files follow; the folder is not read again
    ctx.window.bring_up();
    ctx.status.show_log_if_any();
    run.lock.release();
    ctx.selection.clear();

    // Nothing stays selected (a second Encrypt must not find these files
    // again); the folder and its scroll position stay.
    ctx.browser.unselect_all();
    ctx.window.show_status_panel(false);
    ctx.window.set_busy_look(false, 5);
    ctx.window.close_threads_window_when_empty();
}

}  // namespace

void EncryptCommand::run()
{
    if (ctx_.refuse_while_list_busy())
        return;
    ctx_.status.clear_lines();
    const int count = ctx_.selection.count();
    if (count == 0) {
        ctx_.prompter.information(QStringLiteral("You have not selected any files to encrypt."));
        ctx_.browser.deselect_all();
        return;
    }
    // Made before the password is asked, so the lock is already held while that dialog is open. On
    // the early returns below this is the only owner, and the lock goes with it.
    auto run = std::make_shared<EncryptRun>(ctx_);
    std::optional<engine::PasswordBytes> password =
        ctx_.ask_password(1, QStringLiteral("Files Selected: [") + QString::number(count) + QStringLiteral("]"));
    if (!password)
        return;
    if (password->empty()) {
        ctx_.prompter.information(QStringLiteral("You may not use blank password.\rEncryption operation aborted."));
        return;
    }
    if (ctx_.options.auto_load_images)
        ctx_.window.stop_thumbnails();
    ctx_.window.show_status_panel(true);
    // The wait for the first worker paints the busy window.
    ctx_.window.set_busy_look(true, 9);

    ctx_.status.clear_lines();
    ctx_.status.start_log(QStringLiteral("Encryption Log."));
    // In place before the loop is built, as the loop keeps a reference to this member and no copy.
    run->password = std::move(*password);
    run->hold.emplace(run->ctx.workers);
    run->batch.emplace(run->ctx.workers);
    run->loop.emplace(run->ctx, run->password);
    // The run keeps itself until its end.
    run->loop->run([run] { end_encryption(*run); });
}

bool EncryptLoop::check_all_exist()
{
    // Peeking leaves the list whole. The first missing file ends the whole run: with three files
    // selected and the second gone, not even the first is encrypted.
    for (int i = 0; i < ctx_.selection.count(); ++i) {
        const QString path = ctx_.selection.peek(i);
        if (!exists_as_file(path)) {
            ctx_.status.line(QStringLiteral("File not found.") + path + QStringLiteral("#"));
            ctx_.prompter.warning(missing_file_text(path));
            return false;
        }
    }
    return true;
}

// The read-only rule, the attributes and the extension; false skips the file.
bool EncryptLoop::ask_about_file(const QString &path)
{
    bool read_only = false;
    if (!ctx_.files.is_read_only(path, &read_only))
        return false;
    // With the option off, a read-only file gets no question and goes straight on to having its
    // attributes cleared.
    if (read_only && ctx_.options.read_only_ask) {
        ctx_.window.bring_up();
        if (!ctx_.prompter.confirm(QStringLiteral("The file:") + path +
                                   QStringLiteral("\ris marked as readonly.\rDo you want to continue with the encryption?")))
            return false;
    }
    if (!ctx_.files.clear_attributes(path)) {
        ctx_.window.bring_up();
        ctx_.prompter.error(QStringLiteral("Could not clear attributes of the the file: \r") + path +
                            QStringLiteral("\r\rSkipping the encryption of the file now.\rCheck that the file is not write protected."));
        return false;
    }
    const QString ext = CommandLine::extension_of(path);
    if (ext == QLatin1String(".mvo"))
        return false;
    if (ext == QLatin1String(".mvn")) {
        // NoToAll given for one ".mvn" file settles the later ones: they are skipped unasked,
        // while files with other extensions go on.
        if (no_to_all_)
            return false;
        ctx_.window.bring_up();
        const platform::Answer a = ctx_.prompter.message_box(
            platform::BoxKind::Warning, platform::Buttons::YesNoNoToAll,
            QStringLiteral("The extension of this file shows that is is encrypted\rAre you sure you want to encrypt it?\r"));
        if (a == platform::Answer::NoToAll)
            no_to_all_ = true;
        return a == platform::Answer::Yes;
    }
    return true;
}

void EncryptLoop::run(std::function<void()> done)
{
    if (ctx_.selection.count() == 0) {
        ctx_.prompter.information(QStringLiteral("You have not selected any files to encrypt."));
        if (done)
            done();
        return;
    }
    // 200 files may still go all at once; 201 turn the option off, and nothing here turns it on
    // again afterwards.
    if (ctx_.options.all_at_once_encrypt && ctx_.selection.count() > kMaxWorkersAtOnce) {
        ctx_.prompter.information(QStringLiteral(
            "The number of selected files exceeds 200.\rSpawning of all encryption threads at once for so many files is not allowed.\rThreads will be executed one at a time.\r"));
        ctx_.options.all_at_once_encrypt = false;
        ctx_.window.set_all_at_once(true, false);
    }
    ctx_.window.set_stop_requested(false);
    // No early return when a file is missing: next_file gives false on its first call, so done is
    // still left to the WorkerLoop.
    missing_ = !check_all_exist();
    files_.start([this] { return next_file(); }, std::move(done));
}

bool EncryptLoop::next_file()
{
    // Only this test ends the loop. A duplicate, a skipped file or a failed start gives true, and
    // the next file follows.
    if (missing_ || ctx_.selection.count() == 0 || ctx_.window.stop_requested())
        return false;
    const QString path = ctx_.selection.take();
    if (seen_.seen_before(path))
        return true;  // already encrypted in this run
    if (!ask_about_file(path)) {
        ctx_.status.log_row(path, kSkipped);
        return true;
    }
    EncryptJob job;
    job.path = path;
    job.new_name = ctx_.options.random_names ? ctx_.files.random_name() : QString();
    job.may_run_all_at_once = true;
    // ask_about_file has cleared them already.
    job.clear_attributes_first = false;
    job.cipher = ctx_.options.cipher;
    job.integrity_record = ctx_.options.integrity_record;
    if (ctx_.workers.encrypt(job, password_, files_.hold()) < 0) {
        ctx_.window.bring_up();
        ctx_.prompter.warning(QStringLiteral("An error occured during encryption."));
    } else {
        ++started_;
    }
    return true;
}

}  // namespace app
