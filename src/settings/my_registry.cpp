#include "settings/my_registry.h"

#include "platform/registry.h"
#include "settings/shell_integration.h"
#include "settings/wipe_passes.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <functional>

using platform::Registry;
using settings::AviWindowSettings;
using settings::MainSettings;
using settings::Options;
using settings::TextWindowSettings;
using settings::ThumbsWindowSettings;
using platform::RegistryRoot;

namespace {

using platform::RegistryFault;
using platform::RegistryStatus;
using platform::RegistryValue;

const QString kMainKey = QStringLiteral("software\\Morvane");
const QString kOptionsKey = QStringLiteral("software\\Morvane\\options");
const QString kTextKey = QStringLiteral("software\\Morvane\\TextWindow");
const QString kThumbsKey = QStringLiteral("software\\Morvane\\ThumbsWindow");
const QString kAviKey = QStringLiteral("software\\Morvane\\AviWindow");

constexpr int kCounterWrap = 999999;

// One handle on one key of the machine root, closed on every way out. It
// keeps the first failure of its opening, its writes and its reads (read);
// after one it reads and writes nothing more, so a routine ends at its
// first failure and hands back status().
class Key {
public:
    // Opens key, creating it when create is set; not being able to is a
    // failure.
    Key(const QString &key, bool create) : reg_(RegistryRoot::LocalMachine)
    {
        open_ = reg_.open_key(key, create);
        if (!open_)
            status_ = {RegistryFault::NoOpenKey,
                       QStringLiteral("Cannot open the registry key %1.").arg(key)};
    }
    // Opens key only when it is there (see is_open); a missing key is no
    // failure.
    explicit Key(const QString &key) : reg_(RegistryRoot::LocalMachine)
    {
        open_ = reg_.open_key(key, false);
    }
    ~Key()
    {
        if (open_)
            reg_.close_key();
    }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;

    bool is_open() const { return open_; }
    bool ok() const { return status_.ok(); }
    const RegistryStatus &status() const { return status_; }
    Registry &reg() { return reg_; }

    void write_integer(const QString &name, int value)
    {
        if (ok())
            note(reg_.set_integer(name, value));
    }
    void write_string(const QString &name, const QString &value)
    {
        if (ok())
            note(reg_.set_text(name, value));
    }
    void write_bool(const QString &name, bool value)
    {
        if (ok())
            note(reg_.set_flag(name, value));
    }
    void delete_value(const QString &name)
    {
        if (ok())
            note(reg_.remove_value(name).status);
    }

    // Reads into value; a value that cannot be read is a failure (value
    // then stays as it was).
    void read(const QString &name, int &value) { take(reg_.integer(name), value); }
    void read(const QString &name, bool &value) { take(reg_.flag(name), value); }
    void read(const QString &name, QString &value) { take(reg_.text(name), value); }

    // Reads that leave a failure to the caller.
    RegistryValue<int> integer(const QString &name) const { return reg_.integer(name); }
    RegistryValue<bool> flag(const QString &name) const { return reg_.flag(name); }
    RegistryValue<QString> text(const QString &name) const { return reg_.text(name); }

private:
    template <typename T>
    void take(const RegistryValue<T> &v, T &value)
    {
        if (!ok())
            return;
        if (v.ok())
            value = v.value;
        else
            status_ = v.status;
    }
    void note(const RegistryStatus &s)
    {
        if (!s.ok())
            status_ = s;
    }

