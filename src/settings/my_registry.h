#pragma once

// The settings store: the machine key "software\Morvane" of the registry
// stand-in and its subkeys "options", "TextWindow", "ThumbsWindow" and
// "AviWindow". One routine per key; each opens its own handle and closes it
// before it returns. With write the caller's values are stored, without it
// they are filled from the store. A key whose marker value is missing (or is
// not a number) is new: its defaults are written and handed back, whatever
// write asked for.
//
// Every routine returns an engine::Outcome and throws nothing, and none
// shows a box: a failure is Failed with the text the window is to show (or
// log), as said per routine. Each routine is one group of changes: the
// settings file is written once, when it ends, through outputs (the file
// operations, not owned; none: the real ones, which list no part; the
// program hands the run's).

#include "engine/outcome.h"
#include "settings/options.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <climits>

namespace platform {
class OutputFileOps;
}

namespace settings {

class ShellIntegration;

// The values of the main key that the main window, the browser and the
// program-wide variables own. Member names are the stored value names.
struct MainSettings {
    int pos_left;
    int pos_top;
    int pos_width;
    int pos_height;
    bool docked_panels;
    int wipe_loop;
    bool se;
    bool sz;
    bool sn;
    bool rs;
    bool sh;
    QString drive;
    QString dir;
    bool showTips;
    bool clear_many;
    int optimum;
    bool retype_password_on_decrypt;
    QString s_fnt;
    int s_fnt_sz;
    int s_fnt_st;                   // 0 regular, 1 bold, 2 italic
    int shlv_font_r;
    int shlv_font_g;
    int shlv_font_b;
    int stv_red;
    int stv_green;
    int stv_blue;
    bool app_lock;
    bool exclude_lnk;
    bool show_selected;
    bool show_preview;
    bool show_tb1;
    int view_type;                  // 0 icons, 1 list, 2 details, 3 small icons
    bool is_iconed;
    int cipher;
    bool original_hash;
    int sort_type;                  // 0 name, 1 size, 2 type

    // Every value at its first-use default (main_table); texts empty.
    MainSettings();

    // The first-use values on this machine: the height fits the screen, the
    // start folder is the user's home folder, the font one this machine has.
    static MainSettings defaults();

    bool operator==(const MainSettings &) const = default;
};

// One value of the main key: its stored name, the field that holds it (an
// integer, a Boolean or a text), its first-use default (texts start empty:
// defaults() gives them), whether the main key's write and the exit's save
// store it, and the options window's check box that shows and edits it.
// The store's first use, reads and writes and the options window walk it.
// An integer outside low .. high (a damaged or edited settings file) is
// brought to the nearer end where it is read (bounded_values).
struct MainDescriptor {
    const char *value;
    int MainSettings::*number;
    bool MainSettings::*flag;
    QString MainSettings::*text;
    int first_use;
    bool written;
    bool saved;
    OptionBox box;
    int low = INT_MIN;
    int high = INT_MAX;
};

// In reading order.
const std::vector<MainDescriptor> &main_table();

// Brings every integer of values within its row's bounds.
void bounded_values(MainSettings &values);

struct TextWindowSettings {
    int pos_left = 0;
    int pos_top = 100;
    int pos_width = 400;
    int pos_height = 400;

    static TextWindowSettings defaults();
    bool operator==(const TextWindowSettings &) const = default;
};

// The thumbnail's size as the thumbnails window's size dialog offers it.
inline constexpr int min_panel_side = 30;
inline constexpr int max_panel_w = 320;
inline constexpr int max_panel_h = 275;

struct ThumbsWindowSettings {
    int pos_left = 0;
    int pos_top = 100;
    int pos_width = 380;
    int pos_height = 375;
    int panel_w = 110;
    int panel_h = 90;
    bool Stick_left = false;
    bool Stick_right = false;

    static ThumbsWindowSettings defaults();
    bool operator==(const ThumbsWindowSettings &) const = default;
};

struct AviWindowSettings {
    int pos_left = 0;
    int pos_top = 0;
    int pos_width_music = 290;
    int pos_height_music = 150;
    int pos_width_video = 290;
    int pos_height_video = 265;
    bool isTiny = false;
    int volumeset = 100;
    bool OriginalSize = false;

