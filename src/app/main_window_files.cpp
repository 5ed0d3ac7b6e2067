// The main window's file and folder commands.

#include "app/file_commands.h"
#include "app/main_window_file_services.h"
#include "app/main_window.h"

void Tcrypt_frm::WipeFile1Click()
{
    // The context is a local built for this one run, so nothing in it carries over to the next
    // command.
    app::CommandContext ctx = command_context();
    app::WipeCommand(ctx).run();
}

void Tcrypt_frm::wipe_file_btnDragDrop()
{
    // The browser has put its selection into the list; nothing is asked here.
    WipeFile1Click();
}

void Tcrypt_frm::copy_many()
{
    app::CommandContext ctx = command_context();
    app::MainWindowFileServices services(*this);
    // Copy and move share one command class; the last argument alone decides which of them runs.
    app::CopyMoveCommand(ctx, services, app::CopyMoveCommand::Copy).run();
}

void Tcrypt_frm::move_many()
{
    app::CommandContext ctx = command_context();
    // The services must outlive the command that is given them, so they are a named local declared
    // before it.
    app::MainWindowFileServices services(*this);
    app::CopyMoveCommand(ctx, services, app::CopyMoveCommand::Move).run();
}

bool Tcrypt_frm::rename_file(const QString &Path)
{
    app::CommandContext ctx = command_context();
    app::MainWindowFileServices services(*this);
    // The command's answer goes straight to the caller, which learns from it how the rename went.
    return app::RenameCommand(ctx, services).run(Path);
}

void Tcrypt_frm::MakeDirectory1Click()
{
    app::CommandContext ctx = command_context();
    // Needs the context only: like wiping, removing a folder and the drive information, it is
    // given none of the copy, rename or progress services.
    app::MakeDirectoryCommand(ctx).run();
}

void Tcrypt_frm::remove_this_dir(const QString &Dir)
{
    app::CommandContext ctx = command_context();
    // The folder comes from the caller, not from the selection, and is passed on as it stands.
    app::RemoveDirectoryCommand(ctx).run(Dir);
}

void Tcrypt_frm::get_dir_information(const QString &Dir)
{
    app::CommandContext ctx = command_context();
    app::MainWindowFileServices services(*this);
    app::FolderInformationCommand(ctx, services).run(Dir);
}

void Tcrypt_frm::Driveinformation1Click()
{
    app::CommandContext ctx = command_context();
    app::DriveInformationCommand(ctx).run();
}

void Tcrypt_frm::view_any_file(const QString &FileName)
{
    app::CommandContext ctx = command_context();
    app::MainWindowFileServices services(*this);
    // One of three entry points into OpenFileCommands; use_windows_to_run() and OpenWindir() below
    // build the same object and differ only in the method they call.
    app::OpenFileCommands(ctx, services).view_any_file(FileName);
}

void Tcrypt_frm::use_windows_to_run(const QString &FileName)
{
    app::CommandContext ctx = command_context();
    app::MainWindowFileServices services(*this);
    app::OpenFileCommands(ctx, services).use_windows_to_run(FileName);
}

void Tcrypt_frm::OpenWindir(const QString &Folder)
{
    app::CommandContext ctx = command_context();
    app::MainWindowFileServices services(*this);
    app::OpenFileCommands(ctx, services).OpenWindir(Folder);
}
