#pragma once

// A command context without a main window: the selection is a list, the
// status output and the window record what they are told, and workers are
// recorded instead of started; a command's loop over its files runs on a
// worker thread of its own (wait_for_command_workers). Questions go to the
// prompter it is given (a ScriptedPrompter in the tests).

#include "app/command_context.h"
#include "app/command_worker.h"
#include "app/null_browser.h"
#include "dialogs/choice_form.h"
#include "dialogs/enter_string_form.h"
#include "platform/prompter.h"
#include "support/passwords.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace app_test {

// The browser, recording the calls a command makes.
class RecordingBrowser : public NullBrowser {
public:
    QStringList calls;
    void sh_lv_refresh() override { calls << QStringLiteral("refresh"); }
    void refresh_lv_TV(bool) override { calls << QStringLiteral("refresh tree"); }
    void deselect_all() override { calls << QStringLiteral("deselect"); }
    void unselect_all() override { calls << QStringLiteral("unselect"); }
    void enter_lv_and_select() override { calls << QStringLiteral("enter"); }
    void shelly_onoff(bool on) override { calls << (on ? QStringLiteral("on") : QStringLiteral("off")); }
    bool goto_path(const QString &folder) override
    {
        calls << QStringLiteral("goto ") + folder;
        return true;
    }
    void one_was_selected() override { calls << QStringLiteral("one selected"); }
    QString tree_path() const override { return tree; }
    QString tree;  // the folder the tree shows
};

// A decryption on the calling thread that failed at step with the worker's
// result text: "hash" a wrong password, "err" a failure, else the output's
// extension (a success).
inline engine::Decryption decryption(int step, const QString &result_text)
{
    engine::Decryption d;
    d.step = step;
    d.wrong_password = result_text == QLatin1String("hash");
    if (d.wrong_password || result_text == QLatin1String("err"))
        d.outcome.code = engine::Outcome::Code::Failed;
    else
        d.extension = result_text;
    return d;
}

