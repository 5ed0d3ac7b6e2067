/*
 * Carries out the browser's file and folder commands: wipe, copy, move, rename, making and
 * removing folders, showing figures and opening files. The long ones (wipe, copy and move, folder
 * information) check and ask first, then give run_command two functions, one for the work and one
 * for the end that shows the result. What both functions need is held in shared pointers, because
 * the command object is gone by then. Wipe, copy and move also hold a SelectionLock until the end
 * function releases it. The short commands do their work directly and report through the prompter.
 */
#include "app/file_commands.h"

#include "app/command_worker.h"
#include "app/open_by_kind.h"
#include "engine/file_copy.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <memory>

namespace app {

namespace {

// Lets a name be appended directly: "/home/a" becomes "/home/a/", and "/" stays as it is. An empty
// string becomes "/", the root.
QString with_slash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// A name that is there but is no regular file (a folder, a link, a device)
// is said and left alone; false then. A missing name is left to the routine
// that reports it.
bool regular_or_missing(CommandContext &ctx, const QString &path, const QString &not_done)
{
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well; otherwise such a link would pass as a missing name.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    // isFile() is also true for a link to a regular file, hence the second test: a link is refused
    // even when its target would be fine.
    if (info.isFile() && !info.isSymLink())
        return true;
    ctx.prompter.information(QStringLiteral("The file:\r") + path +
                             QStringLiteral("\r\ris not a regular file (a folder, a link or a device).\r") + not_done);
    return false;
}

}  // namespace

// The unit is chosen after rounding. 512 bytes give 0.5, which rounds to 0, so the text says 512
// bytes; 513 bytes round to 1 and are shown as 1 Kbytes. 1536 and 2560 bytes (1.5 and 2.5) both
// show as 2.
QString folder_size_text(qint64 total_bytes)
{
    // nearbyint rounds halves to the even neighbour.
    const qint64 kb = qint64(std::nearbyint(double(total_bytes) / 1024.0));
    if (kb > 0)
        return QStringLiteral("Total Size: [") + int_to_str_thousands(kb) + QStringLiteral(" Kbytes]");
    return QStringLiteral("Total Size: [") + int_to_str_thousands(total_bytes) + QStringLiteral(" bytes]");
}

QString folder_information_text(const QString &dir, const FolderFigures &f)
{
    return QStringLiteral("Directory: ") + dir + QStringLiteral("\r\rTotal Files: [") + int_to_str_thousands(f.files) +
           QStringLiteral("]\rNumber of Images files: [") + int_to_str_thousands(f.images) +
           QStringLiteral("]\rNumber of Encrypted files: [") + int_to_str_thousands(f.encrypted) +
           QStringLiteral("]\r") + folder_size_text(f.bytes) + QStringLiteral("\rTotal subdirectories: [") +
           int_to_str_thousands(f.folders) + QStringLiteral("]\r");
}

// ---- Wipe --------------------------------------------------------------

void WipeCommand::run()
{
    if (ctx_.refuse_while_list_busy())
        return;
    // Read once for the question and the progress range; wipe_many does not use it but goes on
    // until take_next_file has nothing more to give.
    const int n = ctx_.selection.count();
    if (n == 0) {
        ctx_.prompter.information(QStringLiteral("No file was selected for deletion."));
        return;
    }
    ctx_.window.stop_thumbnails();
    // Held until the worker's end: a second command is refused meanwhile.
    auto lock = std::make_shared<SelectionLock>(ctx_.selection);
    if (!ctx_.prompter.confirm(QStringLiteral("Are you sure you want to wipe selected files.\rSelected files: ") +
                               QString::number(n) +
                               QStringLiteral("\r\rThis action completely erases the files from the disk.")))
        return;
    ctx_.status.clear_lines();
    ctx_.window.show_status_panel(true);
    ctx_.progress.open(QStringLiteral("Wiping <") + QString::number(n) + QStringLiteral("> files."), QString(), true,
                       n);
    // Cleared before the worker starts, so that a stop from an earlier command does not count
    // against this one.
    ctx_.window.set_stop_requested(false);
    // The worker and the end work on a copy of the context: this command
    // object is gone by then.
    auto ctx = std::make_shared<CommandContext>(ctx_);
    // Both functions hold ctx, and the end function holds lock too, so the selection stays locked
    // while the files are wiped.
    ctx_.workers.run_command([ctx] { wipe_many(*ctx); },
                             [ctx, lock] {
                                 ctx->progress.close();
                                 ctx->window.show_status_panel(false);
                                 lock->release();
                                 ctx->browser.sh_lv_refresh();
                                 ctx->browser.deselect_all();
                                 ctx->browser.enter_lv_and_select();
                                 ctx->window.focus_browser();
                                 ctx->browser.one_was_selected();
                             });
}

void WipeCommand::wipe_many(CommandContext &ctx)
{
    int taken = 0;
    // The name is counted and shown before the checks, so skipped files move the progress line on
    // as well.
    while (const std::optional<QString> path = take_next_file(ctx)) {
        show_progress_line(ctx, ++taken, *path);
        if (!regular_or_missing(ctx, *path, QStringLiteral("It was not wiped.")))
            continue;
        // A file refused here is passed over without a further message from this loop; the next
        // one is taken.
        if (!ctx.read_only_rule(*path))
            continue;
        if (!ctx.files.wipe(*path))
            ctx.prompter.warning(QStringLiteral("Could Not complete wipe of: \r") + *path);
    }
}

// ---- Copy and move -----------------------------------------------------

namespace {

// One run of "Copy Files" or "Move Files" on its worker: the selected files
// one by one into folder, until the list is empty or Stop was pressed.
class CopyMoveRun {
public:
    // Copies the context but keeps only a reference to services, which must therefore outlive the
    // worker and its end function.
    CopyMoveRun(const CommandContext &ctx, FileWindowServices &services, bool copy, const QString &folder)
        : ctx_(ctx), services_(services), copy_(copy), folder_(folder)
    {
    }
    void work()
    {
        int taken = 0;
        while (const std::optional<QString> source = take_next_file(ctx_)) {
            show_progress_line(ctx_, ++taken, *source);
            work_on(*source);
        }
    }
    CommandContext &ctx() { return ctx_; }

private:
    void work_on(const QString &source);

