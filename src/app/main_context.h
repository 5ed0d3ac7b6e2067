/*
 * Gives commands their access to the main window through five small adapters, each implementing
 * one interface of the command context. Commands call the abstract interfaces, and the adapters
 * turn those calls into work on the window, its lists, its log and its workers. The adapters hold
 * no state beyond a reference to the same window, so whatever one changes there the others see at
 * once. MainCommandParts builds and owns all five together.
 */
#pragma once

// The main window's side of the command context: the selected-files
// window, the status memo and log window, the workers and the window.

#include "app/command_context.h"

class Tcrypt_frm;
class Tlist_of_selected_frm;
class Tlog_frm;

namespace app {

class MainSelection : public Selection {
public:
    explicit MainSelection(Tcrypt_frm &w) : w_(w) {}
    int count() const override;
    QString peek(int index) const override;
    QString take() override;
    bool put(const QString &path) override;
    void put_folder_tree(const QString &folder) override;
    void clear() override;
    bool locked() const override;
    void set_locked(bool on) override;

private:
    Tlist_of_selected_frm *list() const;
    // A reference, so the adapter can neither be empty nor be pointed at another window, and the
    // window must outlive it. The same holds for the other adapters below.
    Tcrypt_frm &w_;
};

class MainStatus : public StatusOutput {
public:
    explicit MainStatus(Tcrypt_frm &w) : w_(w) {}
    void line(const QString &text) override;
    void clear_lines() override;
    void log_row(const QString &text, const QString &status) override;
    void start_log(const QString &heading, bool show_now) override;
    void show_log_if_any() override;
    void show_log() override;
    void hide_log() override;
    void close_log_keep_failures() override;

private:
    Tlog_frm *log() const;
    Tcrypt_frm &w_;
};

class MainWorkers : public WorkerLauncher {
public:
    explicit MainWorkers(Tcrypt_frm &w) : w_(w) {}
    int encrypt(const EncryptJob &job, const engine::PasswordBytes &password) override;
    void decrypt(const DecryptJob &job, const engine::PasswordBytes &password) override;
    // Unlike decrypt, which returns nothing, this hands its outcome straight back to the caller.
    DecryptOutcome decrypt_here(const QString &path, const QString &output,
                                const engine::PasswordBytes &password) override;
    void begin_batch() override;
    void end_batch() override;

private:
    Tcrypt_frm &w_;
};

class MainCommandWindow : public CommandWindow {
public:
    explicit MainCommandWindow(Tcrypt_frm &w) : w_(w) {}
    bool stop_requested() const override;
    void set_stop_requested(bool on) override;
    void bring_up() override;
    void set_busy(bool on, int cursor) override;
    void show_status_panel(bool show) override;
    void stop_thumbnails() override;
    void close_threads_window_when_empty() override;
    void set_all_at_once(bool encryption, bool on) override;
    // An empty optional means that no password was given, which a caller can tell apart from a
    // password of zero length.
    std::optional<engine::PasswordBytes> ask_password(int mode, bool retype, const QString &text) override;
    int ask_choice(const QString &file_name) override;
    void process_messages() override;
    void set_decrypting_to_memory(bool on) override;
    void focus_browser() override;

private:
    Tcrypt_frm &w_;
};

class MainProgress : public ProgressOutput {
public:
    explicit MainProgress(Tcrypt_frm &w) : w_(w) {}
    void open(const QString &heading, const QString &text, bool stop_button, int steps) override;
    void add_line(const QString &text) override;
    void step() override;
    void close() override;

private:
    Tcrypt_frm &w_;
};

// The parts the main window keeps for its commands.
struct MainCommandParts {
    // Each adapter only stores the reference here; none of their constructors calls into the
    // window.
    explicit MainCommandParts(Tcrypt_frm &w) : selection(w), status(w), workers(w), window(w), progress(w) {}
    MainSelection selection;
    MainStatus status;
    MainWorkers workers;
    MainCommandWindow window;
    MainProgress progress;
};

}  // namespace app
