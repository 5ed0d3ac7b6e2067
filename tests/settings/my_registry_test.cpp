/*
 * Checks the routines that load and save the program's settings in the registry: the main key, the
 * options key and the three viewer keys below it. The tests work from two sides: they call a
 * routine with its write flag and a settings struct, and they plant or inspect raw values with
 * put(), drop(), stored() and names_in(). The registry keeps a loaded copy in memory, so a test
 * that must see the file's contents calls restart() first. On a missing options or viewer key a
 * routine stores the defaults even when a write is asked, so the tests make that first call before
 * they store values of their own.
 */
#include "settings/my_registry.h"
#include "settings/shell_integration.h"

#include "platform/prompter.h"
#include "platform/registry.h"
#include "support/file_writes.h"
#include "support/test_dirs.h"
#include "changed_options.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QVariant>

#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>

using platform::Registry;
using platform::RegistryError;
using platform::RegistryRoot;
using settings::AviWindowSettings;
using settings::MainSettings;
using settings::Options;
using settings_test::changed_options;
using settings::TextWindowSettings;
using settings::ThumbsWindowSettings;

// Readable failure messages.
void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << "(" << v.toString().toStdString() << ")";
}

namespace {

// The four keys below are children of this one, so delete_registry_key() takes them along with it.
const QString kMain = "software\\Morvane";
const QString kOptions = "software\\Morvane\\options";
const QString kText = "software\\Morvane\\TextWindow";
const QString kThumbs = "software\\Morvane\\ThumbsWindow";
const QString kAvi = "software\\Morvane\\AviWindow";

// Takes the place of the system's shell integration and records each association. The arguments
// tell which path main_registry() took: {1, 4, 5} after a first use, {1, 2, 4} when the stored
// counter was 0.
class RecordingShell : public settings::ShellIntegration {
public:
    bool associate_extensions(int mvn, int mvo, int cmp) override
    {
        calls.emplace_back(mvn, mvo, cmp);
        return true;
    }
    int disassociate_extensions(bool) override { return 1; }
    bool register_context_menu(bool) override { return true; }
    std::vector<std::tuple<int, int, int>> calls;
};

// A stored value as it is: an int, a text, or nothing.
QVariant stored(const QString &key, const QString &name)
{
    Registry reg(RegistryRoot::LocalMachine);
    // An absent key gives the same invalid QVariant as an absent value.
    if (!reg.open_key(key, false))
        return {};
    // The integer read is tried first. A missing value has to be told apart here, because a text
    // read of a missing name gives an empty text and not an error. Any other failure is taken for
    // a wrong type, and control falls through to the text read below.
    try {
        return reg.read_integer(name);
    } catch (const RegistryError &e) {
        if (e.kind() == RegistryError::Kind::MissingValue)
            return {};
    }
    return reg.read_string(name);
}

// Stores a value without going through the settings routines, so a test can plant what they would
// not write, such as a text in a number's place. A QString goes in as text and anything else as an
// integer. An invalid QVariant would thus be stored as 0, which is why callers use drop() to
// remove a value.
void put(const QString &key, const QString &name, const QVariant &value)
{
    Registry reg(RegistryRoot::LocalMachine);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(reg.open_key(key, true));
    if (value.typeId() == QMetaType::QString)
        reg.write_string(name, value.toString());
    else
        reg.write_integer(name, value.toInt());
}

// Fails the test if the value is not there, so a misspelled name cannot pass for a removed one.
void drop(const QString &key, const QString &name)
{
    Registry reg(RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.open_key(key, false));
    ASSERT_TRUE(reg.delete_value(name));
}

// Keeps the registry's own order, which the tests of the value order compare. A missing key gives
// an empty list.
QStringList names_in(const QString &key)
{
    Registry reg(RegistryRoot::LocalMachine);
    if (!reg.open_key(key, false))
        return {};
    return reg.value_names();
}

// The fields of the main key by their stored names.
struct MainField {
    const char *name;
    // Flags are returned as int, the form in which stored() reads them back.
    std::function<QVariant(const MainSettings &)> get;
};

// Built on the first call and shared afterwards. It covers 36 stored values; the counter, the
// key's caption and show_perilo are left out, as MainSettings is not compared on them. A new
// stored field has to be added here, in changed_main() and in the read order further down, or the
// loops over these lists pass over it.
const std::vector<MainField> &main_fields()
{
    static const std::vector<MainField> fields = {
        {"pos_left", [](const MainSettings &s) { return QVariant(s.pos_left); }},
        {"pos_top", [](const MainSettings &s) { return QVariant(s.pos_top); }},
        {"pos_width", [](const MainSettings &s) { return QVariant(s.pos_width); }},
        {"pos_height", [](const MainSettings &s) { return QVariant(s.pos_height); }},
        {"docked_panels", [](const MainSettings &s) { return QVariant(int(s.docked_panels)); }},
        {"wipe_loop", [](const MainSettings &s) { return QVariant(s.wipe_loop); }},
        {"se", [](const MainSettings &s) { return QVariant(int(s.se)); }},
        {"sz", [](const MainSettings &s) { return QVariant(int(s.sz)); }},
        {"sn", [](const MainSettings &s) { return QVariant(int(s.sn)); }},
        {"rs", [](const MainSettings &s) { return QVariant(int(s.rs)); }},
        {"sh", [](const MainSettings &s) { return QVariant(int(s.sh)); }},
        {"drive", [](const MainSettings &s) { return QVariant(s.drive); }},
        {"dir", [](const MainSettings &s) { return QVariant(s.dir); }},
        {"showTips", [](const MainSettings &s) { return QVariant(int(s.showTips)); }},
        {"clear_many", [](const MainSettings &s) { return QVariant(int(s.clear_many)); }},
        {"optimum", [](const MainSettings &s) { return QVariant(s.optimum); }},
        {"retype_password_on_decrypt",
         [](const MainSettings &s) { return QVariant(int(s.retype_password_on_decrypt)); }},
        {"s_fnt", [](const MainSettings &s) { return QVariant(s.s_fnt); }},
        {"s_fnt_sz", [](const MainSettings &s) { return QVariant(s.s_fnt_sz); }},
        {"s_fnt_st", [](const MainSettings &s) { return QVariant(s.s_fnt_st); }},
        {"shlv_font_r", [](const MainSettings &s) { return QVariant(s.shlv_font_r); }},
        {"shlv_font_g", [](const MainSettings &s) { return QVariant(s.shlv_font_g); }},
        {"shlv_font_b", [](const MainSettings &s) { return QVariant(s.shlv_font_b); }},
        {"stv_red", [](const MainSettings &s) { return QVariant(s.stv_red); }},
        {"stv_green", [](const MainSettings &s) { return QVariant(s.stv_green); }},
        {"stv_blue", [](const MainSettings &s) { return QVariant(s.stv_blue); }},
        {"app_lock", [](const MainSettings &s) { return QVariant(int(s.app_lock)); }},
        {"exclude_lnk", [](const MainSettings &s) { return QVariant(int(s.exclude_lnk)); }},
        {"show_selected", [](const MainSettings &s) { return QVariant(int(s.show_selected)); }},
        {"show_preview", [](const MainSettings &s) { return QVariant(int(s.show_preview)); }},
        {"show_tb1", [](const MainSettings &s) { return QVariant(int(s.show_tb1)); }},
        {"view_type", [](const MainSettings &s) { return QVariant(s.view_type); }},
        {"is_iconed", [](const MainSettings &s) { return QVariant(int(s.is_iconed)); }},
        {"cipher", [](const MainSettings &s) { return QVariant(s.cipher); }},
        {"original_hash", [](const MainSettings &s) { return QVariant(int(s.original_hash)); }},
        {"sort_type", [](const MainSettings &s) { return QVariant(s.sort_type); }},
    };
    return fields;
}

// Every field different from its default.
MainSettings changed_main()
{
    MainSettings s = MainSettings::defaults();
    s.pos_left = 101;
    s.pos_top = 102;
    s.pos_width = 703;
    s.pos_height = 404;
    s.docked_panels = true;
    // The numbers stay inside the bounds that a read applies, 1 to 4 here and 0 to 255 for the
    // colours below. A value outside them would come back changed and upset the comparisons.
    s.wipe_loop = 3;
    s.se = false;
    s.sz = true;
    s.sn = true;
    s.rs = true;
    s.sh = true;
    s.drive = "/mnt/";
    s.dir = "/srv/Data/";
    s.showTips = false;
    s.clear_many = false;
    // main_registry() with write stores this 42, while save_main_registry() stores 9999 in its
    // place.
    s.optimum = 42;
    s.retype_password_on_decrypt = false;
    s.s_fnt = "Some Font";
    s.s_fnt_sz = 13;
    s.s_fnt_st = 2;
    s.shlv_font_r = 1;
    s.shlv_font_g = 2;
    s.shlv_font_b = 3;
    s.stv_red = 10;
    s.stv_green = 20;
    s.stv_blue = 30;
    s.app_lock = true;
    s.exclude_lnk = false;
    s.show_selected = false;
    s.show_preview = false;
    s.show_tb1 = false;
    s.view_type = 2;
    s.is_iconed = true;
    s.cipher = 5;
    s.original_hash = true;
    s.sort_type = 1;
    return s;
}

// Gives each test its own environment and a recording shell. Both members are built before SetUp()
// and destroyed after TearDown(), so the two cache resets fall inside the isolated environment and
// the shell outlives its registration.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A copy loaded by an earlier test would hide this test's own store, so it is dropped
        // before anything is read.
        Registry::reset_cache();
        settings::set_shell_integration(&shell);
    }
    void TearDown() override
    {
        // The pointer is withdrawn while shell still exists, as the registration would otherwise
        // outlast the object.
        settings::set_shell_integration(nullptr);
        Registry::reset_cache();
    }
    // A new process: the store is read from disk again.
    static void restart() { Registry::reset_cache(); }

    // Leaves the main key as it is after one program start, with the defaults stored and times at
    // 1. The recorded association is cleared and the loaded copy dropped, so that later checks see
    // only what the test itself causes.
    void first_start()
    {
        MainSettings s;
        ASSERT_TRUE(main_registry(false, s).ok());
        shell.calls.clear();
        restart();
    }

    test_support::IsolatedEnvironment env;
    RecordingShell shell;
};

