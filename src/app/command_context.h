#pragma once

// What every command of the main window works through: the selected files,
// the options as they stood when the command started, the prompter, the
// status output, the worker launcher, the browser and the window itself.
// A command never reaches a global window; the program's commands
// (main_commands.h) hand it this context, tests hand it
// tests/app/fake_context.h.
//
// Adding a command:
//   1. Write a class in src/app/<name>_command.{h,cpp} whose constructor takes
//      `CommandContext &` and whose `run()` is the command (EncryptCommand in
//      encrypt_command.h is the model). Read options from `ctx.options`, ask
//      through `ctx.prompter`, write lines and log rows to `ctx.status`,
//      start workers through `ctx.workers`, hold the busy state with
//      `BusyGuard`. A loop over the selected files runs on a worker through
//      `ctx.workers.run_command` (WipeCommand in file_commands.cpp is the
//      model; command_worker.h has its pieces); it never pumps the message
//      loop. A loop that starts file workers one at a time takes its turns
//      in a WorkerLoop (worker_loop.h; EncryptLoop is the model) and keeps
//      what it needs until its end runs.
//   2. When it needs something of the window that is not here yet, add one
//      method to the interface it belongs to, to the program's side
//      (command_services.cpp) and to the fake.
//   3. In app::MainCommands the handler is two lines:
//      `CommandContext ctx = command_context(); NameCommand(ctx).run();`
//   4. Test it in tests/app/ on a FakeContext: no main window is needed.

#include "engine/decryption.h"
#include "engine/password_bytes.h"
#include "engine/status_output.h"
#include "links/browser_link.h"
#include "links/viewer_link.h"
#include "platform/prompter.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace settings {
class ProgramSettings;
}

