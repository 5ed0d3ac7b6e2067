#pragma once

// The program's configuration while it runs: the main key's values (read at
// start, written at the end with what the window shows then), the options,
// the look of the toolbars, and the temporary folder. Everyone reads the
// values here; nobody keeps a copy.

#include "settings/my_registry.h"
#include "settings/options.h"

#include <QString>

class Tcrypt_frm;

namespace app {

class Configuration {
public:
    Configuration();

    // The main key's values as this run holds them.
    const settings::MainSettings &values() const { return values_; }
    settings::MainSettings &values() { return values_; }
    // The options (the options window keeps them in step with its controls).
    settings::Options &options() { return settings::program_options(); }
    const settings::Options &options() const { return settings::program_options(); }
    // Starts all encryption (or decryption) workers at once or not; the
    // options window shows it.
    void set_all_at_once(bool encryption, bool on);
    // The current folder, ending with "/".
    const QString &dir() const { return values_.dir; }
    void set_dir(const QString &folder) { values_.dir = folder; }
    // The plain look of the toolbars (the colourful one when false).
    bool serious_look() const { return serious_look_; }
    void set_serious_look(bool on) { serious_look_ = on; }

    // The program's temporary folder, ending with "/".
    const QString &temp_dir() const { return temp_dir_; }
    // Makes the temporary folder and proves it writable; "error" when not.
    void get_temp_dir(QString &Dir);
    // Wipes what the program left in its temporary folder.
    void sweep_temp_dir();

    // Reads the options key; the defaults when it cannot be read.
    void read_options(const QRect &main_window);
    // Reads the main key and applies it to window; false when the program
    // must end (the box has been shown). command_line: the start had
    // parameters.
    bool ReadConfiguration(Tcrypt_frm &window, bool command_line);
    void WriteConfiguration(Tcrypt_frm &window);
    // The main key's values with what window shows now.
    settings::MainSettings current_settings(Tcrypt_frm &window) const;

private:
    settings::MainSettings values_;
    bool serious_look_ = true;
    QString temp_dir_;
};

}  // namespace app