// ---- main key

TEST_F(StoreTest, FirstStartWritesEveryMainDefaultAndTheNextStartReadsThemBack)
{
    const MainSettings d = MainSettings::defaults();
    // The default height is capped by the screen: at 600 pixels min(550, 540) gives 540, and from
    // 610 upwards it is 550.
    EXPECT_EQ(d.pos_height, std::min(550, settings::screen_size().height() - 60));
    EXPECT_EQ(d.dir, QDir::homePath() + "/");
    EXPECT_FALSE(d.s_fnt.isEmpty());

    // The struct starts with values that differ from the defaults, so equality with d afterwards
    // shows that the call filled the fields.
    MainSettings s = changed_main();
    ASSERT_TRUE(main_registry(false, s).ok());
    EXPECT_EQ(s, d);
    EXPECT_EQ(shell.calls, (std::vector<std::tuple<int, int, int>>{{1, 4, 5}}));

    EXPECT_EQ(stored(kMain, "times"), QVariant(1));
    EXPECT_EQ(stored(kMain, ""), QVariant(QString("Registry of Morvane")));
    EXPECT_EQ(stored(kMain, "show_perilo"), QVariant(QString()));
    // Every stored value against its first-use default as the store's
    // layout fixes it (not against the code's own defaults). The folder and
    // the drive are this platform's: the home folder and the root.
    const int height = std::min(550, settings::screen_size().height() - 60);
    const QString home = QDir::homePath() + "/";
    const struct {
        const char *name;
        QVariant value;
    } literal[] = {
        {"pos_left", 20}, {"pos_top", 20}, {"pos_width", 615}, {"pos_height", height},
        {"docked_panels", 0}, {"wipe_loop", 1}, {"sh", 0}, {"dir", home},
        {"showTips", 1}, {"clear_many", 1}, {"retype_password_on_decrypt", 1},
        {"s_fnt_sz", 8}, {"s_fnt_st", 0},
        {"shlv_font_r", 0}, {"shlv_font_g", 0}, {"shlv_font_b", 0},
        {"stv_red", 255}, {"stv_green", 255}, {"stv_blue", 255},
        {"app_lock", 0}, {"exclude_lnk", 1}, {"show_selected", 1}, {"show_preview", 1},
        {"show_tb1", 1}, {"view_type", 0}, {"sort_type", 0}, {"is_iconed", 0},
        {"cipher", 1}, {"original_hash", 0}, {"optimum", 1111}, {"drive", QString("/")},
        {"se", 1}, {"sz", 0}, {"sn", 0}, {"rs", 0},
    };
    for (const auto &l : literal)
        EXPECT_EQ(stored(kMain, l.name), l.value) << l.name;
    // The font name is left to the machine: one it has, never empty.
    EXPECT_EQ(stored(kMain, "s_fnt"), QVariant(d.s_fnt));
    // The literal values, the font, "times", the label and "show_perilo".
    EXPECT_EQ(std::size(literal) + 4, 39u);
    // The count catches a value that the routine stores but the list above does not name.
    EXPECT_EQ(names_in(kMain).size(), 39);

    restart();
    // Again the struct starts with other values, so the defaults found in it must have come from
    // the file.
    MainSettings again = changed_main();
    ASSERT_TRUE(main_registry(false, again).ok());
    EXPECT_EQ(again, d);
    EXPECT_EQ(stored(kMain, "times"), QVariant(2));
    // Still the one call of the first start: with times at 1 the second start associates nothing.
    EXPECT_EQ(shell.calls.size(), 1u);
}