    Registry reg_;
    bool open_ = false;
    RegistryStatus status_;
};

// Reads the marker; false when it cannot be read (a new key).
bool read_marker(Key &key, const QString &name, int &value)
{
    const RegistryValue<int> v = key.integer(name);
    if (v.ok())
        value = v.value;
    return v.ok();
}

int next_count(int times)
{
    return times >= kCounterWrap ? 1 : times + 1;
}

void associate(settings::ShellIntegration *shell, int mvn, int mvo, int cmp)
{
    if (shell)
        shell->associate_extensions(mvn, mvo, cmp);
}

void write_main_value(Key &key, const settings::MainDescriptor &d, const MainSettings &s)
{
    const QString name = QString::fromLatin1(d.value);
    if (d.number)
        key.write_integer(name, s.*d.number);
    else if (d.flag)
        key.write_bool(name, s.*d.flag);
    else
        key.write_string(name, s.*d.text);
}

void write_main_defaults(Key &key, const MainSettings &d)
{
    key.write_integer(QStringLiteral("times"), 1);
    key.write_string(QString(), QStringLiteral("Registry of Morvane"));
    for (const settings::MainDescriptor &m : settings::main_table())
        write_main_value(key, m, d);
    key.write_string(QStringLiteral("show_perilo"), QString());
}

// A text of the main key: a missing one reads as empty.
void read_text(Key &key, const QString &name, QString &value)
{
    if (key.ok() && key.text(name).status.fault == RegistryFault::MissingValue)
        value.clear();
    else
        key.read(name, value);
}

// Stops at the first value that cannot be read.
void read_main_values(Key &key, MainSettings &s)
{
    for (const settings::MainDescriptor &d : settings::main_table()) {
        const QString name = QString::fromLatin1(d.value);
        if (d.number)
            key.read(name, s.*d.number);
        else if (d.flag)
            key.read(name, s.*d.flag);
        else
            read_text(key, name, s.*d.text);
    }
    settings::bounded_values(s);
}

void write_main_values(Key &key, const MainSettings &s)
{
    for (const settings::MainDescriptor &d : settings::main_table())
        if (d.written)
            write_main_value(key, d, s);
}

// The values of the options key (first use and every save alike).
void write_options_values(Key &key, const Options &o)
{
    for (const settings::OptionDescriptor &d : settings::option_table()) {
        if (!d.value)
            continue;
        const QString name = QString::fromLatin1(d.value);
        if (d.flag)
            key.write_bool(name, o.*d.flag);
        else
            key.write_integer(name, o.*d.number);
    }
}

// The marker of a window's key. A first use (no readable marker) writes the
// marker 1 and the key's caption and gives false: the caller writes the
// defaults. Otherwise the marker is written back, counted up for a write.
bool count_window_key(Key &key, const QString &caption, bool write)
{
    int times = 0;
    if (!read_marker(key, QStringLiteral("times"), times)) {
        key.write_integer(QStringLiteral("times"), 1);
        key.write_string(QStringLiteral("MVN_registry"), caption);
        return false;
    }
    key.write_integer(QStringLiteral("times"), write ? next_count(times) : times);
    return true;
}

// One value of a window's key: its stored name, the field that holds it
// (an integer or a Boolean), whether a write stores it only when it is
// above 0, and the name a read asks for when it is spelled otherwise (names
// compare without case; a failure's text shows the name asked for). An
// integer outside low .. high is brought to the nearer end where it is read.
template <typename S>
struct WindowValue {
    const char *value;
    int S::*number;
    bool S::*flag;
    bool only_above_0 = false;
    const char *read_as = nullptr;
    int low = INT_MIN;
    int high = INT_MAX;
};

// A window's key: its path, its caption, its values in the order a first
// use writes them (S::defaults() gives the first-use values), and whether a
// value that cannot be read is a failure (otherwise the read stops there
// and keeps what it read).
template <typename S>
struct WindowKey {
    const QString &key;
    const char *caption;
    std::vector<WindowValue<S>> values;
    bool read_error_fails;
};

const WindowKey<TextWindowSettings> &text_window_key()
{
    using T = TextWindowSettings;
    static const WindowKey<T> table{kTextKey, "Text window Settings",
                                    {{"pos_left", &T::pos_left, nullptr},
                                     {"pos_top", &T::pos_top, nullptr},
                                     {"pos_width", &T::pos_width, nullptr},
                                     {"pos_height", &T::pos_height, nullptr}},
                                    false};
    return table;
}

const WindowKey<ThumbsWindowSettings> &thumbs_window_key()
{
    using T = ThumbsWindowSettings;
    static const WindowKey<T> table{kThumbsKey, "Thumbs window Settings",
                                    {{"pos_left", &T::pos_left, nullptr},
                                     {"pos_top", &T::pos_top, nullptr},
                                     {"pos_width", &T::pos_width, nullptr, false, nullptr, 100},
                                     {"pos_height", &T::pos_height, nullptr, false, nullptr, 100},
                                     {"panel_w", &T::panel_w, nullptr, false, nullptr, settings::min_panel_side, settings::max_panel_w},
                                     {"panel_h", &T::panel_h, nullptr, false, nullptr, settings::min_panel_side, settings::max_panel_h},
                                     {"Stick_left", nullptr, &T::Stick_left},
                                     {"Stick_right", nullptr, &T::Stick_right}},
                                    true};
    return table;
}

const WindowKey<AviWindowSettings> &avi_window_key()
{
    using T = AviWindowSettings;
    static const WindowKey<T> table{kAviKey, "Avi window Settings",
                                    {{"pos_left", &T::pos_left, nullptr},
                                     {"pos_top", &T::pos_top, nullptr},
                                     {"pos_width_music", &T::pos_width_music, nullptr, true},
                                     {"pos_height_music", &T::pos_height_music, nullptr, true},
                                     {"pos_width_video", &T::pos_width_video, nullptr, true},
                                     {"pos_height_video", &T::pos_height_video, nullptr, true},
                                     {"volumeset", &T::volumeset, nullptr, false, nullptr, 0, 100},
                                     {"OriginalSize", nullptr, &T::OriginalSize},
                                     {"isTiny", nullptr, &T::isTiny, false, "istiny"}},
                                    true};
    return table;
}

template <typename S>
void write_window_value(Key &key, const WindowValue<S> &v, const S &s)
{
    const QString name = QString::fromLatin1(v.value);
    if (v.number)
        key.write_integer(name, s.*v.number);
    else
        key.write_bool(name, s.*v.flag);
}

// Reads one value; false when it cannot be read. A key whose read errors
// fail keeps the failure; otherwise the value is only skipped.
template <typename S>
bool read_window_value(Key &key, const WindowValue<S> &v, bool error_fails, S &s)
{
    const QString name = QString::fromLatin1(v.read_as ? v.read_as : v.value);
    if (error_fails) {
        if (v.number) {
            key.read(name, s.*v.number);
            s.*v.number = std::clamp(s.*v.number, v.low, v.high);
        } else {
            key.read(name, s.*v.flag);
        }
        return key.ok();
    }
    if (v.number) {
        const RegistryValue<int> r = key.integer(name);
        if (r.ok())
            s.*v.number = std::clamp(r.value, v.low, v.high);
        return r.ok();
    }
    const RegistryValue<bool> r = key.flag(name);
    if (r.ok())
        s.*v.flag = r.value;
    return r.ok();
}

// A lock value that can still be read, for keeping it over a reset.
bool stored_app_lock(Registry &reg, bool &on)
{
    const RegistryValue<bool> v = reg.flag(QStringLiteral("app_lock"));
    if (v.ok())
        on = v.value;
    return v.ok();
}

}  // namespace