class FakeContext : public app::Selection,
                    public app::StatusOutput,
                    public app::WorkerLauncher,
                    public app::CommandWindow,
                    public app::FileOps,
                    public app::ProgressOutput {
public:
    explicit FakeContext(platform::Prompter &prompter) : prompter_(&prompter) {}
    // The questions of the contexts made from now on go to prompter.
    void hand_prompter(platform::Prompter &prompter) { prompter_ = &prompter; }

    // ---- What the test sets ----
    QStringList selection;
    // The stored options (a command gets a copy when context() is called).
    app::CommandOptions options;
    bool list_locked = false;
    QSet<QString> read_only, attributes_fail, read_only_test_fails, wipe_fails, read_only_stays;
    bool stop = false;
    // Runs inside each wipe (on the thread that wipes).
    std::function<void()> while_wiping;
    // What the password dialog answers, in order (nullopt a cancel); an
    // empty queue cancels.
    QList<std::optional<QString>> passwords;
    // The result of the encryption worker of a path.
    std::function<int(const QString &)> result = [](const QString &) { return 0; };
    // What a decryption on the calling thread ends with.
    std::function<engine::Decryption(const QString &)> decrypted_here = [](const QString &) {
        return engine::Decryption{};
    };

    // ---- What the test reads ----
    QStringList memo;
    QList<QPair<QString, QString>> rows;
    QList<QPair<QString, QString>> started;  // (path, new name)
    QList<app::EncryptJob> jobs;
    QStringList worker_passwords;
    QStringList log_headings;
    QList<bool> lock_changes;
    // Each file a worker was started for, and "begin" / "end" of a batch.
    QStringList worker_calls;
    QList<QPair<bool, int>> busy;  // (on, cursor)
    QList<bool> panel;
    QList<QPair<int, bool>> password_asks;  // (mode, retype)
    QList<bool> locked_when_asked;          // the list's lock at each password question
    QStringList password_texts;
    int brought_up = 0;
    int thumbnails_stopped = 0;
    int threads_window_told = 0;
    int logs_shown = 0;
    QStringList decrypted;   // "path|wipe source|password" of decryption workers
    QStringList decrypted_here_paths;
    QStringList wiped;
    QStringList progress;    // "open heading", lines, "step", "close"
    QList<bool> decrypting_to_memory;
    int command_workers = 0;  // command workers whose end has not run yet
    platform::ThreadFailures thread_failures;  // of the command workers
    std::unique_ptr<RecordingBrowser> browser = std::make_unique<RecordingBrowser>();
    links::ViewerLink viewers;  // no viewer
    QString temp_dir;
    QString current_dir;  // the browser's folder

    app::CommandContext context()
    {
        return app::CommandContext{*this, options, *prompter_, *this, *this, *browser, *this, *this,
                                   *this, viewers, temp_dir, current_dir, QString(), false, {}};
    }

    QStringList started_paths() const
    {
        QStringList l;
        for (const auto &s : started)
            l << s.first;
        return l;
    }

    // ---- Selection ----
    int count() const override { return int(selection.size()); }
    QString peek(int i) const override { return selection.value(i); }
    QString take() override { return selection.isEmpty() ? QString() : selection.takeFirst(); }
    bool put(const QString &path) override
    {
        if (list_locked)
            return false;
        selection << path;
        return true;
    }
    void put_folder_tree(const QString &folder) override
    {
        selection.clear();
        for (const QString &n : QDir(folder).entryList(QDir::Files, QDir::Name))
            selection << folder + n;
    }
    void clear() override { selection.clear(); }
    bool locked() const override { return list_locked; }
    void set_locked(bool on) override
    {
        list_locked = on;
        lock_changes << on;
    }

    // ---- Status ----
    void line(const QString &text) override { memo << text; }
    void clear_lines() override { memo.clear(); }
    void log_row(const QString &t, const QString &s) override { rows.append({t, s}); }
    void start_log(const QString &heading, bool) override
    {
        log_headings << heading;
        rows.clear();
    }
    void show_log_if_any() override
    {
        if (!rows.isEmpty())
            ++logs_shown;
    }
    void show_log() override { ++logs_shown; }
    void hide_log() override {}
    void close_log_keep_failures() override {}

    // ---- Progress ----
    void open(const QString &heading, const QString &text, bool, int) override
    {
        progress << QStringLiteral("open ") + heading;
        if (!text.isEmpty())
            progress << text;
    }
    void add_line(const QString &text) override { progress << text; }
    void step() override { progress << QStringLiteral("step"); }
    void close() override { progress << QStringLiteral("close"); }

    // ---- Workers ----
    // The ends of the workers started while hold_ends is on, for the test
    // to call; otherwise the workers end before they return.
    bool hold_ends = false;
    QList<std::function<void()>> held_ends;
    void end_worker(std::function<void()> ended)
    {
        if (hold_ends)
            held_ends << std::move(ended);
        else
            ended();
    }
    int encrypt(const app::EncryptJob &job, const engine::PasswordBytes &password, std::function<void()> ended) override
    {
        started.append({job.path, job.new_name});
        worker_calls << job.path;
        jobs << job;
        worker_passwords << test_support::text_of(password);
        const int r = result(job.path);
        if (r < 0)
            ended();
        else
            end_worker(std::move(ended));
        return r;
    }
    void decrypt(const app::DecryptJob &job, const engine::PasswordBytes &password, std::function<void()> ended) override
    {
        worker_calls << job.path;
        decrypted << job.path + QLatin1Char('|') + (job.wipe_source ? QStringLiteral("wipe") : QStringLiteral("keep")) +
                         QLatin1Char('|') + test_support::text_of(password);
        end_worker(std::move(ended));
    }
    void begin_batch() override { worker_calls << QStringLiteral("begin"); }
    void end_batch() override { worker_calls << QStringLiteral("end"); }
    // A command's loop runs on a real worker thread, as in the program.
    void run_command(std::function<void()> body, std::function<void()> end) override
    {
        ++command_workers;
        app::start_command_thread(
            std::move(body),
            [this, end = std::move(end)] {
                end();
                --command_workers;
            },
            thread_failures);
    }
    bool command_running() const override { return command_workers > 0; }
    // Waits until every command's worker has ended and its end has run.
    bool wait_for_command_workers()
    {
        return QTest::qWaitFor([this] { return command_workers == 0; }, 30000);
    }
    engine::Decryption decrypt_here(const QString &path, const QString &, const engine::PasswordBytes &password) override
    {
        decrypted_here_paths << path + QLatin1Char('|') + test_support::text_of(password);
        return decrypted_here(path);
    }

    // ---- Window ----
    bool stop_requested() const override { return stop; }
    void set_stop_requested(bool on) override { stop = on; }
    void bring_up() override { ++brought_up; }
    void set_busy(bool on, int cursor) override { busy.append({on, cursor}); }
    void set_busy_look(bool on, int cursor) override { busy.append({on, cursor}); }
    void show_status_panel(bool show) override { panel << show; }
    void stop_thumbnails() override { ++thumbnails_stopped; }
    void close_threads_window_when_empty() override { ++threads_window_told; }
    void set_all_at_once(bool encryption, bool on) override
    {
        (encryption ? options.all_at_once_encrypt : options.all_at_once_decrypt) = on;
    }
    std::optional<engine::PasswordBytes> ask_password(int mode, bool retype, const QString &text) override
    {
        password_asks.append({mode, retype});
        locked_when_asked << list_locked;
        password_texts << text;
        const std::optional<QString> typed = passwords.isEmpty() ? std::nullopt : passwords.takeFirst();
        if (!typed)
            return std::nullopt;
        return std::optional<engine::PasswordBytes>(std::in_place, *typed);
    }
    int ask_choice(const QString &file_name) override { return settings::ask_choice(*prompter_, nullptr, file_name); }
    std::optional<QString> enter_string(const QString &prompt, bool ban) override
    {
        return settings::enter_string(*prompter_, prompt, ban, nullptr);
    }
    void set_decrypting_to_memory(bool on) override { decrypting_to_memory << on; }
    void focus_browser() override {}

    // ---- Files ----
    bool is_read_only(const QString &p, bool *ro) override
    {
        *ro = read_only.contains(p);
        return !read_only_test_fails.contains(p);
    }
    bool clear_attributes(const QString &p) override { return !attributes_fail.contains(p); }
    bool clear_read_only(const QString &p) override
    {
        if (read_only_stays.contains(p))
            return false;
        read_only.remove(p);
        return true;
    }
    QString random_name() override { return QStringLiteral("QWERTYUIOP"); }
    bool wipe(const QString &p) override
    {
        if (while_wiping)
            while_wiping();
        wiped << p;
        return !wipe_fails.contains(p);
    }

private:
    platform::Prompter *prompter_;
};

}  // namespace app_test
