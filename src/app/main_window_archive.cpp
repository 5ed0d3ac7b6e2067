// The main window's archive, decompression and self-extracting-file
// commands and their controls.

#include "app/archive_commands.h"
#include "app/main_window_archive_services.h"
#include "app/main_window.h"
#include "archive/compressor_frame.h"
#include "archive/live_help_button.h"

void Tcrypt_frm::add_archive_controls()
{
    // The main window is passed as the parent, and the frame stays hidden until something shows
    // it.
    auto *frame = new Tcompressor_frame(windows_, this);
    frame->hide();
    compressor_frame1 = frame;
    // The opener captures this window, so it must not be called once the window is gone.
    archive::help_opener() = [this] { start_help(); };
}

void Tcrypt_frm::compress_btnClick()
{
    app::CommandContext ctx = command_context();
    // The context and the services are locals declared before the command that uses them, so both
    // outlive its run.
    app::MainWindowArchiveServices services(*this);
    app::ArchiveFilesCommand(ctx, services).run();
}

void Tcrypt_frm::decompress_btnClick()
{
    app::CommandContext ctx = command_context();
    app::MainWindowArchiveServices services(*this);
    app::OpenArchiveCommand(ctx, services).run();
}

void Tcrypt_frm::readHeader(const QString &ArchiveName)
{
    app::CommandContext ctx = command_context();
    app::MainWindowArchiveServices services(*this);
    // Takes the archive by name through the same command class as the decompress button, but
    // enters at read_header() instead of run().
    app::OpenArchiveCommand(ctx, services).read_header(ArchiveName);
}

void Tcrypt_frm::Selfextractingfile1Click()
{
    app::CommandContext ctx = command_context();
    app::MainWindowArchiveServices services(*this);
    app::SfxCommand(ctx, services).run();
}

void Tcrypt_frm::CreateSFXandEmailit1Click()
{
    app::CommandContext ctx = command_context();
    app::MainWindowArchiveServices services(*this);
    // Same command as Selfextractingfile1Click(), entered at the point that also mails the result.
    app::SfxCommand(ctx, services).run_and_mail();
}
