// Decrypting containers to memory for viewing, and opening a file by its
// kind: the main window's handlers.

#include "app/main_window.h"
#include "app/memory_command.h"

void Tcrypt_frm::tbn_decr_to_memClick()
{
    app::CommandContext ctx = command_context();
    app::MemoryCommand(ctx).run();
}

// The caller supplies InnerExt and Stream by reference for the command to work on; the integer
// returned is the command's own result, passed on unchanged.
int Tcrypt_frm::decrypt_to_memory(const QString &FileName, QString &InnerExt, const engine::PasswordBytes &Password,
                                  QByteArray &Stream, bool AddThumbnail)
{
    app::CommandContext ctx = command_context();
    return app::MemoryCommand(ctx).decrypt_to_memory(FileName, InnerExt, Password, Stream, AddThumbnail);
}

int Tcrypt_frm::operate_on_file(const QString &FileName, bool DeleteAfter)
{
    app::CommandContext ctx = command_context();
    return app::OpenFileCommand(ctx).run(FileName, DeleteAfter);
}

void Tcrypt_frm::a_node_was_picked(const QString &FileName)
{
    // An empty name means there is no file to open, so no message is shown.
    if (FileName.isEmpty())
        return;
    app::CommandContext ctx = command_context();
    // The value -1 stands for a file that does not exist. After any other result the focus goes
    // back to the browser, if the option asks for it.
    if (app::OpenFileCommand(ctx).run(FileName, false) == -1)
        ctx.prompter.information(QStringLiteral("The file:") + FileName + QStringLiteral("\rdoes not exist."));
    else if (ctx.options.return_focus_after_viewer)
        ctx.window.focus_browser();
}
