/*
 * Turns the selected files into an archive or a self-extracting file, and opens an archive for
 * display. The two building commands first settle all questions through the prompter and the
 * window's services, then hand the work to a worker together with an end function that reports the
 * result. What both functions need travels in shared pointers or copies, because the command
 * object does not live that long. The selection is the shared state: its lock is taken before the
 * worker starts and released in the end function, and a command begun in between is refused.
 */
#include "app/archive_commands.h"

#include "engine/connect_unit.h"
#include "engine/enc_decr.h"
#include "platform/status_text.h"
#include "settings/sfx_password_setting.h"
#include "settings/show_boxes.h"
#include "utilities/some_utility_functions.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace app {

// A single file proposes its own name, several propose the last part of the folder's path:
// "/home/user/docs//" gives "docs". For the root folder nothing is left once the slashes are cut,
// so the fallback is used.
QString proposed_archive_name(int count, const QString &selected_file_name, const QString &dir)
{
    const QString fallback = QStringLiteral("enter_name");
    if (count == 1)
        return selected_file_name.isEmpty() ? fallback : selected_file_name;
    QString folder = dir;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString name = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    return name.isEmpty() ? fallback : name;
}

// The files are numbered from 1, as in "1> path", and the empty third line sets them off from the
// heading.
SfxReport sfx_report(const QString &name, const QStringList &files)
{
    SfxReport r;
    r.lines = QStringList{QStringLiteral("SFX file created: [") + name + QLatin1Char(']'),
                          QStringLiteral("Files that were included in the SFX:"), QString()};
    for (int i = 0; i < files.size(); ++i)
        r.lines.append(QString::number(i + 1) + QStringLiteral("> ") + files[i]);
    r.count_panel = QString::number(files.size()) + QStringLiteral(" files in the SFX");
    r.name_panel = name;
    return r;
}

void ArchiveFilesCommand::run()
{
    platform::Prompter &ask = ctx_.prompter;
    if (ctx_.refuse_while_list_busy())
        return;
    const QString dir = services_.dir();
    if (ctx_.selection.count() == 0) {
        if (!ask.confirm(QStringLiteral("No files were selected to be archived.\rDo you want to select the contents of "
                                        "the directory ?\r[")
                         + dir + QStringLiteral("]\rThe selection will include all subdirectories.")))
            return;
        // The folder tree goes into the selection itself, so the code below treats both cases
        // alike. The count is looked at again because the folder may hold no files.
        ctx_.selection.put_folder_tree(dir);
        if (ctx_.selection.count() == 0) {
            ask.information(QStringLiteral("No files were selected."));
            return;
        }
    }
    // The paths are copied out, so the dialog and the worker use this list and not the live
    // selection.
    QStringList files;
    for (int i = 0; i < ctx_.selection.count(); ++i)
        files.append(ctx_.selection.peek(i));
    const QString proposed = proposed_archive_name(int(files.size()), services_.selected_file_name(), dir);
    std::optional<ArchiveChoice> choice = services_.ask_archive(dir, proposed, files);
    if (!choice) {
        // Cancelling drops the selection as well, including a folder tree that was put in above.
        ctx_.browser.deselect_all();
        return;
    }
    // Held until the worker's end: a second command is refused meanwhile.
    auto held = std::make_shared<SelectionLock>(ctx_.selection);
    // The worker and the end work on a copy of the context and the choice:
    // this command object is gone by then.
    auto ctx = std::make_shared<CommandContext>(ctx_);
    auto chosen = std::make_shared<ArchiveChoice>(std::move(*choice));
    // Filled in by the worker and read by the end function; sharing one object is how the result
    // gets from one to the other.
    auto created = std::make_shared<platform::Status>();
    // The services are passed on by reference and not copied, so they must outlive the worker's
    // run.
    ArchiveWindowServices &services = services_;
    ctx_.workers.run_command(
        [chosen, created, &services, files] { *created = services.create_archive(files, chosen->path, chosen->password); },
        [ctx, held, chosen, created] {
            // Released by hand and before the boxes, since the pointer to the lock lives as long
            // as the function that captured it.
            held->release();
            if (*created)
                ctx->prompter.information(QStringLiteral("Archive was created.\rFile: ") + chosen->path);
            else if (!created->error().empty())  // otherwise the writer has shown its own box
                ctx->prompter.error(QStringLiteral("Archive could not be created.\r") + platform::reason(*created));
            // Both functions share this choice, so the password can be cleared only here, once the
            // worker is done with it.
            chosen->password.clear();
            ctx->browser.deselect_all();
            ctx->browser.refresh_lv_TV();
        });
}