// The counter behaves differently in the two modes. A write turns 5 into 6 and wraps 999999 to 1,
// while a read turns 999999 into 1000000. A stored 0 ends as 1 in both modes and makes the routine
// associate the extensions again, with other arguments than a first use passes.
TEST_F(StoreTest, MainCounterCountsStartsAndWraps)
{
    struct Case {
        int times;
        bool write;
        int expected;
        bool associates;
    };
    const Case cases[] = {
        {1, false, 2, false},
        {5, true, 6, false},
        {999999, true, 1, false},
        // A read counts once more after the values, without the wrap.
        {999999, false, 1000000, false},
        {0, false, 1, true},
        {0, true, 1, true},
    };
    first_start();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.times << (c.write ? " write" : " read"));
        put(kMain, "times", c.times);
        shell.calls.clear();
        restart();
        MainSettings s = MainSettings::defaults();
        ASSERT_TRUE(main_registry(c.write, s).ok());
        EXPECT_EQ(stored(kMain, "times"), QVariant(c.expected));
        if (c.associates)
            EXPECT_EQ(shell.calls, (std::vector<std::tuple<int, int, int>>{{1, 2, 4}}));
        else
            EXPECT_TRUE(shell.calls.empty());
    }
}

// The two routines store different parts of the main key. A field must hold the changed value if
// its name is in the routine's set, and its default otherwise. For example, drive is in neither
// set and stays "/", se is stored by main_registry() alone and stv_red by save_main_registry()
// alone.
TEST_F(StoreTest, MainWriteAndExitSaveStoreTheirOwnValuesOnly)
{
    const std::set<QString> by_write = {
        "sort_type", "pos_left", "pos_top", "pos_width", "pos_height", "wipe_loop",
        "exclude_lnk", "dir", "view_type", "se", "sz", "sn", "rs", "is_iconed", "sh",
        "showTips", "retype_password_on_decrypt", "clear_many", "optimum", "app_lock",
        "show_selected", "show_preview", "show_tb1", "cipher", "original_hash"};
    const std::set<QString> by_save = {
        "pos_left", "pos_top", "pos_width", "pos_height", "wipe_loop", "view_type", "dir",
        "sh", "sort_type", "exclude_lnk", "cipher", "original_hash", "showTips", "app_lock",
        "retype_password_on_decrypt", "clear_many", "optimum", "is_iconed", "show_preview",
        "show_selected", "show_tb1", "s_fnt", "s_fnt_sz", "s_fnt_st", "stv_red", "stv_green",
        "stv_blue", "shlv_font_r", "shlv_font_g", "shlv_font_b"};
    struct Case {
        const char *what;
        std::function<void(const MainSettings &)> run;
        // Refers to one of the two sets above, which live as long as the cases do.
        const std::set<QString> &written;
        // A write through main_registry() raises the counter from 1 to 2; the exit save leaves it
        // at 1.
        int times_after;
        // Held apart from the other fields because the exit save does not store the value it is
        // given.
        int optimum;
    };
    const Case cases[] = {
        {"main_registry write",
         [](const MainSettings &s) {
             // main_registry() may change the struct it gets, so it works on a copy and c remains
             // the yardstick for both cases.
             MainSettings copy = s;
             ASSERT_TRUE(main_registry(true, copy).ok());
         },
         by_write, 2, 42},
        {"save_main_registry", [](const MainSettings &s) { save_main_registry(s); }, by_save, 1,
         9999},
    };
    const MainSettings d = MainSettings::defaults();
    const MainSettings c = changed_main();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a key that holds nothing but defaults, so what one routine stored
        // cannot count for the other.
        ASSERT_TRUE(delete_registry_key().ok());
        first_start();
        // Planted to show that neither routine touches this value.
        put(kMain, "show_perilo", QString("kept"));
        k.run(c);
        for (const MainField &f : main_fields()) {
            QVariant expected = k.written.count(f.name) ? f.get(c) : f.get(d);
            if (QString(f.name) == "optimum")
                expected = k.optimum;
            EXPECT_EQ(stored(kMain, f.name), expected) << f.name;
        }
        EXPECT_EQ(stored(kMain, "times"), QVariant(k.times_after));
        EXPECT_EQ(stored(kMain, "show_perilo"), QVariant(QString("kept")));
    }
}

