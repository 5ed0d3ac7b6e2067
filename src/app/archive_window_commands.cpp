// The main window's archive, decompression and self-extracting-file
// commands and their controls.

#include "app/archive_commands.h"
#include "app/main_archive_room.h"
#include "app/main_window.h"
#include "archive/compressor_frame.h"
#include "archive/live_help_button.h"
#include "platform/process.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

// Needs File1, Exit1 and CreateSFXandEmailit1 to exist already, because the new items go in before
// Exit1 and the e-mail action is reused. A second call would add a second set of buttons and menu
// items.
void Tcrypt_frm::add_archive_controls()
{
    compress_btn = add_toolbar_button(QStringLiteral("compress_btn"), QStringLiteral("&Compess"),
                                      QStringLiteral("Compress the selected files into an archive."), 0,
                                      [this] { compress_btnClick(); });
    decompress_btn = add_toolbar_button(QStringLiteral("decompress_btn"), QStringLiteral("&Decompress"),
                                        QStringLiteral("Open the selected archive."), 0,
                                        [this] { decompress_btnClick(); });
    auto *compress = new QAction(QStringLiteral("Compress"), File1);
    connect(compress, &QAction::triggered, this, [this] { compress_btnClick(); });
    auto *decompress = new QAction(QStringLiteral("Decompress"), File1);
    connect(decompress, &QAction::triggered, this, [this] { decompress_btnClick(); });
    auto *sfx = new QMenu(QStringLiteral("SFX file"), File1);
    sfx->addAction(QStringLiteral("Create Self extracting file"), this, [this] { Selfextractingfile1Click(); });
    // This action already exists, so it is only connected here and then listed in the submenu;
    // addAction with an existing action does not take ownership of it.
    connect(CreateSFXandEmailit1, &QAction::triggered, this, [this] { CreateSFXandEmailit1Click(); });
    sfx->addAction(CreateSFXandEmailit1);
    // Each insert lands directly before Exit1, so the order of these calls is the order on screen:
    // Compress, Decompress, SFX file, separator, Exit.
    File1->insertActions(Exit1, {compress, decompress});
    File1->insertMenu(Exit1, sfx);
    File1->insertSeparator(Exit1);

    // The frame must stay a child of this window even though it is hidden: compressor_progress
    // looks it up with findChild, and without it the archive jobs get a null progress.
    auto *frame = new Tcompressor_frame(this);
    frame->hide();
    compressor_frame1 = frame;
    archive::help_opener() = [] {
        platform::open_document(platform::application_dir() + QStringLiteral("Morvane.chm"));
    };
}

void Tcrypt_frm::compress_btnClick()
{
    // The command keeps references to ctx and room, so both are named locals that outlive the
    // temporary command.
    app::CommandContext ctx = command_context();
    app::MainArchiveRoom room(*this);
    app::ArchiveFilesCommand(ctx, room).run();
}

void Tcrypt_frm::decompress_btnClick()
{
    app::CommandContext ctx = command_context();
    app::MainArchiveRoom room(*this);
    app::OpenArchiveCommand(ctx, room).run();
}

// Takes the path from the caller, where decompress_btnClick leaves the command to work from the
// selection.
void Tcrypt_frm::readHeader(const QString &ArchiveName)
{
    app::CommandContext ctx = command_context();
    app::MainArchiveRoom room(*this);
    app::OpenArchiveCommand(ctx, room).read_header(ArchiveName);
}

void Tcrypt_frm::Selfextractingfile1Click()
{
    app::CommandContext ctx = command_context();
    app::MainArchiveRoom room(*this);
    app::SfxCommand(ctx, room).run();
}

void Tcrypt_frm::CreateSFXandEmailit1Click()
{
    app::CommandContext ctx = command_context();
    app::MainArchiveRoom room(*this);
    app::SfxCommand(ctx, room).run_and_mail();
}