void OpenArchiveCommand::run()
{
    const int count = ctx_.selection.count();
    if (count == 0) {
        ctx_.prompter.information(QStringLiteral("No files were selected to be decompressed.\r"));
        return;
    }
    // Several files are refused and the selection is emptied, after any lock has been taken off,
    // so the user starts again with one file.
    if (count > 1) {
        ctx_.prompter.warning(
            QStringLiteral("You cannot select multiple files to be decompressed.\rSelect one file at a time."));
        ctx_.selection.set_locked(false);
        ctx_.selection.clear();
        return;
    }
    read_header(ctx_.selection.peek(0));
    // The views are refreshed after a failure too, as read_header reports it in a box and returns
    // normally.
    ctx_.browser.refresh_lv_TV();
    ctx_.browser.sh_lv_refresh();
}

void OpenArchiveCommand::read_header(const QString &ArchiveName)
{
    if (!services_.show_archive(ArchiveName))
        ctx_.prompter.warning(QStringLiteral("The file selected could not be handled.\rMost common cause for this is, "
                                             "that the file is not in compressed format."));
}

namespace {

// The builder's boxes, then what the build came to: a failure's warning, or
// the size written and the offer of the report.
void show_sfx_result(CommandContext &ctx, ArchiveWindowServices &services, const SfxOutcome &built,
                     const QString &name, const QString &dir, const QStringList &files)
{
    platform::Prompter &ask = ctx.prompter;
    settings::show_boxes(ask, built.outcome.boxes);
    // A negative result means failure; zero or more is the number of bytes written.
    if (built.result < 0) {
        // The builder leaves nothing of a file it could not finish and
        // keeps an older file of that name.
        ask.warning(QStringLiteral("An error occured while creating the self extracting file: ") + name
                    + QStringLiteral("\r"));
    } else if (ask.confirm(QStringLiteral("Self extracting file: ") + name
                           + QStringLiteral("\rWas created in directory: ") + dir + QStringLiteral("\r[")
                           + int_to_str_thousands(built.result)
                           + QStringLiteral("] bytes written.\rDo you want to see which files were added?"))) {
        services.show_sfx_report(name, files);
    }
}

}  // namespace