// However many values change, a routine should write the file once, and an unchanged set should
// not write it at all. The cases share one store and depend on their order: the second exit save
// finds exactly what the first one left.
TEST_F(StoreTest, EachRoutineWritesTheFileOnceAndNotAtAllWhenNothingChanged)
{
    first_start();
    // Watching starts after first_start(), so the writes of that call are not counted.
    test_support::FileWrites writes(env.config_dir(), QStringLiteral("local_machine.reg"));
    ASSERT_TRUE(writes.watching());
    const MainSettings c = changed_main();
    Options o;
    options_registry(false, o, QRect(0, 0, 600, 500), QSize(340, 280));  // first use
    // The counts are per step: a step expected to give 1 is followed by one expected to give 0, so
    // take() must also clear what it returns.
    EXPECT_EQ(writes.take(), 1);
    struct Case {
        const char *what;
        std::function<void()> run;
        int files_written;
    };
    const Case cases[] = {
        {"exit save of changed values", [&] { save_main_registry(c); }, 1},
        {"exit save of the same values", [&] { save_main_registry(c); }, 0},
        {"options window OK with changes",
         [&] {
             // Based on o, which the first use filled, so three values differ from the stored ones
             // and still make a single write.
             Options changed = o;
             changed.pos_left += 7;
             changed.show_id3 = !changed.show_id3;
             changed.s_delay = 9;
             options_registry(true, changed, QRect(), QSize());
         },
         1},
        {"options window OK without changes",
         [&] {
             // The stored values are read first, so the save has nothing new to store. The options
             // key also has no counter that would rise and force a write.
             Options same;
             options_registry(false, same, QRect(), QSize());
             options_registry(true, same, QRect(), QSize());
         },
         0},
        {"a single value as it is", [] { write_docked_panels(false); }, 0},
        {"the recovery of a damaged key",
         [] {
             // The recovery removes the key and stores it afresh, yet both reach the file in one
             // write.
             MainSettings s;
             recover_main_registry(s, false);
         },
         1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        k.run();
        EXPECT_EQ(writes.take(), k.files_written);
    }
}

// The main read takes the values in a fixed order and gives up at the first one it cannot use.
// Each case stores changed values with one of them spoilt and reads into a struct of defaults, so
// each field shows whether the read got that far. With cipher spoilt, sort_type to show_tb1 come
// from the store, and original_hash and what follows keep their defaults.
TEST_F(StoreTest, MainReadStopsAtTheFirstBadValueAndKeepsWhatWasRead)
{
    struct Case {
        const char *name;
        QVariant value;  // invalid: the value is removed
        // False for a missing number and for a value of the wrong type, such as the 7 in dir; a
        // missing text is accepted.
        bool result;
    };
    const Case cases[] = {
        {"cipher", QString("six"), false},
        {"cipher", QVariant(), false},
        {"dir", 7, false},
        {"dir", QVariant(), true},  // a missing text reads as empty
        {"drive", QVariant(), true},
        {"s_fnt", QVariant(), true},
        {"docked_panels", QString("yes"), false},
    };
    const MainSettings c = changed_main();
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.name << " " << k.value.toString().toStdString());
        ASSERT_TRUE(delete_registry_key().ok());
        first_start();
        for (const MainField &f : main_fields())
            put(kMain, f.name, f.get(c));
        if (k.value.isValid())
            put(kMain, k.name, k.value);
        else
            drop(kMain, k.name);
        restart();

        MainSettings s = MainSettings::defaults();
        EXPECT_EQ(main_registry(false, s).ok(), k.result);
        // A read that succeeds is checked by its counter alone, which goes from 1 to 2.
        if (k.result) {
            EXPECT_EQ(stored(kMain, "times"), QVariant(2));
            continue;
        }
        // Values before the bad one come from the store, the rest stay.
        bool before = true;
        // The order in which the routine reads the values, which is not that of main_fields(). If
        // the routine's order changes, this list has to follow, because the split between stored
        // and default values depends on it.
        const char *order[] = {"sort_type", "pos_left", "pos_top", "pos_width", "pos_height",
                               "docked_panels", "wipe_loop", "drive", "dir", "se", "sz", "sn",
                               "rs", "sh", "exclude_lnk", "showTips", "app_lock",
                               "retype_password_on_decrypt", "show_selected", "show_preview",
                               "show_tb1", "cipher", "original_hash", "clear_many", "optimum",
                               "is_iconed", "s_fnt", "s_fnt_sz", "s_fnt_st", "view_type",
                               "stv_red", "stv_green", "stv_blue", "shlv_font_r", "shlv_font_g",
                               "shlv_font_b"};
        // before turns false at the spoilt name and stays so. The spoilt field itself is left out
        // of the comparison by the inner loop.
        for (const char *name : order) {
            if (QString(name) == k.name)
                before = false;
            for (const MainField &f : main_fields()) {
                if (QString(f.name) != name || QString(name) == k.name)
                    continue;
                const MainSettings &source = before ? c : MainSettings::defaults();
                EXPECT_EQ(f.get(s), f.get(source)) << name;
            }
        }
        EXPECT_EQ(stored(kMain, "times"), QVariant(1)) << "a failed read does not count";
    }
}

// The adjustment is checked in the struct that the read fills: -3 and 0 become 1, 5 and INT_MAX
// become 4, and the ends 1 and 4 come back as they are.
TEST_F(StoreTest, StoredWipeLoopReadsWithinTheOptionsRange)
{
    // The options window offers 1 to 4 passes; a stored count outside them
    // (a damaged or edited file) is brought to the nearer end.
    const std::pair<int, int> cases[] = {{-3, 1}, {0, 1},  {1, 1},          {4, 4},
                                         {5, 4},  {1000000, 4}, {INT_MAX, 4}};
    first_start();
    for (const auto &[stored_value, expected] : cases) {
        put(kMain, "wipe_loop", stored_value);
        restart();
        MainSettings s;
        ASSERT_TRUE(main_registry(false, s).ok());
        EXPECT_EQ(s.wipe_loop, expected) << stored_value;
    }
}

// Every bounded number of the store comes back within its bounds however it
// was stored, from whichever key holds it.
TEST_F(StoreTest, StoredNumbersReadWithinTheirBounds)
{
    const QRect main(20, 20, 615, 550);
    const QSize own(540, 400);
    // Makes a reader for one field of the main key. The inner lambda copies the member pointer,
    // because the parameter is gone by the time a case calls it, and each call reads the whole key
    // again.
    auto main_value = [](int MainSettings::*field) {
        return [field] {
            MainSettings s;
            EXPECT_TRUE(main_registry(false, s).ok());
            return s.*field;
        };
    };
    auto thumbs_value = [](int ThumbsWindowSettings::*field) {
        return [field] {
            ThumbsWindowSettings s;
            EXPECT_TRUE(thumbs_window_registry(false, s).ok());
            return s.*field;
        };
    };
    struct Case {
        const QString &key;
        const char *name;
        int stored_value, expected;
        std::function<int()> read;
    };
    // Held in a variable since three cases share it. It refers to main and own, which live to the
    // end of the test.
    const std::function<int()> slide_delay = [&] {
        Options o;
        EXPECT_TRUE(options_registry(false, o, main, own).ok());
        return o.s_delay;
    };
    const std::function<int()> volume = [] {
        AviWindowSettings s;
        EXPECT_TRUE(avi_window_registry(false, s).ok());
        return s.volumeset;
    };
    // Cases lie outside a bound or between the bounds. For panel_w the range is 30 to 320, so 5
    // gives 30 and 999 gives 320. The window sizes of the thumbs key have a floor of 100, which
    // both 40 and -1 are raised to, while a panel_h of 200 is under its ceiling of 275 and stays.
    const Case cases[] = {
        {kOptions, "s_delay", 0, 1, slide_delay},
        {kOptions, "s_delay", 31, 30, slide_delay},
        {kOptions, "s_delay", 12, 12, slide_delay},
        {kMain, "stv_red", 300, 255, main_value(&MainSettings::stv_red)},
        {kMain, "stv_blue", -5, 0, main_value(&MainSettings::stv_blue)},
        {kMain, "shlv_font_g", 256, 255, main_value(&MainSettings::shlv_font_g)},
        {kMain, "shlv_font_r", 7, 7, main_value(&MainSettings::shlv_font_r)},
        {kThumbs, "panel_w", 5, 30, thumbs_value(&ThumbsWindowSettings::panel_w)},
        {kThumbs, "panel_w", 999, 320, thumbs_value(&ThumbsWindowSettings::panel_w)},
        {kThumbs, "panel_h", 999, 275, thumbs_value(&ThumbsWindowSettings::panel_h)},
        {kThumbs, "panel_h", 200, 200, thumbs_value(&ThumbsWindowSettings::panel_h)},
        {kThumbs, "pos_width", 40, 100, thumbs_value(&ThumbsWindowSettings::pos_width)},
        {kThumbs, "pos_height", -1, 100, thumbs_value(&ThumbsWindowSettings::pos_height)},
        {kAvi, "volumeset", -5, 0, volume},
        {kAvi, "volumeset", 250, 100, volume},
        {kAvi, "volumeset", 60, 60, volume},
    };
    first_start();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.stored_value);
        (void)c.read();  // a first use writes the key's defaults
        put(c.key, c.name, c.stored_value);
        // The loaded copy is dropped so that the second read takes the planted number from the
        // file.
        restart();
        EXPECT_EQ(c.read(), c.expected);
    }
}

