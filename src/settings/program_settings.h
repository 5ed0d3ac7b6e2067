#pragma once

// The one home of the program's settings: the values of the main settings
// key (MainSettings) and of the options key (Options), read and written
// through the store, which walks their tables, and the run's sort order.
// It is made once at the start and handed to whoever reads or writes a
// setting: the options window edits it directly, the main window, the
// commands, the browser and the viewers read it. Nobody keeps a copy.
// Any thread may read and write it (one lock, held only for a copy).

#include "engine/outcome.h"
#include "settings/my_registry.h"
#include "settings/options.h"

#include <QRect>
#include <QSize>

#include <mutex>
#include <type_traits>

namespace settings {

class ProgramSettings {
public:
    // Every value at its first-use default (the tables).
    ProgramSettings() = default;
    ProgramSettings(const ProgramSettings &) = delete;
    ProgramSettings &operator=(const ProgramSettings &) = delete;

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
        std::lock_guard lock(mutex_);
        main_.*field = value;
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
        std::lock_guard lock(mutex_);
        options_.*field = value;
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

private:
    mutable std::mutex mutex_;
    MainSettings main_;
    Options options_;
    bool sort_ascending_ = false;
    bool save_on_exit_ = false;
};

}  // namespace settings
