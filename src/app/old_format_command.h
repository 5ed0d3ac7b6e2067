#pragma once

// The older format's decryption through its library: for the selection with
// one password, or for one file.

#include "app/command_context.h"

namespace app {

class OldFormatCommand {
public:
    explicit OldFormatCommand(CommandContext &ctx) : ctx_(ctx) {}

    // Every selected file with one password.
    void run();
    // One file: the library's call, its refusal box, its log.
    void decrypt(const QString &path, const engine::PasswordBytes &password);

private:
    CommandContext &ctx_;
};

}  // namespace app
