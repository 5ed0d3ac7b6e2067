/*
 * Checks how ProgramSettings keeps its values in memory, exchanges them with the registry store,
 * and reports changes through its changed signal. Tests that go through the store write with one
 * object, reset the registry cache, then read with a second object, so a pass depends on what was
 * stored. The remaining tests use only the object in memory: whole-value reads under concurrent
 * writes, the content and number of announcements, the bounds on wipe passes, and delivery across
 * threads.
 */
#include "settings/program_settings.h"
#include "settings/shell_integration.h"

#include "platform/registry.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QSize>
#include <QTest>
#include <QThread>

#include <atomic>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

using platform::Registry;
using settings::MainSettings;
using settings::Options;
using settings::ProgramSettings;

namespace {

class ProgramSettingsTest : public ::testing::Test {
protected:
    ProgramSettingsTest()
    {
        // env is a member, so it is built before this body and destroyed after the destructor's.
        // Both resets therefore run inside the isolated environment, and no cached state passes
        // from one test to the next.
        Registry::reset_cache();
    }
    ~ProgramSettingsTest() override { Registry::reset_cache(); }

    // A stored integer of key, or -1 when it cannot be read.
    static int stored(const QString &key, const QString &name)
    {
        Registry reg;
        // A key that does not open and a value that is not ok both give -1, so a missing entry
        // cannot pass for the stored 0 that some tests expect.
        if (!reg.open_key(key, false))
            return -1;
        const platform::RegistryValue<int> v = reg.integer(name);
        return v.ok() ? v.value : -1;
    }