namespace settings {

QSize screen_size()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(1024, 768);
}

const std::vector<MainDescriptor> &main_table()
{
    using M = MainSettings;
    using P = OptionPage;
    // value, integer, Boolean, text, first use, written by the main key's
    // write, saved at exit, the options window's box.
    static const std::vector<MainDescriptor> table = {
        {"sort_type", &M::sort_type, nullptr, nullptr, 0, true, true, {}},
        {"pos_left", &M::pos_left, nullptr, nullptr, 20, true, true, {}},
        {"pos_top", &M::pos_top, nullptr, nullptr, 20, true, true, {}},
        {"pos_width", &M::pos_width, nullptr, nullptr, 615, true, true, {}},
        {"pos_height", &M::pos_height, nullptr, nullptr, 550, true, true, {}},
        {"docked_panels", nullptr, &M::docked_panels, nullptr, false, false, false, {}},
        {"wipe_loop", &M::wipe_loop, nullptr, nullptr, 1, true, true, {}, min_wipe_passes, max_wipe_passes},
        {"drive", nullptr, nullptr, &M::drive, 0, false, false, {}},
        {"dir", nullptr, nullptr, &M::dir, 0, true, true, {}},
        {"se", nullptr, &M::se, nullptr, true, true, false, {}},
        {"sz", nullptr, &M::sz, nullptr, false, true, false, {}},
        {"sn", nullptr, &M::sn, nullptr, false, true, false, {}},
        {"rs", nullptr, &M::rs, nullptr, false, true, false, {}},
        {"sh", nullptr, &M::sh, nullptr, false, true, true,
         {"cb_show_hidden", "Show Hidden files.", 74, P::files, 4}},
        {"exclude_lnk", nullptr, &M::exclude_lnk, nullptr, true, true, true,
         {"cb_exclude_lnk_files", "Exclude link files", 74, P::files, 5}},
        {"showTips", nullptr, &M::showTips, nullptr, true, true, true,
         {"cb_show_tips", "Show tips on start up.", 50, P::interface, 2}},
        {"app_lock", nullptr, &M::app_lock, nullptr, false, true, true,
         {"cb_application_lock", "Enable application lock.", 75, P::app_lock, 0}},
        {"retype_password_on_decrypt", nullptr, &M::retype_password_on_decrypt, nullptr, true, true,
         true, {}},
        {"show_selected", nullptr, &M::show_selected, nullptr, true, true, true, {}},
        {"show_preview", nullptr, &M::show_preview, nullptr, true, true, true, {}},
        {"show_tb1", nullptr, &M::show_tb1, nullptr, true, true, true, {}},
        {"cipher", &M::cipher, nullptr, nullptr, 1, true, true, {}},
        {"original_hash", nullptr, &M::original_hash, nullptr, false, true, true,
         {"cb_inlude_original_hash", "Include integrity record within the encrypted file.", 82,
          P::advanced, 5}},
        {"clear_many", nullptr, &M::clear_many, nullptr, true, true, true,
         {"cb_clear_when_many", "When loading more than one thumbnails clear the old ones.", 54,
          P::images, 1}},
        {"optimum", &M::optimum, nullptr, nullptr, 1111, true, true, {}},
        {"is_iconed", nullptr, &M::is_iconed, nullptr, false, true, true, {}},
        {"s_fnt", nullptr, nullptr, &M::s_fnt, 0, false, true, {}},
        {"s_fnt_sz", &M::s_fnt_sz, nullptr, nullptr, 8, false, true, {}},
        {"s_fnt_st", &M::s_fnt_st, nullptr, nullptr, 0, false, true, {}},
        {"view_type", &M::view_type, nullptr, nullptr, 0, true, true, {}},
        {"stv_red", &M::stv_red, nullptr, nullptr, 255, false, true, {}, 0, 255},
        {"stv_green", &M::stv_green, nullptr, nullptr, 255, false, true, {}, 0, 255},
        {"stv_blue", &M::stv_blue, nullptr, nullptr, 255, false, true, {}, 0, 255},
        {"shlv_font_r", &M::shlv_font_r, nullptr, nullptr, 0, false, true, {}, 0, 255},
        {"shlv_font_g", &M::shlv_font_g, nullptr, nullptr, 0, false, true, {}, 0, 255},
        {"shlv_font_b", &M::shlv_font_b, nullptr, nullptr, 0, false, true, {}, 0, 255},
    };
    return table;
}

