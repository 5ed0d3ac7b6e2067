/*
 * Guards the main settings and the options with one mutex and reports edits as sets of changed
 * table rows. Setters and store reads end in change, which runs the edit, bounds the values,
 * compares them with copies taken before, and then either emits changed or gathers the rows while
 * a hold is open. The sort direction and the save-on-exit flag share the mutex but are not
 * announced.
 */
#include "settings/program_settings.h"

#include <algorithm>
#include <utility>

namespace settings {

namespace {

bool same_value(const MainDescriptor &d, const MainSettings &a, const MainSettings &b)
{
    // The first pointer that is set picks the field. Text is what remains when the other two are
    // null, so a main row must set one of the three.
    if (d.number)
        return a.*d.number == b.*d.number;
    if (d.flag)
        return a.*d.flag == b.*d.flag;
    return a.*d.text == b.*d.text;
}

bool same_value(const OptionDescriptor &d, const Options &a, const Options &b)
{
    return d.flag ? a.*d.flag == b.*d.flag : a.*d.number == b.*d.number;
}

}  // namespace

// Both vectors get one false entry per table row up front, since between and add index them by row
// without a bounds check.
SettingsChanges::SettingsChanges() : main_(main_table().size()), options_(option_table().size()) {}

SettingsChanges SettingsChanges::between(const MainSettings &main_before, const MainSettings &main_after,
                                         const Options &options_before, const Options &options_after)
{
    SettingsChanges c;
    const std::vector<MainDescriptor> &m = main_table();
    for (std::size_t i = 0; i < m.size(); ++i)
        c.main_[i] = !same_value(m[i], main_before, main_after);
    const std::vector<OptionDescriptor> &o = option_table();
    for (std::size_t i = 0; i < o.size(); ++i)
        c.options_[i] = !same_value(o[i], options_before, options_after);
    return c;
}

bool SettingsChanges::empty() const
{
    auto none = [](const std::vector<bool> &v) { return std::find(v.begin(), v.end(), true) == v.end(); };
    return none(main_) && none(options_);
}

void SettingsChanges::add(const SettingsChanges &other)
{
    // A row once marked stays marked: moving s_delay from 5 to 10 and back to 5 during a hold
    // still reports s_delay.
    for (std::size_t i = 0; i < main_.size(); ++i)
        main_[i] = main_[i] || other.main_[i];
    for (std::size_t i = 0; i < options_.size(); ++i)
        options_[i] = options_[i] || other.options_[i];
}

ProgramSettings::ProgramSettings(platform::OutputFileOps *outputs) : outputs_(outputs)
{
    // Qt needs the type registered to carry it in a queued signal to a receiver on another thread.
    qRegisterMetaType<SettingsChanges>();
}

void ProgramSettings::change(const std::function<void(MainSettings &, Options &)> &edit)
{
    SettingsChanges what;
    {
        std::lock_guard lock(mutex_);
        const MainSettings main_before = main_;
        const Options options_before = options_;
        // The edit runs with the mutex held, and std::mutex is not recursive, so it must work on
        // its two arguments and not call locking members such as main() or options().
        edit(main_, options_);
        bounded_values(main_);
        bounded_values(options_);
        // Compared after bounding, so setting s_delay to 45 when it is already 30 counts as no
        // change.
        what = SettingsChanges::between(main_before, main_, options_before, options_);
        if (held_ > 0) {
            pending_.add(what);
            return;
        }
    }
    // Emitted after the lock's scope has ended: a directly connected receiver runs inside this
    // call and may read values back, which takes the same mutex.
    if (!what.empty())
        emit changed(what);
}

void ProgramSettings::hold_changes()
{
    std::lock_guard lock(mutex_);
    ++held_;
}

void ProgramSettings::release_changes()
{
    SettingsChanges what;
    {
        std::lock_guard lock(mutex_);
        // A release without an open hold is ignored. With two holds open, the first release lowers
        // held_ to 1 and returns; the second reaches 0 and goes on.
        if (held_ == 0 || --held_ > 0)
            return;
        // The fresh value swapped in leaves pending_ empty for the next hold.
        std::swap(what, pending_);
    }
    if (!what.empty())
        emit changed(what);
}

MainSettings ProgramSettings::main() const
{
    std::lock_guard lock(mutex_);
    return main_;
}

void ProgramSettings::set_main(const MainSettings &values)
{
    change([&](MainSettings &main, Options &) { main = values; });
}

Options ProgramSettings::options() const
{
    std::lock_guard lock(mutex_);
    return options_;
}

void ProgramSettings::set_options(const Options &values)
{
    change([&](MainSettings &, Options &options) { options = values; });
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
    engine::Outcome outcome = main_registry(false, values, shell_, outputs_);
    // Done whatever the outcome, so values read before a failure still take effect.
    set_main(values);
    return outcome;
}

engine::Outcome ProgramSettings::recover_main(bool lock_file_present)
{
    MainSettings values = main();
    engine::Outcome outcome = recover_main_registry(values, lock_file_present, shell_, outputs_);
    set_main(values);
    return outcome;
}

engine::Outcome ProgramSettings::save_main()
{
    return save_main_registry(main(), outputs_);
}

engine::Outcome ProgramSettings::read_options(const QRect &main_window, const QSize &options_window)
{
    Options values = options();
    engine::Outcome outcome = options_registry(false, values, main_window, options_window, outputs_);
    set_options(values);
    return outcome;
}

engine::Outcome ProgramSettings::write_options(const QRect &main_window, const QSize &options_window)
{
    // The store works on a local copy that is dropped afterwards, so a write neither alters
    // options_ nor emits changed.
    Options values = options();
    return options_registry(true, values, main_window, options_window, outputs_);
}

}  // namespace settings
