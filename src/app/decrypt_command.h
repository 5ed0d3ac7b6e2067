#pragma once

// The decrypt-to-file command: the password, the check of every selected
// file, then one decryption worker per container. A ".mvo" file of the
// selection is offered the older format's decryption.

#include "app/command_context.h"

namespace app {

class DecryptCommand {
public:
    explicit DecryptCommand(CommandContext &ctx) : ctx_(ctx) {}

    // The whole selection. The command ends when its last worker waited for
    // has ended.
    void run();
    // One container named outside the selection; the window comes up when
    // its worker has ended.
    void run_one(const QString &path);

private:
    CommandContext &ctx_;
};

// Shows the log row saying that the file decrypted from container does not
// match its integrity record.
void log_record_mismatch(StatusOutput &status, const QString &container);

}  // namespace app