void bounded_values(MainSettings &values)
{
    bound_by_rows(values, main_table());
}

MainSettings::MainSettings()
{
    for (const MainDescriptor &d : main_table()) {
        if (d.number)
            this->*d.number = d.first_use;
        else if (d.flag)
            this->*d.flag = d.first_use != 0;
    }
}

MainSettings MainSettings::defaults()
{
    MainSettings d;
    const int screen_height = settings::screen_size().height();
    if (screen_height - 60 < d.pos_height)
        d.pos_height = screen_height - 60;
    d.dir = QDir::homePath();
    if (!d.dir.endsWith(QLatin1Char('/')))
        d.dir += QLatin1Char('/');
    d.drive = QStringLiteral("/");
    d.s_fnt = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return d;
}

TextWindowSettings TextWindowSettings::defaults()
{
    TextWindowSettings d;
    d.pos_left = settings::screen_size().width() / 2 - 100;
    return d;
}

ThumbsWindowSettings ThumbsWindowSettings::defaults()
{
    ThumbsWindowSettings d;
    d.pos_left = settings::screen_size().width() / 2 - 100;
    return d;
}

AviWindowSettings AviWindowSettings::defaults()
{
    AviWindowSettings d;
    const QSize screen = settings::screen_size();
    d.pos_left = screen.width() / 2 - 100;
    d.pos_top = screen.height() / 2 - 100;
    return d;
}

}  // namespace settings

