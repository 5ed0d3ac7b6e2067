#pragma once

// The encrypt command: the password, then every file of the selection
// through its own encryption worker. EncryptLoop is the per-file loop: the
// existence check, the read-only rule, the questions, the skip rules and the
// limit on workers started at once.

#include "app/command_context.h"
#include "app/seen_files.h"
#include "app/worker_loop.h"

#include <QString>

#include <functional>

namespace app {

// At most this many workers are started at once.
constexpr int kMaxWorkersAtOnce = 200;

class EncryptCommand {
public:
    explicit EncryptCommand(CommandContext &ctx) : ctx_(ctx) {}
    void run();

private:
    CommandContext &ctx_;
};

class EncryptLoop {
public:
    // password is what every file is encrypted with.
    EncryptLoop(CommandContext &ctx, const engine::PasswordBytes &password) : ctx_(ctx), password_(password) {}

    // Runs over the whole selection; done runs once the last worker waited
    // for has ended (at once when none is). The loop and its context must
    // live until then.
    void run(std::function<void()> done = {});

    int started() const { return started_; }
    bool missing_file() const { return missing_; }

private:
    bool check_all_exist();
    bool ask_about_file(const QString &path);
    // One file of the selection; false when the loop is over.
    bool next_file();

    CommandContext &ctx_;
    const engine::PasswordBytes &password_;
    bool no_to_all_ = false;
    bool missing_ = false;
    int started_ = 0;
    SeenFiles seen_;
    WorkerLoop files_;
};

}  // namespace app