namespace app {

// The options a command reads, taken when it starts.
struct CommandOptions {
    bool all_at_once_encrypt = false;    // start all encryption workers at once
    bool all_at_once_decrypt = false;    // start all decryption workers at once
    bool read_only_ask = true;           // ask before a read-only file is encrypted
    bool random_names = false;           // containers get random names
    bool auto_load_images = true;        // folder thumbnails load by themselves
    bool delete_after_encrypt = true;    // wipe the original after encryption
    bool delete_after_decrypt = true;    // wipe the container after decryption
    bool decrypt_no_extension = true;    // files without extension are containers
    bool return_focus_after_viewer = true;
    bool retype = true;                  // the password dialog asks twice
    int cipher = 1;                      // a code of the cipher table
    bool integrity_record = false;       // store the SHA-1 of the plaintext
    int wipe_passes = 1;
};

// The selected-files list.
class Selection {
public:
    virtual ~Selection() = default;
    virtual int count() const = 0;
    // The path at index ("" beyond the end).
    virtual QString peek(int index) const = 0;
    // Takes the front path ("" when the list is empty).
    virtual QString take() = 0;
    // false when the list refuses the path.
    virtual bool put(const QString &path) = 0;
    // Empties the list, then puts every file below folder (ending "/") in it.
    virtual void put_folder_tree(const QString &folder) = 0;
    virtual void clear() = 0;
    // While locked (a command works on it) the list refuses changes.
    virtual bool locked() const = 0;
    virtual void set_locked(bool on) = 0;
};

// The status memo and the log window.
class StatusOutput {
public:
    virtual ~StatusOutput() = default;
    // A line of the status memo.
    virtual void line(const QString &text) = 0;
    virtual void clear_lines() = 0;
    // A row of the log window.
    virtual void log_row(const QString &text, const QString &status) = 0;
    // Empties the log and sets its heading; the log window moves to the main
    // window's corner (show_now: just below it, and it is shown).
    virtual void start_log(const QString &heading, bool show_now = false) = 0;
    // Shows the log window when it holds a row.
    virtual void show_log_if_any() = 0;
    virtual void show_log() = 0;
    virtual void hide_log() = 0;
    // Closes the log window, and shows it again beside the main window when
    // it holds a row that is not OK.
    virtual void close_log_keep_failures() = 0;
};

// The progress window.
class ProgressOutput {
public:
    virtual ~ProgressOutput() = default;
    // Shows the window with heading and text; with steps > 0 its bar counts
    // that many steps, and the Stop button works when stop_button.
    virtual void open(const QString &heading, const QString &text, bool stop_button, int steps = 0) = 0;
    virtual void add_line(const QString &text) = 0;
    // One step of the bar.
    virtual void step() = 0;
    virtual void close() = 0;
};

// One file for an encryption worker.
struct EncryptJob {
    QString path;
    QString new_name;                 // "" for path + ".mvn"
    bool may_run_all_at_once = true;  // false: wait for this worker whatever the option says
    bool clear_attributes_first = false;
    int cipher = 1;
    bool integrity_record = false;
};

// One container for a decryption worker.
struct DecryptJob {
    QString path;
    QString output_name;  // "" beside the container under its stored name
    bool wipe_source = false;
};

// Starts workers.
class WorkerLauncher {
public:
    virtual ~WorkerLauncher() = default;
    // Starts the worker of one file. ended runs once on the GUI thread: one
    // at a time, when that worker has ended (from the event loop); before
    // encrypt returns when the worker runs beside the others or did not
    // start. 0 started, -1 creating it raised, -2 the attributes could not be
    // cleared, -3 its thread could not be created (the stop flag is then set).
    virtual int encrypt(const EncryptJob &job, const engine::PasswordBytes &password, std::function<void()> ended) = 0;
    // Starts the worker of one container; ended runs as for encrypt. A
    // worker that cannot start has said so.
    virtual void decrypt(const DecryptJob &job, const engine::PasswordBytes &password, std::function<void()> ended) = 0;
    // Decrypts path into output ("" beside it) on the calling thread.
    virtual engine::Decryption decrypt_here(const QString &path, const QString &output,
                                        const engine::PasswordBytes &password) = 0;
    // A command's run of workers (see WorkerBatch): one wait window stays up
    // across the workers it waits for, and its end brings the browser's rows
    // of their files up to date.
    virtual void begin_batch() {}
    virtual void end_batch() {}
    // A command that goes on when its workers end counts as a live worker
    // from its first worker to its end: the program's close waits for it.
    virtual void command_started() {}
    virtual void command_ended() {}
    // Runs a command's loop over its files on a worker thread of its own
    // (start_command_thread in command_worker.h), counted among the live
    // workers until end has run on the GUI thread.
    virtual void run_command(std::function<void()> body, std::function<void()> end) = 0;
    // A command's worker has not ended yet.
    virtual bool command_running() const = 0;
};

// What the commands do to files themselves. A command's worker calls them
// too: they touch no window.
class FileOps {
public:
    virtual ~FileOps() = default;
    // false when the test itself fails.
    virtual bool is_read_only(const QString &path, bool *read_only) = 0;
    virtual bool clear_attributes(const QString &path) = 0;
    // Clears only the read-only bit; false when it stays.
    virtual bool clear_read_only(const QString &path) = 0;
    virtual QString random_name() = 0;
    // Wipes path; false when the wipe did not complete. Called on a
    // command's worker.
    virtual bool wipe(const QString &path) = 0;
};

// The main window as a command sees it.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;
    virtual bool stop_requested() const = 0;
    virtual void set_stop_requested(bool on) = 0;
    // Brings the window up when it is minimized or maximized.
    virtual void bring_up() = 0;
    // The busy state (caption and cursor) on or off, painted at once.
    virtual void set_busy(bool on, int cursor) = 0;
    // The same, painted when the event loop next turns: for a command that
    // waits for its workers in the loop anyway.
    virtual void set_busy_look(bool on, int cursor) = 0;
    virtual void show_status_panel(bool show) = 0;
    // A running folder thumbnailing stops.
    virtual void stop_thumbnails() = 0;
    // Tells the running-threads window to close once it is empty.
    virtual void close_threads_window_when_empty() = 0;
    // Keeps an option change a command makes (the options window shows it).
    virtual void set_all_at_once(bool encryption, bool on) = 0;
    // The password dialog (mode 1 encryption, 2 decryption, 4 shared
    // decryption) with prompt text: the password (maybe empty) or nullopt
    // for a cancel. force_retype asks twice whatever the options say.
    virtual std::optional<engine::PasswordBytes> ask_password(int mode, bool retype, const QString &text) = 0;
    // What to do with file_name (the choice dialog): 1 to 4, 4 doing nothing.
    virtual int ask_choice(const QString &file_name) = 0;
    // One line of text (the entry dialog; ban refuses the characters a file
    // name may not hold): the text, or nullopt for a cancel.
    virtual std::optional<QString> enter_string(const QString &prompt, bool ban) = 0;
    // The decrypt-to-memory command is running.
    virtual void set_decrypting_to_memory(bool on) = 0;
    // Focus back to the browser's list after a viewer opened.
    virtual void focus_browser() = 0;
};