namespace {

// The routines below change the store inside a change set that their
// public form opens; each hands back its first failure.

RegistryStatus unsaved_main_registry(bool write, MainSettings &s, settings::ShellIntegration *shell)
{
    Key key(kMainKey, true);
    if (!key.ok())
        return key.status();

    int times = 0;
    if (!read_marker(key, QStringLiteral("times"), times)) {
        MainSettings d = MainSettings::defaults();
        // A key that is there but lost its marker keeps its lock switch.
        bool lock = false;
        if (stored_app_lock(key.reg(), lock))
            d.app_lock = lock;
        write_main_defaults(key, d);
        if (!key.ok())
            return key.status();
        s = d;
        associate(shell, 1, 4, 5);
        return {};
    }

    key.write_integer(QStringLiteral("times"), write ? next_count(times) : times);
    if (!key.ok())
        return key.status();
    if (times == 0)
        associate(shell, 1, 2, 4);

    if (write) {
        write_main_values(key, s);
        return key.status();
    }

    read_main_values(key, s);
    if (!key.ok())
        return key.status();
    const RegistryValue<int> counted = key.integer(QStringLiteral("times"));
    key.write_integer(QStringLiteral("times"), (counted.ok() ? counted.value : times) + 1);
    return key.status();
}

RegistryStatus unsaved_save_main_registry(const MainSettings &s)
{
    MainSettings saved = s;
    saved.optimum = 9999;
    Key key(kMainKey, true);
    for (const settings::MainDescriptor &d : settings::main_table())
        if (d.saved)
            write_main_value(key, d, saved);
    return key.status();
}

RegistryStatus unsaved_options_registry(bool write, Options &o, const QRect &main_window,
                                        const QSize &options_window)
{
    Key key(kOptionsKey, true);
    if (!key.ok())
        return key.status();

    int marker = 0;
    if (!read_marker(key, QStringLiteral("pos_left"), marker)) {
        const Options d = Options::first_use(main_window, options_window);
        key.write_integer(QStringLiteral("times"), 1);
        key.write_string(QStringLiteral("MVN_registry"), QStringLiteral("Options of Morvane"));
        write_options_values(key, d);
        if (!key.ok())
            return key.status();
        // Only the positions are handed back; the controls keep their own
        // states until the end of the run writes them.
        o.pos_left = d.pos_left;
        o.pos_top = d.pos_top;
        o.pos_width = d.pos_width;
        o.pos_height = d.pos_height;
        return {};
    }

    if (write) {
        write_options_values(key, o);
        return key.status();
    }

    o.pos_left = marker;
    for (const settings::OptionDescriptor &d : settings::option_table()) {
        if (!d.value || d.number == &Options::pos_left)
            continue;  // not stored, or the marker read above
        const QString name = QString::fromLatin1(d.value);
        if (d.flag)
            key.read(name, o.*d.flag);
        else
            key.read(name, o.*d.number);
    }
    settings::bounded_values(o);
    return key.status();
}

// A window's key: a first use writes the defaults and hands them back; a
// write stores the values (those only above 0 when they are); a read stops
// at the first value it cannot read.
template <typename S>
RegistryStatus unsaved_window_registry(const WindowKey<S> &table, bool write, S &s)
{
    Key key(table.key, true);
    const bool known = key.ok() && count_window_key(key, QString::fromLatin1(table.caption), write);
    if (!key.ok())
        return key.status();
    if (!known) {
        const S d = S::defaults();
        for (const WindowValue<S> &v : table.values)
            write_window_value(key, v, d);
        if (key.ok())
            s = d;
        return key.status();
    }
    if (write) {
        for (const WindowValue<S> &v : table.values)
            if (!v.only_above_0 || s.*v.number > 0)
                write_window_value(key, v, s);
        return key.status();
    }
    for (const WindowValue<S> &v : table.values)
        if (!read_window_value(key, v, table.read_error_fails, s))
            break;
    return key.status();
}

// One Boolean of the main key (made when it is missing).
RegistryStatus unsaved_write_main_bool(const QString &name, bool value)
{
    Key key(kMainKey, true);
    key.write_bool(name, value);
    return key.status();
}

RegistryStatus unsaved_set_show_perilo(const QString &text)
{
    Key key(kMainKey);
    if (key.is_open())
        key.write_string(QStringLiteral("show_perilo"), text);
    return key.status();
}

RegistryStatus unsaved_delete_times_value()
{
    Key key(kMainKey);
    if (key.is_open())
        key.delete_value(QStringLiteral("times"));
    return key.status();
}

bool unsaved_delete_registry_key(platform::OutputFileOps *outputs)
{
    Registry reg(RegistryRoot::LocalMachine, outputs);
    const RegistryValue<bool> removed = reg.remove_key(kMainKey);
    return removed.ok() && !reg.key_exists(kMainKey);
}

// False when the key could not be deleted; rewrite is how writing it
// again went.
bool unsaved_recover_main_registry(MainSettings &s, bool lock_file_present, settings::ShellIntegration *shell,
                                   platform::OutputFileOps *outputs, RegistryStatus &rewrite)
{
    const QString perilo = get_show_perilo();
    bool lock = lock_file_present;
    {
        Key key(kMainKey);
        bool stored = false;
        if (key.is_open() && stored_app_lock(key.reg(), stored))
            lock = stored;
    }
    if (!unsaved_delete_registry_key(outputs))
        return false;
    rewrite = unsaved_main_registry(true, s, shell);
    if (rewrite.ok())
        rewrite = unsaved_set_show_perilo(perilo);
    if (rewrite.ok())
        rewrite = unsaved_write_main_bool(QStringLiteral("app_lock"), lock);
    if (rewrite.ok())
        s.app_lock = lock;
    return true;
}

const QString kMainUnreadable = QStringLiteral(
    "One or more of the registry entries for MVN could not be read.\rThe application needs to be restarted.\r");
const QString kKeyNotDeleted = QStringLiteral(
    "An error occured while trying to delete the registry key of the application.");

// The box of a failure: text, then the registry's message.
std::function<QString(const QString &)> told(const QString &text = QString())
{
    return [text](const QString &message) { return text + message; };
}

// Runs routine as one group of changes: the settings file is written once,
// when it ends, through outputs, and only when a value changed. The first
// failure, of the routine or of storing its changes, becomes the box that box
// makes of its message.
template <typename Routine>
engine::Outcome in_one_change(Routine &&routine, const std::function<QString(const QString &)> &box,
                              platform::OutputFileOps *outputs)
{
    platform::RegistryChangeSet changes(platform::RegistryChangeSet::Ending::Store, outputs);
    RegistryStatus status = routine();
    const RegistryStatus stored = changes.finish();
    if (status.ok())
        status = stored;
    engine::Outcome outcome;
    if (!status.ok())
        outcome.fail(box(status.message));
    return outcome;
}

}  // namespace