// A text in times makes the routine treat the main key as new and store the defaults over it, so
// cipher goes from 6 back to 1. app_lock is the exception: its old value is carried into the new
// key and into the struct. The arguments {1, 4, 5} confirm that the first-use path ran.
TEST_F(StoreTest, DamagedMarkerMeansFirstUseButKeepsTheLock)
{
    first_start();
    put(kMain, "app_lock", 1);
    put(kMain, "cipher", 6);
    put(kMain, "times", QString("x"));
    restart();
    MainSettings s;
    ASSERT_TRUE(main_registry(false, s).ok());
    EXPECT_EQ(s.cipher, 1);
    EXPECT_TRUE(s.app_lock);
    EXPECT_EQ(stored(kMain, "app_lock"), QVariant(1));
    EXPECT_EQ(stored(kMain, "cipher"), QVariant(1));
    EXPECT_EQ(stored(kMain, "times"), QVariant(1));
    EXPECT_EQ(shell.calls, (std::vector<std::tuple<int, int, int>>{{1, 4, 5}}));
}

// After a failed read, recover_main_registry() goes back to the defaults but carries over the text
// of show_perilo and the lock. A readable app_lock decides by itself, so a stored 0 wins even with
// the lock file present. The file's presence counts only when app_lock is missing or has the wrong
// type.
TEST_F(StoreTest, RecoveryKeepsShowPeriloAndTheLock)
{
    struct Case {
        QVariant app_lock;  // invalid: missing
        bool lock_file_present;
        bool expected;
    };
    const Case cases[] = {
        {1, false, true},
        {0, true, false},
        {QString("x"), true, true},
        {QString("x"), false, false},
        {QVariant(), true, true},
        {QVariant(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.app_lock.toString().toStdString() << " "
                                        << c.lock_file_present);
        ASSERT_TRUE(delete_registry_key().ok());
        first_start();
        set_show_perilo("perilo text");
        // Makes the read below fail in the cases where app_lock is sound. app_lock is read before
        // cipher, so a spoilt app_lock ends the read earlier.
        put(kMain, "cipher", QString("damaged"));
        if (c.app_lock.isValid())
            put(kMain, "app_lock", c.app_lock);
        else
            drop(kMain, "app_lock");
        restart();

        MainSettings s;
        ASSERT_FALSE(main_registry(false, s).ok());
        recover_main_registry(s, c.lock_file_present);
        EXPECT_EQ(s.app_lock, c.expected);
        EXPECT_EQ(s.cipher, 1);

        // From here on the values come from the file, which shows what the recovery stored and not
        // just what it returned in s.
        restart();
        EXPECT_EQ(get_show_perilo(), "perilo text");
        MainSettings next;
        ASSERT_TRUE(main_registry(false, next).ok());
        EXPECT_EQ(next.app_lock, c.expected);
        EXPECT_EQ(next.cipher, 1);
        // The recovery leaves the counter at 1 and the read above raises it, so the recovered key
        // passes for an ordinary one at the next start.
        EXPECT_EQ(stored(kMain, "times"), QVariant(2));
    }
}

TEST_F(StoreTest, SingleValueRoutines)
{
    // Without a main key the show_perilo routines neither read nor make one.
    EXPECT_EQ(get_show_perilo(), QString());
    set_show_perilo("x");
    EXPECT_FALSE(Registry().key_exists(kMain));

    first_start();
    set_show_perilo("abc");
    EXPECT_EQ(get_show_perilo(), "abc");

    // Two single values are changed and then checked with one full read. app_lock is 0 after a
    // first start, so it is set to 1 beforehand; clearing it would show nothing otherwise.
    write_docked_panels(true);
    put(kMain, "app_lock", 1);
    clear_app_lock();
    restart();
    MainSettings s;
    ASSERT_TRUE(main_registry(false, s).ok());
    EXPECT_TRUE(s.docked_panels);
    EXPECT_FALSE(s.app_lock);

    delete_times_value();
    EXPECT_FALSE(stored(kMain, "times").isValid());
}

TEST_F(StoreTest, DeleteRegistryKeyTakesTheSubkeysAndAcceptsAMissingKey)
{
    // In place before the first deletion, so the empty list at the end covers both of them.
    platform::ScriptedPrompter prompts;
    // No key exists yet, and this still counts as success. The loops in other tests rely on that
    // when they delete the key before their first case.
    EXPECT_TRUE(delete_registry_key().ok());
    first_start();
    // Creates a viewer key and then the options key, so the deletion has subkeys to take along.
    TextWindowSettings t;
    text_window_registry(false, t);
    Options o;
    options_registry(false, o, QRect(20, 20, 615, 550), QSize(540, 400));
    EXPECT_TRUE(delete_registry_key().ok());
    Registry reg;
    EXPECT_FALSE(reg.key_exists(kMain));
    EXPECT_FALSE(reg.key_exists(kText));
    EXPECT_FALSE(reg.key_exists(kOptions));
    EXPECT_TRUE(prompts.asked().empty());
}

// ---- options key

TEST_F(StoreTest, OptionsFirstUsePlacesTheWindowFromTheMainWindow)
{
    struct Case {
        QRect main;
        int left;
        int top;
    };
    // The position is half of main's x plus its width less the own width, likewise for top. A half
    // goes to the even neighbour, and a result below 1 is replaced by 10. First row: (20 + 615 -
    // 540) / 2 = 47.5 gives 48, and (20 + 550 - 400) / 2 = 85. Last row: (-300 + 100 - 540) / 2 is
    // negative and gives 10.
    const Case cases[] = {
        {QRect(20, 20, 615, 550), 48, 85},   // 47.5 and 85
        {QRect(0, 0, 543, 403), 2, 2},       // 1.5 rounds to 2
        {QRect(0, 0, 545, 405), 2, 2},       // 2.5 rounds to 2
        {QRect(0, 0, 541, 401), 10, 10},     // 0.5 rounds to 0, below 1
        {QRect(-300, 0, 100, 100), 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.main.x() << "," << c.main.width());
        ASSERT_TRUE(delete_registry_key().ok());
        Options o;
        // These two differ from the defaults, so the checks can tell the caller's values from the
        // stored ones.
        o.nice_look = true;
        o.s_delay = 20;
        // A write is asked, but the key is missing, so the defaults are stored: s_delay is 5 in
        // the key while o keeps its 20.
        options_registry(true, o, c.main, QSize(540, 400));
        // Only the positions come back; the caller's states stay.
        Options expected;
        expected.nice_look = true;
        expected.s_delay = 20;
        expected.pos_left = c.left;
        expected.pos_top = c.top;
        EXPECT_EQ(o, expected);
        EXPECT_EQ(stored(kOptions, "pos_left"), QVariant(c.left));
        EXPECT_EQ(stored(kOptions, "pos_top"), QVariant(c.top));
        // The stored size is 340 by 280, not the 540 by 400 passed in, which serves only to place
        // the window.
        EXPECT_EQ(stored(kOptions, "pos_width"), QVariant(340));
        EXPECT_EQ(stored(kOptions, "pos_height"), QVariant(280));
        EXPECT_EQ(stored(kOptions, "nice_look"), QVariant(0));
        EXPECT_EQ(stored(kOptions, "s_delay"), QVariant(5));
        EXPECT_EQ(stored(kOptions, "times"), QVariant(1));
        EXPECT_EQ(stored(kOptions, "MVN_registry"), QVariant(QString("Options of Morvane")));
        EXPECT_EQ(names_in(kOptions).size(), 24);
    }
}

// A missing or unreadable pos_left makes the routine treat the options key as new, and the result
// then equals Options::first_use(). Losing times or the caption changes nothing in the values
// read, and a lost times is not put back.
TEST_F(StoreTest, OptionsAreRecognisedAsNewOnlyByAMissingPosLeft)
{
    const QRect main(20, 20, 615, 550);
    const QSize own(540, 400);
    Options o;
    options_registry(false, o, main, own);
    Options c = changed_options();
    options_registry(true, c, main, own);
    EXPECT_EQ(stored(kOptions, "times"), QVariant(1)) << "the options key has no counter";

    struct Case {
        const char *dropped;
        QVariant replaced;
        bool first_use;
    };
    const Case cases[] = {
        {"times", QVariant(), false},
        {"MVN_registry", QVariant(), false},
        {"pos_left", QVariant(), true},
        {"pos_left", QString("left"), true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.dropped);
        // Stores c and the two fixed values again, because the case before may have removed one of
        // them or reset the key to its defaults.
        options_registry(true, c, main, own);
        put(kOptions, "times", 1);
        put(kOptions, "MVN_registry", QString("Options of Morvane"));
        if (k.replaced.isValid())
            put(kOptions, k.dropped, k.replaced);
        else
            drop(kOptions, k.dropped);
        restart();
        Options read;
        options_registry(false, read, main, own);
        EXPECT_EQ(read, k.first_use ? Options::first_use(main, own) : c);
        // Tells whether the key itself was rewritten: changed_options() leaves a 1 here, a first
        // use a 0.
        EXPECT_EQ(stored(kOptions, "nice_look"), QVariant(k.first_use ? 0 : 1));
        if (!k.first_use && QString(k.dropped) == "times") {
            EXPECT_FALSE(stored(kOptions, "times").isValid());
        }
    }
}

// A missing value and one of the wrong type both end in a single error box. Its text is a fixed
// sentence, a carriage return and the registry's own message, which names the value.
TEST_F(StoreTest, OptionsReadErrorsReachTheCaller)
{
    const QRect main(20, 20, 615, 550);
    Options o;
    options_registry(false, o, main, QSize(540, 400));
    drop(kOptions, "show_id3");
    const engine::Outcome missing = options_registry(false, o, main, QSize(540, 400));
    EXPECT_EQ(missing.code, engine::Outcome::Code::Failed);
    EXPECT_EQ(missing.boxes, (engine::Boxes{{platform::BoxKind::Error,
                                             "The options could not be read.\r"
                                             "Value 'show_id3' does not exist"}}));
    // The name exists again, now as a text, so this failure is about the type and no longer about
    // a missing value.
    put(kOptions, "show_id3", QString("on"));
    const engine::Outcome wrong = options_registry(false, o, main, QSize(540, 400));
    EXPECT_EQ(wrong.boxes, (engine::Boxes{{platform::BoxKind::Error,
                                           "The options could not be read.\r"
                                           "Invalid data type for 'show_id3'"}}));
}

// ---- viewer keys

struct WindowKey {
    const char *name;
    QString key;
    // The text that a first use stores under MVN_registry.
    QString label;
    // Runs the key's routine on its default-constructed values with write.
    std::function<void(bool)> run;
    // The stored defaults after a first use.
    std::vector<std::pair<const char *, int>> defaults;
};

// Built on each call, because some expected values follow the screen: at 1920 by 1080 the left
// edge is 1920 / 2 - 100 = 860 and the top of the media window 1080 / 2 - 100 = 440. The defaults
// are listed in the order in which a first use stores them, and the test of the value order
// depends on that.
std::vector<WindowKey> window_keys()
{
    const QSize screen = settings::screen_size();
    const int left = screen.width() / 2 - 100;
    return {
        {"TextWindow", kText, "Text window Settings",
         [](bool w) {
             TextWindowSettings s;
             text_window_registry(w, s);
         },
         {{"pos_left", left}, {"pos_top", 100}, {"pos_width", 400}, {"pos_height", 400}}},
        {"ThumbsWindow", kThumbs, "Thumbs window Settings",
         [](bool w) {
             ThumbsWindowSettings s;
             thumbs_window_registry(w, s);
         },
         {{"pos_left", left},
          {"pos_top", 100},
          {"pos_width", 380},
          {"pos_height", 375},
          {"panel_w", 110},
          {"panel_h", 90},
          {"Stick_left", 0},
          {"Stick_right", 0}}},
        {"AviWindow", kAvi, "Avi window Settings",
         [](bool w) {
             AviWindowSettings s;
             avi_window_registry(w, s);
         },
         {{"pos_left", left},
          {"pos_top", screen.height() / 2 - 100},
          {"pos_width_music", 290},
          {"pos_height_music", 150},
          {"pos_width_video", 290},
          {"pos_height_video", 265},
          {"volumeset", 100},
          {"OriginalSize", 0},
          {"isTiny", 0}}},
    };
}

TEST_F(StoreTest, WindowKeysFirstUseWritesDefaultsWhateverWriteAsked)
{
    for (const WindowKey &k : window_keys()) {
        SCOPED_TRACE(k.name);
        k.run(true);
        EXPECT_EQ(stored(k.key, "times"), QVariant(1));
        EXPECT_EQ(stored(k.key, "MVN_registry"), QVariant(k.label));
        for (const auto &[name, value] : k.defaults)
            EXPECT_EQ(stored(k.key, name), QVariant(value)) << name;
        // The two extra names are times and MVN_registry.
        EXPECT_EQ(names_in(k.key).size(), qsizetype(k.defaults.size() + 2));
    }

    restart();
    const QSize screen = settings::screen_size();
    // The structs start with values other than the defaults, so equality shows that the read
    // replaced them.
    TextWindowSettings t{1, 2, 3, 4};
    text_window_registry(false, t);
    EXPECT_EQ(t, TextWindowSettings::defaults());
    EXPECT_EQ(t.pos_left, screen.width() / 2 - 100);
    ThumbsWindowSettings th{1, 2, 3, 4, 5, 6, true, true};
    thumbs_window_registry(false, th);
    EXPECT_EQ(th, ThumbsWindowSettings::defaults());
    AviWindowSettings a{1, 2, 3, 4, 5, 6, true, 7, true};
    avi_window_registry(false, a);
    EXPECT_EQ(a, AviWindowSettings::defaults());
    EXPECT_EQ(a.pos_top, screen.height() / 2 - 100);
}

// The settings file keeps its values in the order they were first written:
// a first use writes the marker, the caption and then every value in its
// order, and later writes keep that order.
TEST_F(StoreTest, WindowKeysKeepTheOrderOfTheirValues)
{
    for (const WindowKey &k : window_keys()) {
        SCOPED_TRACE(k.name);
        QStringList expected = {"times", "MVN_registry"};
        for (const auto &d : k.defaults)
            expected << QString::fromLatin1(d.first);
        k.run(false);
        EXPECT_EQ(names_in(k.key), expected);
        // An ordinary write must leave the order alone. After the restart the names come from the
        // file, so the order in the file is what is compared.
        k.run(true);
        restart();
        k.run(false);
        EXPECT_EQ(names_in(k.key), expected);
    }
}

// Unlike the main key, these keys count writes only, so a read leaves 7 as it is. A write turns
// 999998 into 999999, the highest count, and the next one wraps to 1.
TEST_F(StoreTest, WindowKeysCountTheirWritesAndWrap)
{
    struct Case {
        int times;
        bool write;
        int expected;
    };
    const Case cases[] = {{5, true, 6}, {7, false, 7}, {999998, true, 999999}, {999999, true, 1}};
    for (const WindowKey &k : window_keys()) {
        // Creates the key, so that the writes below are ordinary ones and not a first use, which
        // would set the counter to 1.
        k.run(false);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << k.name << " " << c.times << " " << c.write);
            put(k.key, "times", c.times);
            restart();
            k.run(c.write);
            EXPECT_EQ(stored(k.key, "times"), QVariant(c.expected));
        }
    }
}

