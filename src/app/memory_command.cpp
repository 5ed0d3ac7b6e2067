#include "app/memory_command.h"

#include "app/command_scopes.h"
#include "app/command_worker.h"
#include "settings/show_boxes.h"
#include "app/decrypt_command.h"
#include "app/old_format_command.h"
#include "app/open_by_kind.h"
#include "cipher/secure_zero.h"
#include "engine/container/container_crypt.h"
#include "engine/delete_dir_unit.h"
#include "engine/enc_decr.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

namespace app {

namespace {

// Clears decrypted bytes this side holds alone (a viewer that kept a
// share of them owns that share).
void drop_bytes(QByteArray &bytes)
{
    if (bytes.isDetached())
        cipher::secure_zero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

// Wipes a copy the caller handed over that no viewer took, with passes.
void discard_copy(platform::Prompter &prompter, const QString &path, int passes, const engine::StatusSink &memo)
{
    engine::WipeRun run;
    run.passes = passes;
    run.memo = memo;
    settings::show_boxes(prompter, wipe_or_remove(path, run));
}

}  // namespace

// ---- Decrypt to memory --------------------------------------------------

namespace {

// One run of the command on its worker: the selected containers one by one
// with one password, until the list is empty or Stop was pressed. The
// decryption runs on the worker; handing the bytes to a viewer, the busy
// state and the log's rows are done on the window's thread.
class MemoryRun {
public:
    // holds_lock: the run holds the selected-files list's lock.
    MemoryRun(const CommandContext &ctx, engine::PasswordBytes password, int count, bool holds_lock)
        : ctx_(ctx), command_(ctx_), password_(std::move(password)), count_(count), holds_lock_(holds_lock)
    {
    }
    void work();
    // The run's end: the progress window and the status panel go, the
    // thumbnails are arranged, the log stays up when it holds failures.
    void finish();

private:
    CommandContext ctx_;
    MemoryCommand command_;
    const engine::PasswordBytes password_;
    const int count_;
    const bool holds_lock_;
};

void MemoryRun::work()
{
    int n = count_;
    while (const std::optional<QString> path = take_next_file(ctx_, holds_lock_)) {
        const QString line = QStringLiteral("[") + QString::number(n) + QStringLiteral("] ") + utilities::file_name_part(*path);
        --n;
        platform::run_on_gui_queued([ctx = &ctx_, line] {
            ctx->status.show_log();
            ctx->progress.add_line(line);
            ctx->window.set_busy(true, 7);
            ctx->progress.step();
        });
        QByteArray stream;
        QString stored_name, inner_ext;
        const int decrypted = command_.decrypt_checked(*path, password_, stream, stored_name, inner_ext);
        platform::run_on_gui_blocking([&] {
            const int result = command_.show_decrypted(decrypted, *path, stored_name, inner_ext, password_, stream, true);
            if (is_image_file(inner_ext) && links::available_viewers(ctx_.viewers).thumbnails)
                ctx_.viewers.show_thumbnails(true);
            ctx_.window.set_busy(false, 5);
            if (const auto row = memory_result_row(result, *path))
                ctx_.status.log_row(row->text, row->status);
            drop_bytes(stream);
        });
    }
}

void MemoryRun::finish()
{
    ctx_.window.show_status_panel(false);
    ctx_.progress.close();
    if (ctx_.viewers.has_thumbnails()) {
        ctx_.viewers.arrange_thumbnails();
        ctx_.viewers.show_thumbnails(false);
    }
    ctx_.status.close_log_keep_failures();
}

// The password for every selected container, then the progress window and
// the log: the run, or nullptr when there is nothing to do.
std::shared_ptr<MemoryRun> start_memory_run(CommandContext &ctx, bool holds_lock)
{
    ctx.status.clear_lines();
    if (ctx.refuse_empty_selection(QStringLiteral("You have not selected any files to decrypt to memory.")))
        return nullptr;
    const int count = ctx.selection.count();
    std::optional<engine::PasswordBytes> password = ctx.ask_decrypt_password(QString(), count, true);
    if (!password)
        return nullptr;
    ctx.progress.open(QStringLiteral("Decrypting <") + QString::number(count) + QStringLiteral("> files to memory."),
                      QString(), true, count);
    ctx.window.set_stop_requested(false);
    ctx.status.start_log(QStringLiteral("Decrypting to memory."));
    return std::make_shared<MemoryRun>(ctx, std::move(*password), count, holds_lock);
}

}  // namespace

void MemoryCommand::run()
{
    if (ctx_.refuse_while_list_busy())
        return;
    // Held until the worker's end: a second command is refused meanwhile.
    auto lock = std::make_shared<SelectionLock>(ctx_.selection);
    ctx_.window.set_decrypting_to_memory(true);
    // Once the worker runs, its end takes the mark off.
    bool handed_over = false;
    ScopeExit done([this, &handed_over] {
        if (!handed_over)
            ctx_.window.set_decrypting_to_memory(false);
    });
    const std::shared_ptr<MemoryRun> run = start_memory_run(ctx_, true);
    if (!run)
        return;
    ctx_.workers.run_command([run] { run->work(); },
                             [run, lock, window = &ctx_.window] {
                                 run->finish();
                                 window->set_decrypting_to_memory(false);
                                 lock->release();
                             });
    handed_over = true;
}

void MemoryCommand::decrypt_selected()
{
    if (const std::shared_ptr<MemoryRun> run = start_memory_run(ctx_, false)) {
        run->work();
        run->finish();
    }
}

int MemoryCommand::decrypt_checked(const QString &path, const engine::PasswordBytes &password, QByteArray &stream,
                                   QString &stored_name, QString &inner_ext)
{
    engine::MemoryDecryption decrypted = decrypt_file_to_memory(path, password, ctx_.engine_status);
    settings::show_boxes(ctx_.prompter, decrypted.outcome.boxes);
    inner_ext = decrypted.result_text();
    if (decrypted.wrong_password)
        return memory_wrong_password;
    if (!decrypted.ok())
        return memory_not_decrypted;
    stream = std::move(decrypted.plain);
    stored_name = decrypted.stored_name;

    // A container with an integrity record is checked here too: a mismatch
    // is a failure, and nothing of it is shown.
    const engine::HeaderRead read = engine::read_container_header(path);
    if (!read.outcome.ok()) {
        drop_bytes(stream);
        inner_ext = QStringLiteral("err");
        return memory_not_decrypted;
    }
    if (read.header.has_record &&
        container::sha1_hex(std::string_view(stream.constData(), std::size_t(stream.size()))) != read.header.record) {
        drop_bytes(stream);
        inner_ext = QStringLiteral("err");
        return memory_record_mismatch;
    }
    if (stored_name.isEmpty())
        stored_name = container_inner_name(path);
    return memory_ok;
}

int MemoryCommand::decrypt_to_memory(const QString &path, QString &inner_ext, const engine::PasswordBytes &password,
                                     QByteArray &stream, bool add_thumbnail)
{
    QString stored_name;
    const int result = decrypt_checked(path, password, stream, stored_name, inner_ext);
    return show_decrypted(result, path, stored_name, inner_ext, password, stream, add_thumbnail);
}

int MemoryCommand::show_decrypted(int result, const QString &path, const QString &stored_name, const QString &inner_ext,
                                  const engine::PasswordBytes &password, QByteArray &stream, bool add_thumbnail)
{
    if (result == memory_record_mismatch)
        report_decrypt_status(ctx_.engine_status,
                              QStringLiteral("ERROR. Integrity Record does not match resulting file."));
    if (result != memory_ok)
        return result;

    const bool image = is_image_file(inner_ext);
    if (!links::viewable_in_memory(inner_ext)) {
        ctx_.prompter.information(QStringLiteral("This type of file: ") + inner_ext +
                                  QStringLiteral(" cannot be viewed in memory."));
        return memory_not_viewable;
    }
    if (image && !add_thumbnail)
        return memory_ok;  // the caller shows the picture from stream
    if (image && links::available_viewers(ctx_.viewers).thumbnails) {
        const int made = ctx_.viewers.add_picture_thumbnail(stream, path, inner_ext, password);
        ctx_.viewers.arrange_thumbnails();
        return made == 0 ? memory_ok : memory_no_thumbnail;
    }

    // The other kinds (and pictures while there is no thumbnails window) go
    // to their viewer from memory, under the name they were stored under.
    OpenFileCommand(ctx_).open_in_memory(stream, stored_name, inner_ext);
    return memory_ok;
}

// ---- Opening a file by its kind -----------------------------------------

links::ViewerLink &OpenFileCommand::viewers()
{
    return ctx_.viewers;
}

void OpenFileCommand::refresh_browser()
{
    ctx_.browser.refresh_lv_TV();
}

// The browser sets the selection to the file it opens; a file opened from
// elsewhere becomes the selection.
void OpenFileCommand::select_only(const QString &path)
{
    for (int i = 0; i < ctx_.selection.count(); ++i)
        if (ctx_.selection.peek(i) == path)
            return;
    ctx_.selection.clear();
    ctx_.selection.put(path);
}

// Opens path with the desktop's own opener. false after its box.
bool OpenFileCommand::open_with_desktop(const QString &path)
{
    BusyGuard busy(ctx_.window, 6);
    if (platform::open_document(path))
        return true;
    ctx_.prompter.information(desktop_open_failed_text(utilities::file_name_part(path)));
    return false;
}

// The last step of opening a file: the viewer, program or dialog that way names.
void OpenFileCommand::open_by_way(OpenWay way, const QString &file, const QString &ext, bool delete_after)
{
    links::ViewerLink &viewers = ctx_.viewers;
    if (way == OpenWay::Program) {
        BusyGuard busy(ctx_.window, 9);
        if (!platform::start_program(file, {}, QFileInfo(file).absolutePath()))
            ctx_.prompter.show_message(QStringLiteral("Could not open the file:\r[") + file +
                                       QStringLiteral("]\rusing the desktop."));
        return;
    }
    if (const links::ViewerRow *row = viewer_of_way(way)) {
        std::optional<BusyGuard> busy;
        if (row->busy)
            busy.emplace(ctx_.window, 9);
        row->open(*this, file, ext, delete_after);
        return;
    }

    // The choice dialog. A copy that nothing opens is wiped at once.
    switch (ctx_.window.ask_choice(utilities::file_name_part(file))) {
    case 1:
        if (!open_with_desktop(file) && delete_after)
            discard_copy(ctx_.prompter, file, ctx_.options.wipe_passes, ctx_.engine_status.memo);
        return;
    case 2:
        if (viewers.available().bytes)
            viewers.view_bytes(file, delete_after);
        else if (!open_with_desktop(file) && delete_after)
            discard_copy(ctx_.prompter, file, ctx_.options.wipe_passes, ctx_.engine_status.memo);
        return;
    case 3:
        open_current_folder();
        if (delete_after)
            discard_copy(ctx_.prompter, file, ctx_.options.wipe_passes, ctx_.engine_status.memo);
        return;
    default:
        if (delete_after)
            discard_copy(ctx_.prompter, file, ctx_.options.wipe_passes, ctx_.engine_status.memo);
        return;
    }
}

void OpenFileCommand::open_current_folder()
{
    BusyGuard busy(ctx_.window, 6);
    if (!platform::open_document(ctx_.current_dir))
        ctx_.prompter.warning(QStringLiteral("Could not open the directory. The open directory function failed."));
}

void OpenFileCommand::open_in_memory(const QByteArray &bytes, const QString &name, const QString &ext)
{
    OpenFacts facts;
    facts.web_viewer_available = ctx_.web_viewer_available;
    facts.in_memory = true;
    facts.viewers = links::available_viewers(ctx_.viewers);
    links::ViewerLink &viewers = ctx_.viewers;
    if (const links::ViewerRow *row = viewer_of_way(way_for_kind(ext, facts))) {
        BusyGuard busy(ctx_.window, 9);
        row->open_memory(viewers, bytes, name, ext);
        return;
    }

    // The choice dialog. The desktop's programs open files only, and this
    // one is in memory alone.
    switch (ctx_.window.ask_choice(name)) {
    case 1:
        ctx_.prompter.information(desktop_open_failed_text(name));
        return;
    case 2:
        if (viewers.available().bytes)
            viewers.view_bytes_memory(bytes, name);
        else
            ctx_.prompter.information(desktop_open_failed_text(name));
        return;
    case 3:
        open_current_folder();
        return;
    default:
        return;
    }
}

int OpenFileCommand::run(const QString &path, bool delete_after)
{
    OpenFacts facts;
    facts.exists = QFileInfo::exists(path);
    facts.executable = platform::is_executable_file(path);
    facts.decrypt_no_extension = ctx_.options.decrypt_no_extension;
    facts.web_viewer_available = ctx_.web_viewer_available;
    facts.viewers = links::available_viewers(ctx_.viewers);

    OpenWay way = way_for_file(path, facts);
    QString file = path;
    QString ext = utilities::lower_extension(path);
    switch (way) {
    case OpenWay::Missing:
        ctx_.prompter.warning(QStringLiteral("The file:") + path + QStringLiteral("\rdoes not exist."));
        return -1;
    case OpenWay::OldFormat: {
        if (!ctx_.prompter.confirm(QStringLiteral("The File: [") + path +
                                   QStringLiteral("]\rHas been created by an earlier version of MVN and\rcan only be decrypted in Compatibility mode.\rSee the Help file for more information.\r\rDo you want to decrypt the file using compatibility mode? ")))
            return 0;
        std::optional<engine::PasswordBytes> password = ctx_.ask_password(2, path);
        if (password && !password->empty())
            OldFormatCommand(ctx_).decrypt(path, *password);
        return 0;
    }
    case OpenWay::ContainerToMemory:
    case OpenWay::NoExtensionToMemory: {
        select_only(path);
        BusyGuard busy(ctx_.window, 7);
        MemoryCommand(ctx_).decrypt_selected();
        return 0;
    }
    case OpenWay::ContainerToFile:
        if (ctx_.prompter.confirm(QStringLiteral("This file cannot be dealt with unless decrypted to file.\rDo you want to decrypt it now?")))
            DecryptCommand(ctx_).run_one(path);
        return 0;
    case OpenWay::ContainerToViewer: {
        const QString inner_name = container_inner_name(path);
        if (!ctx_.prompter.confirm(QStringLiteral("Even if you decrpypt this file:") + inner_name +
                                   QStringLiteral("\rto memory you cannot view it.\rDo you want to decrypt it to a temporary file and view it?")))
            return 0;
        std::optional<engine::PasswordBytes> password = ctx_.ask_password(2, path);
        if (!password || password->empty())
            return 0;
        // Decrypted into memory only; the viewer wipes it when it closes.
        QByteArray stream;
        QString stored_name, inner_ext;
        int result = memory_ok;
        {
            BusyGuard busy(ctx_.window, 6);
            ProgressGuard progress(ctx_.progress, QStringLiteral("Decrypting."), utilities::file_name_part(path));
            result = MemoryCommand(ctx_).decrypt_checked(path, *password, stream, stored_name, inner_ext);
        }
        if (result == memory_wrong_password) {
            ctx_.prompter.information(QStringLiteral("The password used is not correct for the file."));
        } else if (result != memory_ok) {
            if (result == memory_record_mismatch)
                log_record_mismatch(ctx_.status, path);
            ctx_.prompter.information(QStringLiteral("An error occured while trying to decrypt the file."));
        } else {
            open_in_memory(stream, stored_name, utilities::lower_extension(inner_name));
        }
        drop_bytes(stream);
        return 0;
    }
    default:
        break;
    }
    open_by_way(way, file, ext, delete_after);
    return 0;
}

}  // namespace app