    test_support::IsolatedEnvironment env;
};

TEST_F(ProgramSettingsTest, StartsAtTheFirstUseValues)
{
    // Neither read_main nor read_options is called, so these are the values of a freshly
    // constructed object.
    const ProgramSettings s;
    EXPECT_TRUE(s.get(&MainSettings::exclude_lnk));
    EXPECT_EQ(s.get(&MainSettings::sort_type), 0);
    EXPECT_EQ(s.get(&MainSettings::wipe_loop), 1);
    EXPECT_EQ(s.get(&MainSettings::cipher), 1);
    EXPECT_EQ(s.get(&Options::s_delay), 5);
    EXPECT_TRUE(s.get(&Options::read_only_ask));
    EXPECT_FALSE(s.get(&Options::nice_look));
    EXPECT_FALSE(s.sort_ascending());
    EXPECT_FALSE(s.save_on_exit());
}

TEST_F(ProgramSettingsTest, TheMainKeyIsReadIntoTheValuesAndSavedFromThem)
{
    {
        ProgramSettings first;
        ASSERT_TRUE(first.read_main().ok());  // the first use writes the defaults
        EXPECT_EQ(first.main(), MainSettings::defaults());
        first.set(&MainSettings::exclude_lnk, false);
        first.set(&MainSettings::sort_type, 2);
        first.set(&MainSettings::dir, QStringLiteral("/tmp/"));
        ASSERT_TRUE(first.save_main().ok());
    }
    EXPECT_EQ(stored("software\\Morvane", "exclude_lnk"), 0);
    EXPECT_EQ(stored("software\\Morvane", "sort_type"), 2);

    Registry::reset_cache();
    ProgramSettings next;
    ASSERT_TRUE(next.read_main().ok());
    EXPECT_FALSE(next.get(&MainSettings::exclude_lnk));
    EXPECT_EQ(next.get(&MainSettings::sort_type), 2);
    EXPECT_EQ(next.get(&MainSettings::dir), QStringLiteral("/tmp/"));
}

TEST_F(ProgramSettingsTest, AFirstUseOfTheOptionsKeyTakesOnlyThePlace)
{
    const QRect main(0, 0, 600, 500);
    const QSize own(340, 280);
    {
        ProgramSettings first;
        // Both values differ from the starting false and 5, so the test can tell whether
        // read_options kept or replaced them.
        first.set(&Options::nice_look, true);
        first.set(&Options::s_delay, 9);
        ASSERT_TRUE(first.read_options(main, own).ok());
        const Options placed = Options::first_use(main, own);
        EXPECT_EQ(first.get(&Options::pos_left), placed.pos_left);
        EXPECT_EQ(first.get(&Options::pos_top), placed.pos_top);
        EXPECT_TRUE(first.get(&Options::nice_look)) << "kept";
        // Memory and store disagree at this point: the object holds true, the key 0. Only the
        // write_options below brings the kept values into the store.
        EXPECT_EQ(stored("software\\Morvane\\options", "nice_look"), 0) << "the default is stored";
        ASSERT_TRUE(first.write_options(main, own).ok());
    }
    Registry::reset_cache();
    ProgramSettings next;
    // The key exists now, so its values are taken. A new object starts at false and 5, so true and
    // 9 can only come from the store.
    ASSERT_TRUE(next.read_options(main, own).ok());
    EXPECT_TRUE(next.get(&Options::nice_look));
    EXPECT_EQ(next.get(&Options::s_delay), 9);
}

// Workers read settings while the window writes them: a reader sees one
// whole set of values or the other, never a mix or a torn text.
TEST_F(ProgramSettingsTest, ReadersOnOtherThreadsSeeWholeValues)
{
    // The two sets differ in all three fields assigned here, and their texts in length, so a
    // mixture of them equals neither.
    MainSettings a;
    a.dir = QStringLiteral("/a/");
    a.sort_type = 0;
    a.exclude_lnk = true;
    MainSettings b;
    b.dir = QStringLiteral("/a/much/longer/folder/name/that/needs/its/own/buffer/");
    b.sort_type = 2;
    b.exclude_lnk = false;

    ProgramSettings s;
    // Set before the readers start, so that a and b are the only sets they can meet.
    s.set_main(a);
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!done) {
                const MainSettings m = s.main();
                if (!(m == a || m == b))
                    ++mixed;
                // A write may fall between the two reads, so dir is compared with both sets and
                // not with m.dir.
                const QString dir = s.get(&MainSettings::dir);
                if (dir != a.dir && dir != b.dir)
                    ++mixed;
            }
        });
    // Even turns write b and odd ones a, so the first write already replaces the a set above.
    for (int i = 0; i < 20000; ++i)
        s.set_main(i % 2 ? a : b);
    done = true;
    // The readers use s, a, b and mixed by reference, so they must end before the count is checked
    // and those locals go away.
    for (std::thread &r : readers)
        r.join();
    EXPECT_EQ(mixed, 0);
}

// Every change says what changed; a value set to what it holds says nothing.
TEST_F(ProgramSettingsTest, AChangeAnnouncesWhatChanged)
{
    // The four flags are the answers expected from has() for the fields of the same names.
    struct Case {
        const char *what;
        std::function<void(ProgramSettings &)> change;
        bool nice_look, s_delay, wipe_loop, dir;
    };
    MainSettings two_values;
    two_values.wipe_loop = 2;
    two_values.dir = QStringLiteral("/elsewhere/");
    const Case cases[] = {
        {"one option", [](ProgramSettings &s) { s.set(&Options::nice_look, true); }, true, false, false, false},
        {"one main value", [](ProgramSettings &s) { s.set(&MainSettings::wipe_loop, 3); }, false, false, true,
         false},
        {"a whole key", [&](ProgramSettings &s) { s.set_main(two_values); }, false, false, true, true},
        {"all options", [](ProgramSettings &s) {
             Options o;
             o.s_delay = 9;
             s.set_options(o);
         }, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSettings s;
        std::vector<settings::SettingsChanges> seen;
        // With no receiver object the lambda runs directly in the emitting call, so seen is up to
        // date as soon as change returns.
        QObject::connect(&s, &ProgramSettings::changed, [&](const settings::SettingsChanges &w) { seen.push_back(w); });
        c.change(s);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].has(&Options::nice_look), c.nice_look);
        EXPECT_EQ(seen[0].has(&Options::s_delay), c.s_delay);
        EXPECT_EQ(seen[0].has(&MainSettings::wipe_loop), c.wipe_loop);
        EXPECT_EQ(seen[0].has(&MainSettings::dir), c.dir);
        // No case touches cipher, so this catches an announcement that simply names everything.
        EXPECT_FALSE(seen[0].has(&MainSettings::cipher));
        c.change(s);
        EXPECT_EQ(seen.size(), 1u) << "the same values again change nothing";
    }
}

