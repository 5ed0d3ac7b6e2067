#pragma once

// What the commands work through in the running program: the selected-files
// list, the status memo and log window, the progress window, and the main
// window as a command sees it. Each reads the run's windows at the moment of
// use.

#include "app/command_context.h"
#include "app/status_memo.h"
#include "platform/window_messages.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace platform {
class Prompter;
}

class Tcrypt_frm;
class Tlog_frm;

namespace links {
class SelectedFiles;
}
namespace settings {
struct RunWindows;
}

namespace app {

class Configuration;
class RunState;

class MainSelection : public Selection {
public:
    MainSelection(const Configuration &configuration, links::SelectedFiles &files, platform::Prompter &prompter)
        : configuration_(configuration), files_(files), prompter_(prompter)
    {
    }
    int count() const override;
    QString peek(int index) const override;
    QString take() override;
    bool put(const QString &path) override;
    void put_folder_tree(const QString &folder) override;
    void clear() override;
    bool locked() const override;
    void set_locked(bool on) override;

    // Puts every file below Dir into the selected-files list; the count.
    int get_all_files_of_dir_and_put_in_lb1(const QString &Dir, bool ClearFirst);

private:
    const Configuration &configuration_;
    links::SelectedFiles &files_;
    platform::Prompter &prompter_;
};

class MainStatus : public StatusOutput {
public:
    MainStatus(Tcrypt_frm &window, RunState &state, const settings::RunWindows &windows, platform::Prompter &prompter)
        : window_(window), state_(state), windows_(windows), prompter_(prompter)
    {
    }
    void line(const QString &text) override;
    void clear_lines() override;
    void log_row(const QString &text, const QString &status) override;
    void start_log(const QString &heading, bool show_now) override;
    void show_log_if_any() override;
    void show_log() override;
    void hide_log() override;
    void close_log_keep_failures() override;

    // The status memo's lines as rows of the log window, shown modally once
    // the memo has been walked; the walk runs a slice per turn of the
    // message loop.
    void m3DblClick();
    bool making_log() const { return memo_walk_ != nullptr; }

private:
    static constexpr qsizetype kMemoSlice = 4096;
    Tlog_frm *log() const;
    void walk_memo_slice();

    Tcrypt_frm &window_;
    RunState &state_;
    const settings::RunWindows &windows_;
    platform::Prompter &prompter_;
    std::unique_ptr<StatusMemoWalk> memo_walk_;
    std::unique_ptr<QTimer> memo_slices_;
};

class MainProgress : public ProgressOutput {
public:
    explicit MainProgress(const settings::RunWindows &windows) : windows_(windows) {}
    void open(const QString &heading, const QString &text, bool stop_button, int steps) override;
    void add_line(const QString &text) override;
    void step() override;
    void close() override;

private:
    const settings::RunWindows &windows_;
};

class MainCommandWindow : public CommandWindow {
public:
    // stop_thumbnails stops the folder thumbnailing.
    MainCommandWindow(Tcrypt_frm &window, RunState &state, Configuration &configuration,
                      const settings::RunWindows &windows, platform::Prompter &prompter,
                      std::function<void()> stop_thumbnails)
        : window_(window),
          state_(state),
          configuration_(configuration),
          windows_(windows),
          prompter_(prompter),
          stop_thumbnails_(std::move(stop_thumbnails))
    {
    }
    void set_handle(platform::WindowHandle handle) { handle_ = handle; }

    bool stop_requested() const override;
    void set_stop_requested(bool on) override;
    void bring_up() override;
    void set_busy(bool on, int cursor) override;
    void set_busy_look(bool on, int cursor) override;
    void show_status_panel(bool show) override;
    void stop_thumbnails() override;
    void close_threads_window_when_empty() override;
    void set_all_at_once(bool encryption, bool on) override;
    std::optional<engine::PasswordBytes> ask_password(int mode, bool retype, const QString &text) override;
    int ask_choice(const QString &file_name) override;
    std::optional<QString> enter_string(const QString &prompt, bool ban) override;
    void set_decrypting_to_memory(bool on) override;
    void focus_browser() override;

private:
    Tcrypt_frm &window_;
    RunState &state_;
    Configuration &configuration_;
    const settings::RunWindows &windows_;
    platform::Prompter &prompter_;
    std::function<void()> stop_thumbnails_;
    platform::WindowHandle handle_ = 0;
};

}  // namespace app
