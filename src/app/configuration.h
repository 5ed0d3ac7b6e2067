#pragma once

// The program's configuration while it runs: the program's settings (their
// one home, settings::ProgramSettings: the main key's and the options key's
// values, read at start, written at the end with what the window shows
// then), the look of the toolbars and the temporary folder. Everyone reads
// the settings here; nobody keeps a copy.

#include "engine/outcome.h"
#include "engine/status_output.h"
#include "settings/program_settings.h"

#include <QString>

namespace platform {
class Prompter;
}

class Tcrypt_frm;
namespace app {

class Configuration {
public:
    // Its boxes go to prompter.
    Configuration(settings::ProgramSettings &settings, platform::Prompter &prompter)
        : settings_(settings), prompter_(prompter)
    {
    }

    settings::ProgramSettings &settings() const { return settings_; }
    // One value of the main key.
    template <typename T>
    T main(T settings::MainSettings::*field) const
    {
        return settings_.get(field);
    }
    // The options as they are now.
    settings::Options options() const { return settings_.options(); }
    // Starts all encryption (or decryption) workers at once or not (the
    // options window follows the settings' change).
    void set_all_at_once(bool encryption, bool on);
    // The current folder, ending with "/".
    QString dir() const { return settings_.get(&settings::MainSettings::dir); }
    void set_dir(const QString &folder) { settings_.set(&settings::MainSettings::dir, folder); }
    // The plain look of the toolbars (the colourful one when false).
    bool serious_look() const { return serious_look_; }
    void set_serious_look(bool on) { serious_look_ = on; }

    // The program's temporary folder, ending with "/".
    const QString &temp_dir() const { return temp_dir_; }
    // Makes the temporary folder and proves it writable; "error" when not.
    void get_temp_dir(QString &Dir);
    // Wipes what the program left in its temporary folder; memo takes the
    // wipe's lines.
    void sweep_temp_dir(const engine::StatusSink &memo);

    // Reads the main key and applies it to window; false when the program
    // must end (the box has been shown). command_line: the start had
    // parameters.
    bool ReadConfiguration(Tcrypt_frm &window, bool command_line);
    // Writes the main key with what window shows now; failed with its box
    // when the settings could not be stored.
    engine::Outcome WriteConfiguration(Tcrypt_frm &window);
    // The main key's values with what window shows now.
    settings::MainSettings current_settings(Tcrypt_frm &window) const;

private:
    settings::ProgramSettings &settings_;
    platform::Prompter &prompter_;
    bool serious_look_ = true;
    QString temp_dir_;
};

// The box of settings that could not be stored, why being the store's reason.
QString settings_not_saved_text(const QString &why);

}  // namespace app
