#pragma once

// The one home of the program's settings: the values of the main settings
// key (MainSettings) and of the options key (Options), read and written
// through the store, which walks their tables, and the run's sort order.
// It is made once at the start and handed to whoever reads or writes a
// setting: the options window edits it directly, the main window, the
// commands, the browser and the viewers read it. Nobody keeps a copy.
// Any thread may read and write it (one lock, held only for a copy).
// Every change announces itself (changed, with what changed), and the
// windows that show a value follow that signal. A value comes in bounded
// (bounded_values).

#include "engine/outcome.h"
#include "settings/my_registry.h"
#include "settings/options.h"

#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

namespace platform {
class OutputFileOps;
}

namespace settings {

class ShellIntegration;

// Which values of the main key and of the options changed, by their rows
// in main_table and option_table.
class SettingsChanges {
public:
    SettingsChanges();
    static SettingsChanges between(const MainSettings &main_before, const MainSettings &main_after,
                                   const Options &options_before, const Options &options_after);

    template <typename T>
    bool has(T MainSettings::*field) const
    {
        return has_in(main_, main_table(), field);
    }
    template <typename T>
    bool has(T Options::*field) const
    {
        return has_in(options_, option_table(), field);
    }
    bool empty() const;
    // Adds what other says changed.
    void add(const SettingsChanges &other);

private:
    template <typename Row, typename Field>
    static bool has_in(const std::vector<bool> &changed, const std::vector<Row> &table, Field field)
    {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (changed[i] && holds(table[i], field))
                return true;
        return false;
    }
    template <typename T>
    static bool holds(const MainDescriptor &d, T MainSettings::*field)
    {
        if constexpr (std::is_same_v<T, int>)
            return d.number == field;
        else if constexpr (std::is_same_v<T, bool>)
            return d.flag == field;
        else
            return d.text == field;
    }
    template <typename T>
    static bool holds(const OptionDescriptor &d, T Options::*field)
    {
        if constexpr (std::is_same_v<T, int>)
            return d.number == field;
        else
            return d.flag == field;
    }

    std::vector<bool> main_;
    std::vector<bool> options_;
};

class ProgramSettings : public QObject {
    Q_OBJECT
public:
    // Every value at its first-use default (the tables). outputs: the file
    // operations the store writes the settings through (not owned; none: the
    // real ones, which list no part); the program's start hands the run's.
    explicit ProgramSettings(platform::OutputFileOps *outputs = nullptr);
    ProgramSettings(const ProgramSettings &) = delete;
    ProgramSettings &operator=(const ProgramSettings &) = delete;

    // The file associations and the shell menu of this desktop (not owned;
    // the program's start hands them in; none: nothing is done): the store
    // makes the associations on its first use, the options window's
    // buttons and the reset switch use them.
    void set_shell_integration(ShellIntegration *shell) { shell_ = shell; }
    ShellIntegration *shell_integration() const { return shell_; }
    // The file operations the store writes through: those who store their
    // own keys (the viewers' windows, the lock) hand them on.
    platform::OutputFileOps *outputs() const { return outputs_; }

    // One value of the main key or of the options key, by its field.
    template <typename T>
    T get(T MainSettings::*field) const
    {
        std::lock_guard lock(mutex_);
        return main_.*field;
    }
    template <typename T>
    void set(T MainSettings::*field, const std::type_identity_t<T> &value)
    {
        change([&](MainSettings &main, Options &) { main.*field = value; });
    }
    template <typename T>
    T get(T Options::*field) const
    {
        std::lock_guard lock(mutex_);
        return options_.*field;
    }
    template <typename T>
    void set(T Options::*field, const std::type_identity_t<T> &value)
    {
        change([&](MainSettings &, Options &options) { options.*field = value; });
    }

    // All values of a key at once.
    MainSettings main() const;
    void set_main(const MainSettings &values);
    Options options() const;
    void set_options(const Options &values);

    // The direction of the browser's sort (its column is
    // MainSettings::sort_type). Not stored.
    bool sort_ascending() const;
    void set_sort_ascending(bool ascending);
    // Whether the end of the run writes the main key back.
    bool save_on_exit() const;
    void set_save_on_exit(bool save);

    // The store (my_registry.h says what each outcome tells). read_main
    // reads the main key into the main values (those read before a failure
    // are kept); recover_main rewrites a damaged key and takes its defaults;
    // save_main writes the main values at the end of the run.
    engine::Outcome read_main();
    engine::Outcome recover_main(bool lock_file_present);
    engine::Outcome save_main();
    // The options key, read into the options and written from them; the
    // main window's bounds and the options window's size place a first use.
    engine::Outcome read_options(const QRect &main_window, const QSize &options_window);
    engine::Outcome write_options(const QRect &main_window, const QSize &options_window);

    // Between hold_changes and release_changes (they nest) the changes are
    // gathered and announced at once by the last release: a window that
    // edits the values shows their effect when the editing ends.
    void hold_changes();
    void release_changes();

signals:
    // Values changed (from any thread: a receiver of another thread gets
    // it queued).
    void changed(const settings::SettingsChanges &what);

private:
    // Runs edit on the values under the lock, bounds them and announces
    // what changed.
    void change(const std::function<void(MainSettings &, Options &)> &edit);

    mutable std::mutex mutex_;
    int held_ = 0;
    SettingsChanges pending_;
    MainSettings main_;
    Options options_;
    bool sort_ascending_ = false;
    bool save_on_exit_ = false;
    ShellIntegration *shell_ = nullptr;
    platform::OutputFileOps *const outputs_;
};

}  // namespace settings

Q_DECLARE_METATYPE(settings::SettingsChanges)