struct CommandContext {
    Selection &selection;
    CommandOptions options;
    platform::Prompter &prompter;
    StatusOutput &status;
    WorkerLauncher &workers;
    BrowserLink &browser;
    CommandWindow &window;
    FileOps &files;
    ProgressOutput &progress;
    links::ViewerLink &viewers;
    QString temp_dir;     // the program's temporary folder, ending with "/"
    QString current_dir;  // the browser's folder, ending with "/"
    QString program_dir;  // the program's folder, ending with "/"
    bool web_viewer_available = false;
    // The main window's memo and the progress window's label, for the
    // engine routines a command calls.
    engine::StatusLines engine_status;

    // The password dialog with the options' retype rule (or asking twice
    // when force_retype); the typed text leaves only as wiping bytes.
    // An empty password is returned as empty bytes; nullopt is a cancel.
    std::optional<engine::PasswordBytes> ask_password(int mode, const QString &text, bool force_retype = false);
    // The password of a decrypt path (mode 2, "File count: " + count when text
    // is empty): nullopt for a cancel (with hide_on_cancel the status panel
    // is hidden too) and for a blank password (the status panel is hidden,
    // then the blank-password box).
    std::optional<engine::PasswordBytes> ask_decrypt_password(const QString &text, int count, bool hide_on_cancel);
    // True when the selection is empty: then box is shown, the status panel
    // hidden and the browser's selection cleared.
    bool refuse_empty_selection(const QString &box);
    // True when another command is working on the selected files (their
    // list is locked, or a command's worker has not ended yet): then it is
    // said and nothing else happens.
    bool refuse_while_list_busy();
    // The read-only rule before a file or folder is changed: a read-only one
    // is asked about (when the options say so) and loses its read-only bit.
    // True when path may be changed now.
    bool read_only_rule(const QString &path);
};

// The busy state for the length of a scope.
class BusyGuard {
public:
    BusyGuard(CommandWindow &w, int cursor) : w_(w) { w_.set_busy(true, cursor); }
    ~BusyGuard() { w_.set_busy(false, 5); }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    CommandWindow &w_;
};

// The progress window for the length of a scope.
class ProgressGuard {
public:
    ProgressGuard(ProgressOutput &p, const QString &heading, const QString &text) : p_(p)
    {
        p_.open(heading, text, false);
    }
    ~ProgressGuard() { p_.close(); }
    ProgressGuard(const ProgressGuard &) = delete;
    ProgressGuard &operator=(const ProgressGuard &) = delete;

private:
    ProgressOutput &p_;
};

// A command counted among the live workers for the length of a scope.
class CommandHold {
public:
    explicit CommandHold(WorkerLauncher &w) : w_(w) { w_.command_started(); }
    ~CommandHold() { w_.command_ended(); }
    CommandHold(const CommandHold &) = delete;
    CommandHold &operator=(const CommandHold &) = delete;

private:
    WorkerLauncher &w_;
};

// Locks the selected-files list for the length of a scope (or until
// release()). A command takes it before it asks anything: what runs while a
// question is open cannot change the files it works on.
class SelectionLock {
public:
    explicit SelectionLock(Selection &s) : s_(s) { s_.set_locked(true); }
    ~SelectionLock() { release(); }
    void release()
    {
        if (held_)
            s_.set_locked(false);
        held_ = false;
    }
    SelectionLock(const SelectionLock &) = delete;
    SelectionLock &operator=(const SelectionLock &) = delete;

private:
    Selection &s_;
    bool held_ = true;
};

// One run of workers for the length of a scope (or until end()).
class WorkerBatch {
public:
    explicit WorkerBatch(WorkerLauncher &w) : w_(w) { w_.begin_batch(); }
    ~WorkerBatch() { end(); }
    void end()
    {
        if (open_)
            w_.end_batch();
        open_ = false;
    }
    WorkerBatch(const WorkerBatch &) = delete;
    WorkerBatch &operator=(const WorkerBatch &) = delete;

private:
    WorkerLauncher &w_;
    bool open_ = true;
};

// The real file operations; a wipe takes its passes from settings and
// shows its boxes through prompter.
std::unique_ptr<FileOps> real_file_ops(const settings::ProgramSettings &settings, engine::StatusSink memo,
                                       platform::Prompter &prompter);

}  // namespace app