    static AviWindowSettings defaults();
    bool operator==(const AviWindowSettings &) const = default;
};

}  // namespace settings

// The main key. Reading stops at the first value that is missing or of the
// wrong type (the values read so far are kept); a missing text reads as
// empty. Reading also counts the start in "times". Writing stores the values
// the main window owns. The first use also makes the file associations; a
// stored "app_lock" that can be read survives a first use caused by a
// damaged marker. The associations are made through shell (none: not
// made). A read that fails for any reason is Failed with "One or
// more of the registry entries for MVN could not be read.\rThe application
// needs to be restarted.\r"; a write that fails with the registry's message.
engine::Outcome main_registry(bool write, settings::MainSettings &values,
                              settings::ShellIntegration *shell = nullptr,
                              platform::OutputFileOps *outputs = nullptr);

// Writes the main key at the end of the run (not "times", "docked_panels",
// "drive", "se", "sz", "sn", "rs", "show_perilo"; "optimum" becomes 9999).
// A failure carries the registry's message.
engine::Outcome save_main_registry(const settings::MainSettings &values,
                                   platform::OutputFileOps *outputs = nullptr);

// The options key, recognised as new by a missing "pos_left". A new key gets
// its defaults written, but hands back only the four positions (main_window
// and options_window give them); the other values keep the caller's. A read
// stops at the first value it cannot read. A failure's text is "The options
// could not be read.\r" (or "saved" for a write) and the registry's message.
engine::Outcome options_registry(bool write, settings::Options &options,
                                 const QRect &main_window, const QSize &options_window,
                                 platform::OutputFileOps *outputs = nullptr);

// The viewer keys. Each write counts in "times" (999999 wraps to 1). A read
// error is no failure for the text window (the values read so far are kept);
// for the thumbnails and the media windows it is (the values read so far are
// kept). The media window stores its four sizes only when they are above 0.
// A failure carries the registry's message.
engine::Outcome text_window_registry(bool write, settings::TextWindowSettings &values,
                                     platform::OutputFileOps *outputs = nullptr);
engine::Outcome thumbs_window_registry(bool write, settings::ThumbsWindowSettings &values,
                                       platform::OutputFileOps *outputs = nullptr);
engine::Outcome avi_window_registry(bool write, settings::AviWindowSettings &values,
                                    platform::OutputFileOps *outputs = nullptr);

// Single values of the main key; a failure carries the registry's message.
engine::Outcome write_docked_panels(bool docked, platform::OutputFileOps *outputs = nullptr);
engine::Outcome clear_app_lock(platform::OutputFileOps *outputs = nullptr);
// "show_perilo"; both leave a missing main key missing (get gives empty, as
// it does for a value it cannot read).
QString get_show_perilo();
engine::Outcome set_show_perilo(const QString &text, platform::OutputFileOps *outputs = nullptr);
// Removes "times" from the main key (when there is one).
engine::Outcome delete_times_value(platform::OutputFileOps *outputs = nullptr);

// Deletes the main key with its subkeys; a missing key is no failure. A
// failure is Failed with "An error occured while trying to delete the
// registry key of the application."
engine::Outcome delete_registry_key(platform::OutputFileOps *outputs = nullptr);

// Rewrites a damaged main key with its defaults, keeping "show_perilo" and
// "app_lock". When "app_lock" itself cannot be read, lock_file_present
// decides it (a damaged value never switches an existing lock off). The
// defaults written (with the kept lock) are handed back in values. Failed
// with delete_registry_key's box when the key cannot be deleted, and
// without a box when the rewrite fails (the next start finds it damaged).
// The rewrite makes the associations through shell as a first use does.
engine::Outcome recover_main_registry(settings::MainSettings &values, bool lock_file_present,
                                      settings::ShellIntegration *shell = nullptr,
                                      platform::OutputFileOps *outputs = nullptr);

namespace settings {
// The primary screen's size, which the first-use positions are taken from.
QSize screen_size();
}  // namespace settings