// Each key is read once before it is written. Without that the write would count as a first use
// and store the defaults in place of the given values.
TEST_F(StoreTest, WindowKeysRoundTripTheirValues)
{
    TextWindowSettings t;
    text_window_registry(false, t);
    t = {11, 12, 13, 14};
    text_window_registry(true, t);
    ThumbsWindowSettings th;
    thumbs_window_registry(false, th);
    // The sizes lie inside the bounds of this key, such as 100 and up for the window and 30 to 320
    // for panel_w, so the read returns them unchanged.
    th = {21, 22, 123, 124, 125, 126, true, false};
    thumbs_window_registry(true, th);
    AviWindowSettings a;
    avi_window_registry(false, a);
    // The numbers all differ, so two fields exchanged on the way would show.
    a = {31, 32, 33, 34, 35, 36, true, 37, true};
    avi_window_registry(true, a);
    EXPECT_EQ(stored(kAvi, "isTiny"), QVariant(1));

    restart();
    TextWindowSettings t2;
    text_window_registry(false, t2);
    EXPECT_EQ(t2, t);
    ThumbsWindowSettings th2;
    thumbs_window_registry(false, th2);
    EXPECT_EQ(th2, th);
    AviWindowSettings a2;
    avi_window_registry(false, a2);
    EXPECT_EQ(a2, a);
}

