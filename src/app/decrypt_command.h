#pragma once

// The decrypt-to-file command: the password, the check of every selected
// file, then one decryption worker per container. A ".mvo" file of the
// selection is offered the older format's decryption.

#include "app/command_context.h"

namespace app {

class DecryptCommand {
public:
    explicit DecryptCommand(CommandContext &ctx) : ctx_(ctx) {}

    // The whole selection.
    void run();
    // One container named outside the selection.
    void run_one(const QString &path);

private:
    void decrypt_all(const engine::PasswordBytes &password);
    void decrypt_one(const QString &path, const engine::PasswordBytes &password);

    CommandContext &ctx_;
};

// Shows the log row saying that the file decrypted from container does not
// match its integrity record.
void log_record_mismatch(StatusOutput &status, const QString &container);

}  // namespace app