// A window that edits the values holds their announcement until it is done:
// one signal then, with everything that changed meanwhile.
TEST_F(ProgramSettingsTest, HeldChangesAreAnnouncedOnceByTheLastRelease)
{
    ProgramSettings s;
    std::vector<settings::SettingsChanges> seen;
    QObject::connect(&s, &ProgramSettings::changed, [&](const settings::SettingsChanges &w) { seen.push_back(w); });
    // Holds nest: after two of them the first release must stay silent and the second one
    // announces.
    s.hold_changes();
    s.hold_changes();
    s.set(&Options::nice_look, true);
    s.set(&MainSettings::cipher, 4);
    s.release_changes();
    EXPECT_TRUE(seen.empty());
    s.release_changes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].has(&Options::nice_look));
    EXPECT_TRUE(seen[0].has(&MainSettings::cipher));
    EXPECT_FALSE(seen[0].has(&Options::s_delay));

    // If the surplus release were counted, the next hold would only cancel it, and the two sets
    // below would be announced separately.
    s.release_changes();  // one too many does nothing
    s.hold_changes();
    // nice_look is true from the first half, so this pair ends where it began.
    s.set(&Options::nice_look, false);
    s.set(&Options::nice_look, true);
    s.release_changes();
    EXPECT_EQ(seen.size(), 2u) << "a value changed and changed back is still announced";
    s.set(&Options::s_delay, 12);
    EXPECT_EQ(seen.size(), 3u) << "released: announced at once again";
}

// Every road in (a value, a whole key, the store) brings the wipe passes
// within the options window's range.
TEST_F(ProgramSettingsTest, WipePassesAreBoundedOnTheWayIn)
{
    // Each pair is an input and the value kept: the range is 1 to 4, so -2 and 0 become 1, while 5
    // and INT_MAX become 4.
    const std::pair<int, int> cases[] = {{-2, 1}, {0, 1}, {2, 2}, {4, 4}, {5, 4}, {INT_MAX, 4}};
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value);
        ProgramSettings s;
        s.set(&MainSettings::wipe_loop, value);
        EXPECT_EQ(s.get(&MainSettings::wipe_loop), expected);
        MainSettings m;
        m.wipe_loop = value;
        s.set_main(m);
        EXPECT_EQ(s.main().wipe_loop, expected);
    }
}

// A change made on a worker thread reaches a receiver of the window thread
// through its event loop.
TEST_F(ProgramSettingsTest, AChangeOnAnotherThreadIsQueuedToTheWindowThread)
{
    ProgramSettings s;
    QObject receiver;
    bool nice_look = false;
    bool on_window_thread = false;
    // Naming receiver as context ties the lambda to its thread. The signal comes from the worker,
    // so the call is queued, and the plain bools are written only on the window thread.
    QObject::connect(&s, &ProgramSettings::changed, &receiver, [&](const settings::SettingsChanges &w) {
        nice_look = w.has(&Options::nice_look);
        on_window_thread = QThread::currentThread() == receiver.thread();
    });
    std::thread worker([&] { s.set(&Options::nice_look, true); });
    worker.join();
    // Joining the worker delivers nothing; the queued call runs while this wait processes events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nice_look; }, 10000));
    EXPECT_TRUE(on_window_thread);
}

}  // namespace