// A size of zero or less does not take effect. After this write the music size reads back as the
// first-use 290 by 150 and the video height as 265, while the valid video width of 500 replaces
// the old one.
TEST_F(StoreTest, MediaWindowKeepsSizesThatAreWrittenAsZero)
{
    AviWindowSettings a;
    avi_window_registry(false, a);
    a.pos_width_music = 0;
    a.pos_height_music = -1;
    a.pos_width_video = 500;
    a.pos_height_video = 0;
    avi_window_registry(true, a);
    AviWindowSettings r;
    avi_window_registry(false, r);
    EXPECT_EQ(r.pos_width_music, 290);
    EXPECT_EQ(r.pos_height_music, 150);
    EXPECT_EQ(r.pos_width_video, 500);
    EXPECT_EQ(r.pos_height_video, 265);
}

// The text window's read reports success even when it breaks off, and the caller keeps a partly
// filled struct: with pos_width spoilt, left and top are read as 61 and 62, and 3 and 4 stay from
// the caller. The other two viewer keys return one error box with the registry's message.
TEST_F(StoreTest, WindowKeyReadErrorsAreSwallowedOnlyForTheTextWindow)
{
    struct Case {
        const char *what;
        QString key;
        const char *name;
        QVariant replaced;  // invalid: removed
        const char *told;  // the failure's text; null: no failure
    };
    // Names match in any case, so istiny overwrites the stored isTiny, and the failure's text
    // shows the spelling that the read asks for.
    const Case cases[] = {
        {"text missing", kText, "pos_width", QVariant(), nullptr},
        {"text wrong type", kText, "pos_width", QString("wide"), nullptr},
        {"thumbs missing", kThumbs, "panel_h", QVariant(), "Value 'panel_h' does not exist"},
        {"thumbs wrong type", kThumbs, "Stick_left", QString("yes"),
         "Invalid data type for 'Stick_left'"},
        {"avi missing", kAvi, "volumeset", QVariant(), "Value 'volumeset' does not exist"},
        {"avi wrong type", kAvi, "istiny", QString("no"), "Invalid data type for 'istiny'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(delete_registry_key().ok());
        for (const WindowKey &k : window_keys())
            k.run(false);
        // Planted so that values read before the failure differ from the 1 and 2 that the caller's
        // struct starts with.
        put(kText, "pos_left", 61);
        put(kText, "pos_top", 62);
        if (c.replaced.isValid())
            put(c.key, c.name, c.replaced);
        else
            drop(c.key, c.name);
        restart();

        engine::Outcome read;
        TextWindowSettings t{1, 2, 3, 4};
        if (c.key == kText) {
            read = text_window_registry(false, t);
        } else if (c.key == kThumbs) {
            ThumbsWindowSettings s;
            read = thumbs_window_registry(false, s);
        } else {
            AviWindowSettings s;
            read = avi_window_registry(false, s);
        }
        const engine::Boxes told = c.told ? engine::Boxes{{platform::BoxKind::Error, c.told}}
                                          : engine::Boxes{};
        EXPECT_EQ(read.ok(), c.told == nullptr);
        EXPECT_EQ(read.boxes, told);
        if (c.key == kText) {
            EXPECT_EQ(t, (TextWindowSettings{61, 62, 3, 4}));
        }
    }
}

// Each case replaces a stored value by one whose name has other capitals. The routine must find it
// when reading, and when writing it must change it in place: a second entry under its own spelling
// would raise the number of names.
TEST_F(StoreTest, ValueNamesMatchWhateverTheirCase)
{
    struct Case {
        QString key;
        QString spelled;   // the stored spelling
        QString canonical; // the name the routines use
        std::function<int()> read;
        std::function<void()> write;
    };
    const Case cases[] = {
        {kAvi, "ISTINY", "isTiny",
         [] {
             AviWindowSettings s;
             avi_window_registry(false, s);
             return int(s.isTiny);
         },
         [] {
             AviWindowSettings s;
             // The existing key is read first, so the write changes isTiny and passes the other
             // values on as they were.
             avi_window_registry(false, s);
             s.isTiny = false;
             avi_window_registry(true, s);
         }},
        {kMain, "CIPHER", "cipher",
         [] {
             MainSettings s;
             EXPECT_TRUE(main_registry(false, s).ok());
             return s.cipher;
         },
         [] {
             MainSettings s = MainSettings::defaults();
             save_main_registry(s);
         }},
        {kThumbs, "stick_LEFT", "Stick_left",
         [] {
             ThumbsWindowSettings s;
             thumbs_window_registry(false, s);
             return int(s.Stick_left);
         },
         [] {
             ThumbsWindowSettings s;
             thumbs_window_registry(true, s);
         }},
        {kOptions, "Pos_Left", "pos_left",
         [] {
             Options o;
             options_registry(false, o, QRect(), QSize());
             return o.pos_left;
         },
         [] {
             Options o;
             options_registry(true, o, QRect(), QSize());
         }},
        {kText, "POS_TOP", "pos_top",
         [] {
             TextWindowSettings s;
             text_window_registry(false, s);
             return s.pos_top;
         },
         [] {
             TextWindowSettings s;
             text_window_registry(true, s);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spelled.toStdString());
        ASSERT_TRUE(delete_registry_key().ok());
        first_start();
        for (const WindowKey &k : window_keys())
            k.run(false);
        // Creates the options key; first_start() and the loop above have made the others.
        Options o;
        options_registry(false, o, QRect(), QSize());
        const qsizetype count = names_in(c.key).size();
        // The old name has to go first. Writing over it would keep its spelling, and the case
        // would not test the other one.
        drop(c.key, c.canonical);
        put(c.key, c.spelled, 1);
        restart();
        // For the options key this also shows that Pos_Left is accepted as the mark of an existing
        // key.
        EXPECT_EQ(c.read(), 1);
        c.write();
        const QStringList names = names_in(c.key);
        EXPECT_EQ(names.size(), count);
        EXPECT_TRUE(names.contains(c.spelled)) << "the first spelling stays";
    }

    // A fresh media key stores the flag as "isTiny" and reads it as "istiny".
    ASSERT_TRUE(delete_registry_key().ok());
    AviWindowSettings a;
    avi_window_registry(false, a);
    a.isTiny = true;
    avi_window_registry(true, a);
    EXPECT_TRUE(names_in(kAvi).contains("isTiny"));
    AviWindowSettings r;
    avi_window_registry(false, r);
    EXPECT_TRUE(r.isTiny);
}

// ---- failures of the store itself

// Makes the registry file unwritable while the loaded copy stays readable.
class UnwritableStoreTest : public StoreTest {
protected:
    void break_store()
    {
        // The folder is blocked only now, after the test has filled and loaded the store. env is
        // passed in and has to outlive the block.
        blocked_.emplace(env);
        // Checks that the block took effect, since the failures expected later depend on it.
        ASSERT_TRUE(blocked_->blocked());
    }
    void TearDown() override
    {
        // The block is lifted first, while the environment it was built on still exists and before
        // the base class resets the cache.
        blocked_.reset();
        StoreTest::TearDown();
    }
    // Empty until break_store(), so the preparation in the test can still write.
    std::optional<test_support::BlockedConfigFolder> blocked_;
};

// The keys are created and loaded before the store breaks, so that the failures come from writing
// and not from missing values. main_registry() stores its counter even on a read, so a plain read
// of the main key fails as well.
TEST_F(UnwritableStoreTest, WriteFailuresReachTheCaller)
{
    first_start();
    MainSettings s;
    ASSERT_TRUE(main_registry(false, s).ok());
    for (const WindowKey &k : window_keys())
        k.run(false);
    Options o;
    options_registry(false, o, QRect(), QSize());
    break_store();

    // Nothing is shown: each failure comes back as one error box, its text
    // what the routine's comment says, then the registry's message.
    platform::ScriptedPrompter prompts;
    // The main read reports this fixed text alone and leaves out the registry's message.
    const QString unreadable =
        "One or more of the registry entries for MVN could not be read.\rThe application needs "
        "to be restarted.\r";
    struct Case {
        const char *what;
        std::function<engine::Outcome()> run;
        QString starts;  // the box's text begins with it, then "Failed to"
        bool whole;      // the box's text is starts alone
    };
    const Case cases[] = {
        {"main read", [] {
             MainSettings m;
             return main_registry(false, m);
         }, unreadable, true},
        {"main write", [] {
             MainSettings m;
             return main_registry(true, m);
         }, "", false},
        {"save_main_registry", [] { return save_main_registry(MainSettings::defaults()); }, "",
         false},
        {"options write", [] {
             Options x;
             return options_registry(true, x, QRect(), QSize());
         }, "The options could not be saved.\r", false},
        {"text read", [] {
             TextWindowSettings t;
             return text_window_registry(false, t);
         }, "", false},
        {"thumbs write", [] {
             ThumbsWindowSettings t;
             return thumbs_window_registry(true, t);
         }, "", false},
        {"avi write", [] {
             AviWindowSettings a;
             return avi_window_registry(true, a);
         }, "", false},
        {"write_docked_panels", [] { return write_docked_panels(true); }, "", false},
        {"clear_app_lock", [] { return clear_app_lock(); }, "", false},
        {"set_show_perilo", [] { return set_show_perilo("x"); }, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Outcome o = c.run();
        EXPECT_EQ(o.code, engine::Outcome::Code::Failed);
        // Ends the test here if the list is empty, because boxes[0] is used right below.
        ASSERT_EQ(o.boxes.size(), 1);
        EXPECT_EQ(o.boxes[0].kind, platform::BoxKind::Error);
        if (c.whole) {
            EXPECT_EQ(o.boxes[0].text, c.starts);
        } else {
            EXPECT_TRUE(o.boxes[0].text.startsWith(c.starts + "Failed to")) << o.boxes[0].text.toStdString();
        }
    }

    const engine::Boxes not_deleted{
        {platform::BoxKind::Error,
         "An error occured while trying to delete the registry key of the application."}};
    // Deleting fails with a fixed text of its own, without the registry's "Failed to" message that
    // the cases above look for.
    const engine::Outcome deleted = delete_registry_key();
    EXPECT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.boxes, not_deleted);
    MainSettings r;
    const engine::Outcome recovered = recover_main_registry(r, false);
    // The deletion is part of the rewrite, which cannot be stored: no box.
    EXPECT_FALSE(recovered.ok());
    EXPECT_TRUE(recovered.boxes.isEmpty());
    // The prompter has seen nothing during the whole test: the routines return their boxes and
    // leave showing them to the caller.
    EXPECT_TRUE(prompts.box_texts().isEmpty());
}

}  // namespace
