#pragma once

// The per-file loop of the encrypt command, apart from the windows: the
// existence check, the read-only rule, the questions, the skip rules and the
// limit on workers started at once. Questions go through the prompter.

#include "app/seen_files.h"

#include <QString>

namespace app {

// What the loop needs from the window around it.
class EncryptHost {
public:
    virtual ~EncryptHost() = default;

    // The selected-files list.
    virtual int selected_count() const = 0;
    virtual QString peek_selected(int index) const = 0;
    virtual QString take_selected() = 0;

    // Options, read at the moment they are needed.
    virtual bool option_all_at_once() const = 0;
    virtual void set_option_all_at_once(bool on) = 0;
    virtual bool option_read_only_ask() const = 0;
    virtual bool option_random_names() const = 0;

    // Files. is_read_only returns false when the test itself fails.
    virtual bool is_read_only(const QString &path, bool *read_only) = 0;
    virtual bool clear_file_attributes(const QString &path) = 0;
    virtual QString random_name() = 0;

    // The main window.
    virtual bool stop_requested() const = 0;
    virtual void set_stop_requested(bool on) = 0;
    virtual void into_m3(const QString &line) = 0;
    virtual void log_row(const QString &text, const QString &status) = 0;
    virtual void bring_up() = 0;

    // Starts the worker of one file (an empty new_name means path + ".mvn").
    // One at a time, it returns when that worker has ended. Its result: 0
    // started, negative a failure (-3 has set the stop flag).
    virtual int encrypt_one(const QString &path, const QString &new_name) = 0;
};

// At most this many workers are started at once.
constexpr int kMaxWorkersAtOnce = 200;

class EncryptLoop {
public:
    explicit EncryptLoop(EncryptHost &host) : host_(host) {}

    // Runs over the whole selection.
    void run();

    int started() const { return started_; }
    bool missing_file() const { return missing_; }

private:
    bool check_all_exist();
    bool ask_about_file(const QString &path);

    EncryptHost &host_;
    bool no_to_all_ = false;
    bool missing_ = false;
    int started_ = 0;
    SeenFiles seen_;
};

}  // namespace app
