#include "settings/program_settings.h"

namespace settings {

MainSettings ProgramSettings::main() const
{
    std::lock_guard lock(mutex_);
    return main_;
}

void ProgramSettings::set_main(const MainSettings &values)
{
    std::lock_guard lock(mutex_);
    main_ = values;
}

Options ProgramSettings::options() const
{
    std::lock_guard lock(mutex_);
    return options_;
}

void ProgramSettings::set_options(const Options &values)
{
    std::lock_guard lock(mutex_);
    options_ = values;
}

bool ProgramSettings::sort_ascending() const
{
    std::lock_guard lock(mutex_);
    return sort_ascending_;
}

void ProgramSettings::set_sort_ascending(bool ascending)
{
    std::lock_guard lock(mutex_);
    sort_ascending_ = ascending;
}

bool ProgramSettings::save_on_exit() const
{
    std::lock_guard lock(mutex_);
    return save_on_exit_;
}

void ProgramSettings::set_save_on_exit(bool save)
{
    std::lock_guard lock(mutex_);
    save_on_exit_ = save;
}

// The store runs on a copy, without the lock: it may take a while, and
// the values change all at once when it is done.

engine::Outcome ProgramSettings::read_main()
{
    MainSettings values = main();
    engine::Outcome outcome = main_registry(false, values);
    set_main(values);
    return outcome;
}

engine::Outcome ProgramSettings::recover_main(bool lock_file_present)
{
    MainSettings values = main();
    engine::Outcome outcome = recover_main_registry(values, lock_file_present);
    set_main(values);
    return outcome;
}

engine::Outcome ProgramSettings::save_main()
{
    return save_main_registry(main());
}

engine::Outcome ProgramSettings::read_options(const QRect &main_window, const QSize &options_window)
{
    Options values = options();
    engine::Outcome outcome = options_registry(false, values, main_window, options_window);
    set_options(values);
    return outcome;
}

engine::Outcome ProgramSettings::write_options(const QRect &main_window, const QSize &options_window)
{
    Options values = options();
    return options_registry(true, values, main_window, options_window);
}

}  // namespace settings