QString get_show_perilo()
{
    Key key(kMainKey);
    if (!key.is_open())
        return QString();
    return key.text(QStringLiteral("show_perilo")).value;
}

engine::Outcome main_registry(bool write, MainSettings &s, settings::ShellIntegration *shell,
                              platform::OutputFileOps *outputs)
{
    // Every failure of a read asks for the same restart.
    return in_one_change([&] { return unsaved_main_registry(write, s, shell); },
                         write ? told() : [](const QString &) { return kMainUnreadable; }, outputs);
}

engine::Outcome save_main_registry(const MainSettings &s, platform::OutputFileOps *outputs)
{
    return in_one_change([&] { return unsaved_save_main_registry(s); }, told(), outputs);
}

engine::Outcome options_registry(bool write, Options &o, const QRect &main_window,
                                 const QSize &options_window, platform::OutputFileOps *outputs)
{
    return in_one_change(
        [&] { return unsaved_options_registry(write, o, main_window, options_window); },
        told(write ? QStringLiteral("The options could not be saved.\r")
                   : QStringLiteral("The options could not be read.\r")),
        outputs);
}

engine::Outcome text_window_registry(bool write, TextWindowSettings &s, platform::OutputFileOps *outputs)
{
    return in_one_change([&] { return unsaved_window_registry(text_window_key(), write, s); }, told(), outputs);
}

