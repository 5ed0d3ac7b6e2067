#pragma once

// The encryption and decryption workers of the commands: starting them, the
// wait windows of those waited for, the count of the live ones, the batches
// that share one wait window, the browser's rows of their files, and the
// messages their ends send the main window.

#include "app/command_context.h"
#include "platform/window_messages.h"
#include "platform/worker_thread.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class OutputFileOps;
class Prompter;
}

class Tcrypt_frm;
class Twait_frm;
namespace engine {
class FileWorker;
}
namespace settings {
struct RunWindows;
class WaitLatch;
}

namespace app {

class Configuration;
class ListUpdates;
class RunState;

// The engine's status lines of the run: window's status memo and the
// progress window's label. Lines may come from any thread.
engine::StatusLines run_status_lines(Tcrypt_frm &window, const settings::RunWindows &windows);
// window's status memo; it drops the lines once window is gone. Lines may
// come from any thread.
engine::StatusSink main_memo(Tcrypt_frm &window);

class Workers : public WorkerLauncher {
public:
    // windows: the log window (the wait windows go below it) and the
    // running-threads window. outputs: the file operations of the workers'
    // outputs (not owned; none: the real ones).
    Workers(Tcrypt_frm &window, RunState &state, Configuration &configuration, const settings::RunWindows &windows,
            platform::Prompter &prompter, platform::OutputFileOps *outputs = nullptr);
    ~Workers() override;
    // The main window's handle, where the wait windows' Stop posts.
    void set_handle(platform::WindowHandle handle) { handle_ = handle; }

    int encrypt(const EncryptJob &job, const engine::PasswordBytes &password, std::function<void()> ended) override;
    void decrypt(const DecryptJob &job, const engine::PasswordBytes &password, std::function<void()> ended) override;
    engine::Decryption decrypt_here(const QString &path, const QString &output,
                                const engine::PasswordBytes &password) override;
    void begin_batch() override;
    void end_batch() override;
    void command_started() override;
    void command_ended() override;
    // next runs from the event loop once no command that goes on when its
    // workers end is running (at once when none is).
    void when_commands_ended(std::function<void()> next);
    void run_command(std::function<void()> body, std::function<void()> end) override;
    bool command_running() const override { return command_workers_ > 0; }

    // Starts the encryption worker of one file; see WorkerLauncher::encrypt
    // (ended may be empty).
    int encrypt_one_using_thread(const QString &FileName, const QString &NewName, const engine::PasswordBytes &Password,
                                 bool MayRunAllAtOnce, bool ClearAttributesFirst, int Cipher, bool IntegrityRecord,
                                 std::function<void()> ended = {});
    // Starts the decryption worker of one container. An empty OutputName
    // writes beside the container under its stored name. ended: see
    // WorkerLauncher::decrypt.
    void start_decrypt_worker(const QString &FileName, const QString &OutputName,
                              const engine::PasswordBytes &Password, bool WipeSource, std::function<void()> ended = {});

    // The next count workers (file workers and command threads) get no
    // thread, as when the system has no resources left; for tests.
    void fail_next_threads(int count) { thread_failures_.fail_next(count); }

    // Every worker started is counted until its done message arrives (a
    // command's worker: until its end has run).
    void note_worker_started() { ++live_workers_; }
    int live_workers() const { return live_workers_; }
    // A worker has ended; the last one runs what when_all_ended was handed.
    void note_worker_ended();
    // next runs from the event loop once every worker has ended (at once
    // when none is live), after the last one's done message.
    void when_all_ended(std::function<void()> next);

    // The workers' messages.
    void WMEncryptionDone();
    void WMDecryptionDone();
    // cause: why the container could not be written, when that was it.
    void WMEncryptionFailed(const QString &cause = QString());
    void WMEncryptThreadFailed();
    void WMBusyOff();
    void WMDecryptThreadFailed();
    // A worker's result line for the log window.
    void WMCopyData(const QByteArray &text);

private:
    // The wait window of the next worker (the batch's, when one runs and the
    // worker is waited for) and the latch its end releases.
    // A wait window that stops, minimises and hides with the main window.
    Twait_frm *new_wait_window();
    QPointer<Twait_frm> wait_window_for_worker(bool waited_for, std::shared_ptr<settings::WaitLatch> &latch);
    // A worker could not start: its wait window goes.
    void drop_wait_window(QPointer<Twait_frm> &wait);
    // Starts an announced worker: freed when it ends, its files' rows
    // following its changes, counted among the live workers.
    void launch(engine::FileWorker *worker, platform::WorkerThread::Priority priority);
    // Runs what waits in waiting from the event loop.
    void run_queued(std::vector<std::function<void()>> &waiting);
    // Connects a worker's reports to the main window, its wait window and
    // the running-threads window.
    void connect_worker_reports(engine::FileWorker *worker, Twait_frm *wait);
    // Shows the wait window of a worker below the log window; ended runs
    // once the worker has ended.
    void show_wait(QPointer<Twait_frm> wait, const std::shared_ptr<settings::WaitLatch> &latch,
                   std::function<void()> ended);

    Tcrypt_frm &window_;
    RunState &state_;
    Configuration &configuration_;
    const settings::RunWindows &windows_;
    platform::Prompter &prompter_;
    platform::OutputFileOps *outputs_;
    int live_workers_ = 0;
    int command_workers_ = 0;
    std::vector<std::function<void()>> when_all_ended_;
    int held_commands_ = 0;
    std::vector<std::function<void()>> when_commands_ended_;
    int batches_ = 0;
    QPointer<Twait_frm> batch_wait_;
    ListUpdates *list_updates_ = nullptr;
    platform::WindowHandle handle_ = 0;
    platform::ThreadFailures thread_failures_;
};

}  // namespace app