    CommandContext ctx_;
    FileWindowServices &services_;
    const bool copy_;
    const QString folder_;
    // The destinations this run has written, against two selected files of
    // one name.
    QSet<QString> written_;
};

void CopyMoveRun::work_on(const QString &source)
{
    // A missing source passes this test on purpose and is reported by the copy or move below when
    // that fails.
    if (!regular_or_missing(ctx_, source, copy_ ? QStringLiteral("It was not copied.") : QStringLiteral("It was not moved.")))
        return;
    // folder_ must end in a slash, which run sees to with with_slash. For "/a/x.txt" and the
    // folder "/b/" this gives "/b/x.txt".
    const QString destination = folder_ + utilities::file_name_part(source);
    // Two selected files of one name from different folders: the second
    // would replace the first one's copy.
    if (written_.contains(destination) &&
        !ctx_.prompter.confirm(QStringLiteral("Two of the selected files have the same name.\rThe file:\r") +
                               destination + QStringLiteral("\rwas written a moment ago from another folder.\r\r") +
                               QStringLiteral("Do you want to replace it with:\r") + source + QStringLiteral(" ?")))
        return;
    if (copy_) {
        // Only 0 marks the destination as written. A negative result is reported; a positive one
        // is neither recorded nor reported here.
        const int r = services_.copy(source, destination);
        if (r == 0)
            written_.insert(destination);
        else if (r < 0)
            // The routine leaves an existing destination as it was.
            ctx_.prompter.error(QStringLiteral("Could Not complete copy of: \r") + source);
        return;
    }
    const int r = services_.move(source, destination);
    // -10 means the copy arrived but the original could not be wiped. The destination is then in
    // use by this run, so a later file of the same name must bring up the question above.
    if (r == 0 || r == -10)
        written_.insert(destination);
    if (r == -10)
        ctx_.prompter.warning(QStringLiteral("After copying the file: [") + source +
                              QStringLiteral("]\rThe original file could not be wiped off the media.\r\r") +
                              QStringLiteral("Note: You can not move a file that is write protected."));
    else if (r < 0)
        ctx_.prompter.error(QStringLiteral("Could Not complete move of file: \r") + source +
                            QStringLiteral("\rThe initial copying to the new destination failed."));
}

}  // namespace

void CopyMoveCommand::run()
{
    const bool copy = kind_ == Copy;
    if (ctx_.refuse_while_list_busy())
        return;
    const int n = ctx_.selection.count();
    if (n == 0) {
        ctx_.prompter.information(copy ? QStringLiteral("You have not selected any files to copy.")
                                       : QStringLiteral("The selection made does not contain any files."));
        return;
    }
    // Held until the worker's end: a second command is refused meanwhile.
    auto lock = std::make_shared<SelectionLock>(ctx_.selection);
    // The lock is already held while the user chooses, so another command cannot take over the
    // list in the meantime.
    const QString folder = services_.choose_destination(
        ctx_.current_dir, copy ? QStringLiteral("Copy all selected files.") : QStringLiteral("Move all selected files. "),
        QString::number(n) + (copy ? QStringLiteral(" Files. ") : QStringLiteral(" Files.  ")));
    if (folder.isEmpty()) {
        lock->release();
        ctx_.browser.deselect_all();
        if (copy && ctx_.window.stop_requested())
            services_.close_progress_grid();
        return;
    }
    // Counted again after the dialog; n is still the number from before it.
    if (ctx_.selection.count() == 0) {
        if (copy)
            ctx_.prompter.information(QStringLiteral("No files were selected to be copied."));
        return;
    }
    ctx_.progress.open((copy ? QStringLiteral("Copying: <") : QStringLiteral("Moving: <")) + QString::number(n) +
                           QStringLiteral("> files."),
                       QString(), true, n);
    ctx_.window.set_stop_requested(false);
    auto run = std::make_shared<CopyMoveRun>(ctx_, services_, copy, with_slash(folder));
    // run keeps the worker's state alive for both functions. services is captured as a reference
    // to the object itself, not through this command, so it stays valid when the command is gone.
    ctx_.workers.run_command([run] { run->work(); },
                             [run, lock, copy, &services = services_] {
                                 CommandContext &ctx = run->ctx();
                                 lock->release();
                                 ctx.progress.close();
                                 ctx.browser.sh_lv_refresh();
                                 ctx.browser.deselect_all();
                                 if (copy && ctx.window.stop_requested())
                                     services.close_progress_grid();
                             });
}

// ---- Rename --------------------------------------------------------------

bool RenameCommand::run(const QString &path)
{
    // An empty answer changes nothing and shows no message.
    const QString new_name = services_.ask_new_name(utilities::file_name_part(path));
    if (new_name.isEmpty())
        return false;
    // The file keeps its own folder, whatever folder the browser shows.
    const QString folder = utilities::folder_part(path);
    const QString taken = QStringLiteral("You can not rename the file to: [") + new_name +
                          QStringLiteral("]\ras the new name you have chosen already exists in the directory.");
    const QString not_a_name = QStringLiteral("You can not rename the file to: [") + new_name +
                               QStringLiteral("]\ras a file name may not contain \"/\" and may not be \".\" or \"..\".");
    // Tested before the name is joined to the folder: "../x" would otherwise move the file out of
    // its folder instead of renaming it.
    if (!engine::is_single_name(new_name)) {
        ctx_.prompter.warning(not_a_name);
        return false;
    }
    const QFileInfo target(folder + new_name);
    // The second test catches a link whose target is gone: exists() is false for it, yet the name
    // is taken.
    if (target.exists() || target.isSymLink()) {
        ctx_.prompter.warning(taken);
        return false;
    }
    const int r = services_.rename(path, new_name);
    if (r == 0)
        return true;
    // The name was free when tested above but can be taken by another program before the rename,
    // so the routine's own EEXIST gets the same message.
    if (r == EEXIST)
        ctx_.prompter.warning(taken);
    else if (r == 1)
        ctx_.prompter.warning(not_a_name);
    else
        ctx_.prompter.error(QStringLiteral("Could not rename the file:\r") + path + QStringLiteral("\rto the new name:\r") +
                            folder + new_name + QStringLiteral("\r\rMake sure the file is not in use."));
    return false;
}

// ---- Folders -------------------------------------------------------------

void MakeDirectoryCommand::run()
{
    const std::optional<QString> name =
        ctx_.window.enter_string(QStringLiteral("Enter the name of directory you want to create:"), false);
    // No value ends the command quietly, while an empty name is answered with a warning.
    if (!name)
        return;
    if (name->isEmpty()) {
        ctx_.prompter.warning(QStringLiteral("Cannot create the directory with blank name.\r"));
        return;
    }
    // Keeps the new directory directly inside current_dir; a name with "/" in it could lead
    // elsewhere.
    if (!engine::is_single_name(*name)) {
        ctx_.prompter.warning(QStringLiteral("Cannot create the directory with the name: [") + *name +
                              QStringLiteral("]\rA directory name may not contain \"/\" and may not be \".\" or \"..\".\r"));
        return;
    }
    // mkdir makes a single level and also fails when the name already exists, which is why the
    // message mentions both the name and the access.
    if (!QDir().mkdir(with_slash(ctx_.current_dir) + *name))
        ctx_.prompter.warning(QStringLiteral(
            "Could not create the directory.\rMake sure the same name directory does not already exist,\rand that you have access to write to this location."));
    ctx_.browser.refresh_lv_TV(false);
}

void RemoveDirectoryCommand::run(const QString &dir)
{
    // Trailing slashes are cut so that the last part is the directory's own name when folder_part
    // looks for the parent: "/home/a//" becomes "/home/a". The size test leaves "/" itself
    // standing.
    QString folder = dir;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The root and the root of a mounted volume stay.
    const QString clean = QDir::cleanPath(folder);
    // The comparison needs the slash form: a volume mounted at /media/disk is compared as
    // "/media/disk/". cleanPath comes first so that a spelling such as "/media/x/../disk" is
    // recognised too.
    if (clean == QLatin1String("/") || with_slash(clean) == utilities::volume_root(clean)) {
        ctx_.prompter.show_message(clean + QStringLiteral(" cannnot be deleted"));
        return;
    }
    const QString parent = utilities::folder_part(folder);
    if (!ctx_.read_only_rule(dir))
        return;
    // rmdir removes only an empty directory; one with files in it ends in the warning and stays as
    // it was.
    if (!QDir().rmdir(folder))
        ctx_.prompter.warning(QStringLiteral("The directory was not deleted.\r") + dir);
    // Done whether or not the removal succeeded, so the browser is not left standing in a folder
    // that may be gone.
    ctx_.browser.goto_path(parent.isEmpty() ? QStringLiteral("/") : parent);
    ctx_.browser.refresh_lv_TV(false);
}

void FolderInformationCommand::run(const QString &dir)
{
    const QString folder = with_slash(dir);
    services_.show_working(QStringLiteral("Reading Directory."));
    // The walk runs on a command's worker; the figures show at its end.
    auto f = std::make_shared<FolderFigures>();
    auto ctx = std::make_shared<CommandContext>(ctx_);
    ctx_.workers.run_command(
        [f, folder] {
            // The figures are passed in the order files, bytes, images, encrypted, folders, which
            // differs from the order in which the text shows them. The worker writes them and the
            // end function reads them afterwards, so no lock is used.
            get_dir_statistics(folder + QStringLiteral("*.*"), true, f->files, f->bytes, f->images, f->encrypted,
                               f->folders);
        },
        [f, ctx, folder, &services = services_] {
            services.hide_working();
            ctx->prompter.information(folder_information_text(folder, *f));
        });
}

void DriveInformationCommand::run()
{
    // The folder chosen in the tree goes first; current_dir stands in when the tree gives no path.
    QString path = ctx_.browser.tree_path();
    if (path.isEmpty())
        path = ctx_.current_dir;
    ctx_.prompter.information(drive_information(path));
}

// ---- Opening -------------------------------------------------------------

void OpenFileCommands::view_any_file(const QString &path)
{
    // The error here covers only the case that no byte viewer is available.
    if (ctx_.viewers.available().bytes)
        ctx_.viewers.view_bytes(path, false);  // it says when it cannot read the file
    else
        ctx_.prompter.error(QStringLiteral("Could not open file:") + path);
}

void OpenFileCommands::use_windows_to_run(const QString &path)
{
    if (path.isEmpty())
        return;
    bool opened = false;
    {
        // The inner block ends the guard's life before the failure message, so the message does
        // not appear while the guard still holds.
        BusyGuard busy(ctx_.window, 6);
        opened = services_.open_document(path);
    }
    if (!opened)
        ctx_.prompter.information(desktop_open_failed_text(path));
}

void OpenFileCommands::OpenWindir(const QString &folder)
{
    if (!services_.open_document(folder))
        ctx_.prompter.warning(QStringLiteral("Could not open the directory. The open directory function failed."));
}

}  // namespace app