engine::Outcome thumbs_window_registry(bool write, ThumbsWindowSettings &s, platform::OutputFileOps *outputs)
{
    return in_one_change([&] { return unsaved_window_registry(thumbs_window_key(), write, s); }, told(),
                         outputs);
}

engine::Outcome avi_window_registry(bool write, AviWindowSettings &s, platform::OutputFileOps *outputs)
{
    return in_one_change([&] { return unsaved_window_registry(avi_window_key(), write, s); }, told(), outputs);
}

engine::Outcome write_docked_panels(bool docked, platform::OutputFileOps *outputs)
{
    return in_one_change(
        [&] { return unsaved_write_main_bool(QStringLiteral("docked_panels"), docked); }, told(), outputs);
}

engine::Outcome clear_app_lock(platform::OutputFileOps *outputs)
{
    return in_one_change([] { return unsaved_write_main_bool(QStringLiteral("app_lock"), false); },
                         told(), outputs);
}

engine::Outcome set_show_perilo(const QString &text, platform::OutputFileOps *outputs)
{
    return in_one_change([&] { return unsaved_set_show_perilo(text); }, told(), outputs);
}

engine::Outcome delete_times_value(platform::OutputFileOps *outputs)
{
    return in_one_change([] { return unsaved_delete_times_value(); }, told(), outputs);
}

engine::Outcome delete_registry_key(platform::OutputFileOps *outputs)
{
    engine::Outcome outcome;
    if (!unsaved_delete_registry_key(outputs))
        outcome.fail(kKeyNotDeleted);
    return outcome;
}

engine::Outcome recover_main_registry(MainSettings &s, bool lock_file_present, settings::ShellIntegration *shell,
                                      platform::OutputFileOps *outputs)
{
    platform::RegistryChangeSet changes(platform::RegistryChangeSet::Ending::Store, outputs);
    RegistryStatus rewrite;
    const bool deleted = unsaved_recover_main_registry(s, lock_file_present, shell, outputs, rewrite);
    const RegistryStatus stored = changes.finish();
    engine::Outcome outcome;
    if (!deleted)
        outcome.fail(kKeyNotDeleted);
    else if (!rewrite.ok() || !stored.ok())
        // Not told: the next start finds the key damaged again and says so.
        outcome.code = engine::Outcome::Code::Failed;
    return outcome;
}
