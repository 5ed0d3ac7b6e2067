#pragma once

// Decrypting containers to memory for viewing, and opening a file by its
// kind (the viewer, program or dialog its extension calls for).

#include "app/command_context.h"
#include "app/open_by_kind.h"

#include <QByteArray>

namespace app {

class MemoryCommand {
public:
    explicit MemoryCommand(CommandContext &ctx) : ctx_(ctx) {}

    // The command: the selection locked and the window marked as decrypting
    // to memory until the end, the password asked, then every selected
    // container with it on a worker (ctx.workers.run_command).
    void run();
    // The same loop on this thread, for a container opened by its kind.
    void decrypt_selected();
    // One container: a MemoryResult. inner_ext receives the extension it
    // holds ("err" and "hash" for failures); a picture goes to the
    // thumbnails (or stays in stream when add_thumbnail is false), text and
    // media go to their viewer from memory: nothing reaches the disk.
    int decrypt_to_memory(const QString &path, QString &inner_ext, const engine::PasswordBytes &password,
                          QByteArray &stream, bool add_thumbnail);
    // One container into stream, its integrity record checked: memory_ok,
    // memory_not_decrypted, memory_wrong_password or
    // memory_record_mismatch (stream emptied then). stored_name receives the
    // name it was stored under.
    int decrypt_checked(const QString &path, const engine::PasswordBytes &password, QByteArray &stream,
                        QString &stored_name, QString &inner_ext);
    // The rest of decrypt_to_memory once decrypt_checked has given result,
    // on the window's thread: the mismatch's status line, then the bytes to
    // their viewer.
    int show_decrypted(int result, const QString &path, const QString &stored_name, const QString &inner_ext,
                       const engine::PasswordBytes &password, QByteArray &stream, bool add_thumbnail);

private:
    CommandContext &ctx_;
};

class OpenFileCommand : private links::OpenHost {
public:
    explicit OpenFileCommand(CommandContext &ctx) : ctx_(ctx) {}

    // 0, or -1 when path does not exist. delete_after: path is a plaintext
    // copy the caller hands over, wiped when its viewer is done with it.
    int run(const QString &path, bool delete_after);
    // A decrypted file held in memory, by its kind (ext): its viewer gets a
    // share of bytes under name, the name it was stored under.
    void open_in_memory(const QByteArray &bytes, const QString &name, const QString &ext);

private:
    links::ViewerLink &viewers() override;
    void select_only(const QString &path) override;
    void refresh_browser() override;
    void open_current_folder();
    void open_by_way(OpenWay way, const QString &file, const QString &ext, bool delete_after);
    bool open_with_desktop(const QString &path);

    CommandContext &ctx_;
};

}  // namespace app