// Asks everything needed for the build, then runs it on a worker. done gets the number of files,
// or -1 if the extractor program is absent, the build fails or it is stopped, along with the
// output path. When the command ends earlier, at one of the questions or for want of files, done
// is not called at all.
void SfxCommand::create_sfx(Done done)
{
    platform::Prompter &ask = ctx_.prompter;
    if (ctx_.refuse_while_list_busy())
        return;
    const QString program_dir = services_.program_dir();
    if (ctx_.selection.count() == 0) {
        ask.information(QStringLiteral("You have not selected any files to create the SFX files with."));
        ctx_.browser.deselect_all();
        return;
    }
    QStringList files;
    int encrypted = 0;
    // The loop reads the selection by index between boxes, so the list must stay as it is until
    // its paths are in files.
    SelectionLock lock(ctx_.selection);  // the files are asked about one by one
    for (int i = 0; i < ctx_.selection.count(); ++i) {
        const QString path = ctx_.selection.peek(i);
        // Lower case makes ".MVN" count as an encrypted file just like ".mvn".
        const QString ext = utilities::extract_file_ext(path).toLower();
        if (ext.isEmpty()) {
            if (!ask.confirm(QStringLiteral("File:") + path
                             + QStringLiteral("\rFiles that have no extension will NOT be decrypted by the Self "
                                              "Extractor.\rIf you want to include encrypted files use files that have "
                                              "the extension [.mvn]\rDo you want to continue?")))
                return;
        } else if (ext == QLatin1String(".cmp")) {
            ask.information(QStringLiteral("You are adding a compressed file the SFX file.\rFile:") + path
                            + QStringLiteral("\r\rCompressed files will NOT be automatically de-compressed by the SFX "
                                             "file created."));
        } else if (ext == QLatin1String(".mvo")) {
            // One file of this format ends the whole command, while a compressed one only brings a
            // notice and is still added.
            ask.information(QStringLiteral("You cannot add this file format (.mvo) to a self extracting file.\rSelf "
                                           "extracting files can only handle the new fomrat of encrpypted files."));
            return;
        } else if (ext == QLatin1String(".mvn")) {
            // Only whether this is above zero matters later, when it becomes the has_encrypted
            // flag.
            ++encrypted;
        }
        files.append(path);
    }
    lock.release();
    const std::optional<QString> typed = services_.ask_sfx_name();
    if (!typed) {
        ctx_.browser.deselect_all();
        return;
    }
    // An empty name was confirmed by the user and gets an explanation; a cancelled dialog, handled
    // above, ends without a word.
    if (typed->isEmpty()) {
        ctx_.browser.deselect_all();
        ask.information(QStringLiteral("You may not use blank file name.\rOperation aborted."));
        return;
    }
    QString name = *typed + QStringLiteral(".exe");
    QString dir = services_.dir();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QString output = dir + name;
    // After the user's Yes the file is replaced (once the new one is
    // complete); a name taken later, when nobody was asked, is kept.
    const bool replace = QFileInfo::exists(output);
    if (replace
        && !ask.confirm(QStringLiteral("This file already exists.\rFile: ") + name + QStringLiteral("\rIn directory: ")
                        + dir + QStringLiteral("\r\rDo you want to overwrite it?"))) {
        ctx_.browser.deselect_all();
        return;
    }
    // Without a password of the user's own the default one is hashed, so the file carries a
    // signature either way and is_protected tells the two cases apart.
    engine::PasswordBytes password(sfx_default_password(settings::stored_sfx_default_password()));
    qint32 is_protected = 0;
    if (ask.confirm(QStringLiteral("Do you want to password protect the SFX file ?\r"))) {
        is_protected = 1;
        std::optional<engine::PasswordBytes> typed_password = ctx_.ask_password(3, name);
        if (!typed_password)
            return;
        if (typed_password->empty()) {
            ask.information(QStringLiteral("You may not use blank password.\rOperation aborted."));
            ctx_.browser.deselect_all();
            return;
        }
        password = std::move(*typed_password);
    }
    // The builder gets only this hash, so the password itself can be cleared before the worker
    // starts.
    const QString signature = sha1_hex_of_password(password);
    password.clear();
    const qint32 has_encrypted = encrypted > 0 ? 1 : 0;
    const QString stub = program_dir + QStringLiteral("kesta");
    // Looked for before any work is started. This is the one early end that reports to done, with
    // -1.
    if (!QFileInfo::exists(stub)) {
        ask.warning(QStringLiteral("The application: [") + stub
                    + QStringLiteral("]\rcould not be found in the path specified.\r\rCreation of SFX was aborted."));
        ctx_.browser.deselect_all();
        ctx_.browser.sh_lv_refresh();
        if (done)
            done(-1, output);
        return;
    }
    // Held until the worker's end: a second command is refused meanwhile.
    auto held = std::make_shared<SelectionLock>(ctx_.selection);
    // The worker and the end work on a copy of the context: this command
    // object is gone by then.
    auto ctx = std::make_shared<CommandContext>(ctx_);
    auto built = std::make_shared<SfxOutcome>();
    // A reference, as in the archive command: the services have to outlive both the worker and its
    // end function.
    ArchiveWindowServices &services = services_;
    ctx_.workers.run_command(
        [built, &services, files, stub, output, has_encrypted, is_protected, signature, replace] {
            *built = services.build_sfx(files, stub, output, has_encrypted, is_protected, signature, replace);
        },
        [ctx, held, built, &services, files, dir, output, name, done = std::move(done)]() mutable {
            // Stop and the closing window release the list: the file stays
            // as the builder left it, and nothing more is asked.
            const bool stopped = !ctx->selection.locked();
            // Whether the list is still locked had to be read before this release, which would
            // otherwise make every build look stopped.
            held->release();
            const qint64 written = built->result;
            if (written >= 0 && !built->output_path().isEmpty() && built->output_path() != output) {
                // The chosen name was taken: the file went to a free one.
                output = built->output_path();
                // The name follows the new path, so that the result box and the report show the
                // file that was really written. The captured copies can change because the
                // function is mutable.
                name = QFileInfo(output).fileName();
            }
            if (!stopped)
                show_sfx_result(*ctx, services, *built, name, dir, files);
            ctx->browser.deselect_all();
            ctx->browser.sh_lv_refresh();
            // A build of zero bytes or one that was stopped counts as a failure here, even if a
            // file is left in the folder.
            if (done)
                done(written > 0 && !stopped ? int(files.size()) : -1, output);
        });
}

void SfxCommand::run()
{
    create_sfx();
}

void SfxCommand::run_and_mail()
{
    // Captures the services and not this object, which is gone when the build ends. A count of -1
    // means there is no finished file to attach, so no mail is opened.
    create_sfx([&services = services_](int count, const QString &path) {
        if (count > 0)
            services.compose_mail(path);
    });
}

}  // namespace app
