/*
 * Turns button clicks, drops and picked files into runs of command objects. The constructor builds
 * the long-lived services once. A verb that runs a command directly then gathers them into a fresh
 * CommandContext, builds a short-lived command object around it and calls it, while button_drop
 * asks its question and goes through the click methods instead. The selection, the status output
 * and the other services are thus shared between commands, but the options are read anew for every
 * context. Context and command are locals that end with the verb's call, so work that continues
 * after it must not keep references to them.
 */
#include "app/main_commands.h"

#include "app/archive_commands.h"
#include "app/configuration.h"
#include "app/decrypt_command.h"
#include "app/drops.h"
#include "app/encrypt_command.h"
#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/memory_command.h"
#include "app/old_format_command.h"
#include "app/run_state.h"
#include "app/workers.h"
#include "links/viewer_link.h"
#include "platform/prompter.h"

namespace app {

// Members are built in the order the header declares them, whatever the order written here.
// viewers_ is declared after archive_windows_, which is why archive_windows_ is given the
// parameter viewers: the member would not be bound yet. The window, configuration, state, workers,
// prompter and viewers are kept as references, so they must outlive this object.
MainCommands::MainCommands(Tcrypt_frm &window, Configuration &configuration, RunState &state, Workers &workers,
                           const settings::RunWindows &windows, links::SelectedFiles &selected,
                           links::ViewerLink &viewers, platform::Prompter &prompter,
                           std::function<void()> stop_thumbnails, archive::HelpOpener open_help,
                           platform::OutputFileOps *outputs)
    : window_(window),
      configuration_(configuration),
      state_(state),
      workers_(workers),
      prompter_(prompter),
      selection_(configuration, selected, prompter),
      status_(window, state, windows, prompter),
      progress_(windows),
      files_(real_file_ops(configuration.settings(), main_memo(window), prompter)),
      command_window_(window, state, configuration, windows, prompter, std::move(stop_thumbnails)),
      file_dialogs_(&window, configuration, windows, main_memo(window), prompter, outputs),
      archive_windows_(window, configuration, windows, viewers, prompter, std::move(open_help), outputs,
                       [&workers](std::function<void()> body, std::function<void()> end) {
                           // The archive windows start their background work through this
                           // callable, handing over a body and an end step, without knowing the
                           // Workers class. It captures workers by reference, so the Workers
                           // object must still exist whenever it is called.
                           workers.run_command(std::move(body), std::move(end));
                       }),
      viewers_(viewers),
      engine_status_(run_status_lines(window, windows))
{
}

// Only the command window and the file dialogs receive the handle; the other services work without
// it. Call it again if the main window's handle changes, as both are handed the value and not a
// way to look it up here.
void MainCommands::set_handle(platform::WindowHandle handle)
{
    command_window_.set_handle(handle);
    file_dialogs_.set_handle(handle);
}

// Flattens two sources into one structure: the switches in options() and the main settings, which
// supply retype, cipher, integrity_record and wipe_passes. Both are copied first, so the result is
// a snapshot that a later settings change does not alter.
CommandOptions MainCommands::command_options() const
{
    const settings::Options o = configuration_.options();
    const settings::MainSettings v = configuration_.settings().main();
    CommandOptions c;
    c.all_at_once_encrypt = o.all_threads_enc;
    c.all_at_once_decrypt = o.all_threads_dec;
    c.read_only_ask = o.read_only_ask;
    c.random_names = o.random_names;
    c.auto_load_images = o.auto_load_images;
    c.delete_after_encrypt = o.del_after_enc;
    c.delete_after_decrypt = o.del_after_dec;
    c.decrypt_no_extension = o.No_extension;
    c.return_focus_after_viewer = o.restore_focus;
    c.retype = v.retype_password_on_decrypt;
    c.cipher = v.cipher;
    c.integrity_record = v.original_hash;
    c.wipe_passes = v.wipe_loop;
    return c;
}

// Needs files_ to be set, since it is dereferenced here; the constructor fills it. Options,
// folders and the web viewer's availability are asked for at this moment, so a context should be
// made per command and not kept.
CommandContext MainCommands::command_context()
{
    // The values are matched by position, so this order has to follow CommandContext. Take care
    // with the three folders that stand side by side: temporary, configuration, program.
    return CommandContext{selection_,
                          command_options(),
                          prompter_,
                          status_,
                          workers_,
                          window_.browser(),
                          command_window_,
                          *files_,
                          progress_,
                          viewers_,
                          configuration_.temp_dir(),
                          configuration_.dir(),
                          configuration_.program().dir,
                          state_.web_viewer_available(),
                          engine_status_};
}

// ---- Encryption, decryption and viewing ----

void MainCommands::tbn_encrypt_selectedClick()
{
    CommandContext ctx = command_context();
    EncryptCommand(ctx).run();
}

void MainCommands::tbn_decrClick()
{
    CommandContext ctx = command_context();
    DecryptCommand(ctx).run();
}

// Decrypts the one file the caller names through run_one, where tbn_decrClick uses the command's
// general run.
void MainCommands::decrypt_one_to_file(const QString &FileName)
{
    CommandContext ctx = command_context();
    DecryptCommand(ctx).run_one(FileName);
}

void MainCommands::CompatibilityDecryption1Click()
{
    CommandContext ctx = command_context();
    OldFormatCommand(ctx).run();
}

void MainCommands::tbn_decr_to_memClick()
{
    CommandContext ctx = command_context();
    MemoryCommand(ctx).run();
}

// The return code tells how it went, while the inner extension and the data come back through
// InnerExt and Stream, which the command receives by reference.
int MainCommands::decrypt_to_memory(const QString &FileName, QString &InnerExt, const engine::PasswordBytes &Password,
                                    QByteArray &Stream, bool AddThumbnail)
{
    CommandContext ctx = command_context();
    return MemoryCommand(ctx).decrypt_to_memory(FileName, InnerExt, Password, Stream, AddThumbnail);
}

int MainCommands::operate_on_file(const QString &FileName, bool DeleteAfter)
{
    CommandContext ctx = command_context();
    return OpenFileCommand(ctx).run(FileName, DeleteAfter);
}

// Opens a file picked in the browser. An empty name, a pick without a file, ends at once without
// building a context.
void MainCommands::a_node_was_picked(const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    CommandContext ctx = command_context();
    // DeleteAfter is false because the picked file is the user's own and not a temporary plaintext
    // copy, so it must not be wiped after viewing. A result of -1 brings up the message and leaves
    // the focus alone; any other result gives the focus back to the browser if the option asks for
    // it.
    if (OpenFileCommand(ctx).run(FileName, false) == -1)
        ctx.prompter.information(QStringLiteral("The file:") + FileName + QStringLiteral("\rdoes not exist."));
    else if (ctx.options.return_focus_after_viewer)
        ctx.window.focus_browser();
}

// ---- Drops ----

void MainCommands::WMDropFiles(const QStringList &names)
{
    CommandContext ctx = command_context();
    DropRun(ctx).run(names);
}

// Expects the dragged files to be in the selection list already. With a count of 0 nothing is
// asked or run.
void MainCommands::button_drop(DropButton which)
{
    const int count = selection_.count();
    if (count == 0)
        return;
    const QString question = drop_button_question(which, count);
    // An empty question means that this drop needs no confirmation, so the command runs straight
    // away. When a question exists, answering No ends the method before any command starts.
    if (!question.isEmpty() && !prompter_.confirm(question))
        return;
    // Each case calls the click method of the same command, so a drop and a click take the same
    // path, and the context is built only after the question has been answered.
    switch (which) {
    case DropButton::Encrypt:
        tbn_encrypt_selectedClick();
        break;
    case DropButton::Decrypt:
        tbn_decrClick();
        break;
    case DropButton::DecryptToMemory:
        tbn_decr_to_memClick();
        break;
    case DropButton::Wipe:
        // The browser has put its selection into the list; nothing more is
        // asked here.
        WipeFile1Click();
        break;
    }
}

// ---- Files and folders ----

void MainCommands::WipeFile1Click()
{
    CommandContext ctx = command_context();
    WipeCommand(ctx).run();
}

// Copying and moving share one command class; the last argument alone tells them apart, so a
// change in CopyMoveCommand affects both verbs.
void MainCommands::copy_many()
{
    CommandContext ctx = command_context();
    CopyMoveCommand(ctx, file_dialogs_, CopyMoveCommand::Copy).run();
}

void MainCommands::move_many()
{
    CommandContext ctx = command_context();
    CopyMoveCommand(ctx, file_dialogs_, CopyMoveCommand::Move).run();
}

bool MainCommands::rename_file(const QString &Path)
{
    CommandContext ctx = command_context();
    return RenameCommand(ctx, file_dialogs_).run(Path);
}

void MainCommands::MakeDirectory1Click()
{
    CommandContext ctx = command_context();
    MakeDirectoryCommand(ctx).run();
}

void MainCommands::remove_this_dir(const QString &Dir)
{
    CommandContext ctx = command_context();
    RemoveDirectoryCommand(ctx).run(Dir);
}

void MainCommands::get_dir_information(const QString &Dir)
{
    CommandContext ctx = command_context();
    FolderInformationCommand(ctx, file_dialogs_).run(Dir);
}

void MainCommands::Driveinformation1Click()
{
    CommandContext ctx = command_context();
    DriveInformationCommand(ctx).run();
}

// This verb and the next two use OpenFileCommands, which works with the file dialogs; it is a
// different class from the OpenFileCommand behind operate_on_file and a_node_was_picked.
void MainCommands::view_any_file(const QString &FileName)
{
    CommandContext ctx = command_context();
    OpenFileCommands(ctx, file_dialogs_).view_any_file(FileName);
}

void MainCommands::use_windows_to_run(const QString &FileName)
{
    CommandContext ctx = command_context();
    OpenFileCommands(ctx, file_dialogs_).use_windows_to_run(FileName);
}

void MainCommands::OpenWindir(const QString &Folder)
{
    CommandContext ctx = command_context();
    OpenFileCommands(ctx, file_dialogs_).OpenWindir(Folder);
}

// ---- Archives and self-extracting files ----

void MainCommands::compress_btnClick()
{
    CommandContext ctx = command_context();
    ArchiveFilesCommand(ctx, archive_windows_).run();
}

void MainCommands::decompress_btnClick()
{
    CommandContext ctx = command_context();
    OpenArchiveCommand(ctx, archive_windows_).run();
}

// Reads the archive named by the caller, using the same command class as decompress_btnClick.
void MainCommands::readHeader(const QString &ArchiveName)
{
    CommandContext ctx = command_context();
    OpenArchiveCommand(ctx, archive_windows_).read_header(ArchiveName);
}

void MainCommands::Selfextractingfile1Click()
{
    CommandContext ctx = command_context();
    SfxCommand(ctx, archive_windows_).run();
}

void MainCommands::CreateSFXandEmailit1Click()
{
    CommandContext ctx = command_context();
    SfxCommand(ctx, archive_windows_).run_and_mail();
}

}  // namespace app
