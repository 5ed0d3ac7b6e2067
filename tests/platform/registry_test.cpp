/*
 * Checks the settings store end to end: where its folder lies, how typed values survive a round
 * trip through the .reg files, which faults are reported, and when a file is written. Registry
 * objects in one process share a cache, and the environment decides which folder is used, so the
 * fixture empties the cache around each of its tests. Inside a test, reset_cache() stands for a
 * program restart: what is read afterwards has to come from disk. The last tests count file
 * writes, to pin down how change sets nest, postpone and merge their stores.
 */
#include "platform/registry.h"

#include "support/file_writes.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <climits>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Sets (or with a null value, unsets) an environment variable for a scope.
class EnvVar {
public:
    // The pointer is kept without copying the text, so the name must outlive the object; callers
    // here pass string literals. Objects in one scope are undone in reverse order of declaration.
    EnvVar(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name))
    {
        // This has to be asked before the variable is changed below. The saved bytes alone cannot
        // tell an unset variable from one set to an empty text.
        had_ = qEnvironmentVariableIsSet(name);
        // isNull() is true for a default-built QByteArray but not for one that was given an empty
        // text, so the two lead to different branches.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvVar()
    {
        // A variable that was unset at the start is unset again instead of being left behind as an
        // empty one.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_ = false;
};

// GoogleTest builds a new fixture for each test and destroys it after TearDown(), so env_ is in
// place during both cache resets. Variables that a test body overrides locally are already
// restored when TearDown() runs.
class RegistryTest : public ::testing::Test {
protected:
    // Data cached by an earlier test belongs to that test's folder; without the reset, this test
    // could read it instead of its own files.
    void SetUp() override { Registry::reset_cache(); }
    void TearDown() override { Registry::reset_cache(); }

    // The default name is the file behind a Registry built without a root argument; the other
    // roots pass their own file name.
    QString hive_file(const QString &name = QStringLiteral("local_machine.reg")) const
    {
        return env_.config_dir() + QLatin1Char('/') + name;
    }

    test_support::IsolatedEnvironment env_;
};

// Runs fn and turns the RegistryError it raises into its kind, so that a test can compare it with
// EXPECT_EQ. An exception of another type is not caught here and fails the test through
// GoogleTest.
RegistryError::Kind error_kind(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const RegistryError &e) {
        return e.kind();
    }
    // The failure is recorded before returning, because the value below is a real kind: a caller
    // expecting NoOpenKey would otherwise pass although nothing was raised.
    ADD_FAILURE() << "no RegistryError raised";
    return RegistryError::Kind::NoOpenKey;
}

}  // namespace

TEST(ConfigDir, FollowsTheEnvironment)
{
    struct Case {
        QByteArray morvane, xdg, home;
        QString expected;
    };
    // The rows show the precedence: the program's own variable first, then XDG_CONFIG_HOME, then
    // .config under HOME. The last two add a morvane folder; the first is used as given. The
    // result ends in exactly one slash, whether or not the variable had one. A relative XDG path
    // is passed over, so relative/dir with /home/bob gives /home/bob/.config/morvane/.
    const Case cases[] = {
        {"/srv/cfg", "/x", "/home/ann", "/srv/cfg/"},
        {"/srv/cfg/", QByteArray(), "/home/ann", "/srv/cfg/"},
        {QByteArray(), "/home/ann/.cfg", "/home/ann", "/home/ann/.cfg/morvane/"},
        {QByteArray(), QByteArray(), "/home/ann", "/home/ann/.config/morvane/"},
        {"", "relative/dir", "/home/bob", "/home/bob/.config/morvane/"},
    };
    for (const Case &c : cases) {
        EnvVar m("MORVANE_CONFIG_DIR", c.morvane);
        EnvVar x("XDG_CONFIG_HOME", c.xdg);
        EnvVar h("HOME", c.home);
        EXPECT_EQ(config_dir(), c.expected) << c.morvane.constData() << " " << c.xdg.constData();
    }
}

TEST_F(RegistryTest, TypesSurviveARestart)
{
    {
        Registry r;
        ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane\\options"), true));
        r.write_integer(QStringLiteral("wipe_passes"), 3);
        r.write_string(QStringLiteral("last_dir"), QStringLiteral("/home/ann/"));
        // A text made of digits shows that the type is stored with the value: after the restart it
        // must still be a text and refuse to be read as an integer.
        r.write_string(QStringLiteral("digits"), QStringLiteral("12"));
        r.write_bool(QStringLiteral("app_lock"), true);
    }
    // The first pass reads through the shared cache with a second object; the second pass drops
    // the cache, so the same checks run on what was parsed from the file.
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "second object");
        if (restart)
            Registry::reset_cache();
        Registry r;
        ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane\\options"), false));
        EXPECT_EQ(r.read_integer(QStringLiteral("wipe_passes")), 3);
        EXPECT_EQ(r.read_string(QStringLiteral("last_dir")), QStringLiteral("/home/ann/"));
        EXPECT_EQ(r.read_string(QStringLiteral("digits")), QStringLiteral("12"));
        EXPECT_TRUE(r.read_bool(QStringLiteral("app_lock")));
        EXPECT_EQ(error_kind([&] { r.read_integer(QStringLiteral("digits")); }),
                  RegistryError::Kind::WrongType);
        EXPECT_EQ(error_kind([&] { r.read_string(QStringLiteral("wipe_passes")); }),
                  RegistryError::Kind::WrongType);
    }
}

TEST_F(RegistryTest, ValuesRoundTripExactly)
{
    // Each text holds something a line-based file format could trip over: outer blanks, quotes,
    // backslashes, line breaks, a line that looks like a key header or a typed value, a comment
    // sign, and letters outside ASCII.
    const QString texts[] = {
        QString(), QStringLiteral(" padded "), QStringLiteral("quote \" and back\\slash\\"),
        QStringLiteral("two\nlines\r\n"), QStringLiteral("[not a key]"), QStringLiteral("a=b; c"),
        QStringLiteral("\"dword:00000001\""), QStringLiteral("Ünïcödé €"),
    };
    // The signed limits and -1 must come back with their sign, although the file holds integers as
    // hexadecimal digits.
    const int numbers[] = {0, 1, -1, INT_MAX, INT_MIN, 0x7F00FF00};
    {
        Registry r;
        ASSERT_TRUE(r.open_key(QStringLiteral("k"), true));
        // The index makes each name unique, while the quotes, the equals sign and, further down,
        // the closing bracket test that value names are escaped as well as values.
        int i = 0;
        for (const QString &t : texts)
            r.write_string(QStringLiteral("s%1 \"x\"=").arg(i++), t);
        i = 0;
        for (int n : numbers)
            r.write_integer(QStringLiteral("n%1]").arg(i++), n);
    }
    Registry::reset_cache();
    Registry r;
    ASSERT_TRUE(r.open_key(QStringLiteral("k"), false));
    int i = 0;
    for (const QString &t : texts)
        EXPECT_EQ(r.read_string(QStringLiteral("s%1 \"x\"=").arg(i++)), t) << i;
    i = 0;
    for (int n : numbers)
        EXPECT_EQ(r.read_integer(QStringLiteral("n%1]").arg(i++)), n);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    {
        Registry r;
        ASSERT_TRUE(r.open_key(QStringLiteral("Software\\Morvane\\TextWindow"), true));
        r.write_integer(QStringLiteral("Left"), 10);
    }
    Registry::reset_cache();
    Registry r;
    // Opening without creation succeeds here only if both the letter case and the kind of slash
    // are ignored when the path is matched.
    ASSERT_TRUE(r.open_key(QStringLiteral("SOFTWARE/morvane/textwindow"), false));
    EXPECT_EQ(r.read_integer(QStringLiteral("LEFT")), 10);
    r.write_integer(QStringLiteral("left"), 20);
    // Replacing an integer by a text under another spelling must reuse the one entry. The list
    // below therefore still has a single name, in the spelling of the first write.
    r.write_string(QStringLiteral("LEFT"), QStringLiteral("now a text"));
    EXPECT_EQ(r.value_names(), QStringList{QStringLiteral("Left")});
    EXPECT_EQ(r.read_string(QStringLiteral("Left")), QStringLiteral("now a text"));
    EXPECT_TRUE(r.value_exists(QStringLiteral("lEfT")));

    ASSERT_TRUE(r.open_key(QStringLiteral("software\\MORVANE"), false));
    EXPECT_EQ(r.subkey_names(), QStringList{QStringLiteral("TextWindow")});
    // An empty path opens the root itself, whose subkeys are the top-level keys.
    ASSERT_TRUE(r.open_key(QString(), false));
    EXPECT_EQ(r.subkey_names(), QStringList{QStringLiteral("Software")});
    // Separators at either end of a path do not count as empty key names.
    EXPECT_TRUE(r.key_exists(QStringLiteral("\\software\\morvane\\")));
}

TEST_F(RegistryTest, ReadErrorsAreToldApart)
{
    Registry r;
    EXPECT_EQ(error_kind([&] { r.read_integer(QStringLiteral("x")); }), RegistryError::Kind::NoOpenKey);
    EXPECT_EQ(error_kind([&] { r.write_integer(QStringLiteral("x"), 1); }),
              RegistryError::Kind::NoOpenKey);
    // A failed open without creation must leave no key behind, which the next check confirms.
    EXPECT_FALSE(r.open_key(QStringLiteral("software\\missing"), false));
    EXPECT_FALSE(r.key_exists(QStringLiteral("software\\missing")));

    ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane"), true));
    r.write_string(QStringLiteral("text"), QStringLiteral("abc"));
    struct Case {
        const char *name;
        bool integer;
        RegistryError::Kind kind;
    };
    const Case cases[] = {
        {"absent", true, RegistryError::Kind::MissingValue},
        {"absent", false, RegistryError::Kind::MissingValue},
        {"text", true, RegistryError::Kind::WrongType},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(error_kind([&] {
                      if (c.integer)
                          r.read_integer(name);
                      else
                          r.read_string(name);
                  }),
                  c.kind)
            << c.name;
    }
    EXPECT_EQ(error_kind([&] { r.read_bool(QStringLiteral("text")); }), RegistryError::Kind::WrongType);
    // Closing brings back the state before the first open: the value still exists, but the object
    // has no key to look it up in.
    r.close_key();
    EXPECT_EQ(error_kind([&] { r.read_string(QStringLiteral("text")); }),
              RegistryError::Kind::NoOpenKey);
}

// The status forms report what the raising forms raise, and throw nothing.
TEST_F(RegistryTest, StatusFormsReportTheFaultInsteadOfRaising)
{
    Registry r;
    EXPECT_EQ(r.integer(QStringLiteral("x")).status.fault, platform::RegistryFault::NoOpenKey);
    EXPECT_EQ(r.set_text(QStringLiteral("x"), QStringLiteral("y")).fault,
              platform::RegistryFault::NoOpenKey);
    EXPECT_EQ(r.remove_value(QStringLiteral("x")).status.fault, platform::RegistryFault::NoOpenKey);

    ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane"), true));
    ASSERT_TRUE(r.set_text(QStringLiteral("text"), QStringLiteral("abc")).ok());
    ASSERT_TRUE(r.set_flag(QStringLiteral("flag"), true).ok());
    EXPECT_EQ(r.text(QStringLiteral("text")).value, QStringLiteral("abc"));
    // A flag is stored as an integer, so true reads back as 1 through the integer form.
    EXPECT_EQ(r.integer(QStringLiteral("flag")).value, 1);
    EXPECT_TRUE(r.flag(QStringLiteral("flag")).value);

    const platform::RegistryValue<int> wrong = r.integer(QStringLiteral("text"));
    EXPECT_EQ(wrong.status.fault, platform::RegistryFault::WrongType);
    // Both a wrong type and a missing value count as unreadable, so a caller can fall back to a
    // default without telling them apart.
    EXPECT_TRUE(wrong.status.unreadable());
    EXPECT_EQ(wrong.status.message, QStringLiteral("Invalid data type for 'text'"));
    const platform::RegistryValue<QString> missing = r.text(QStringLiteral("absent"));
    EXPECT_EQ(missing.status.fault, platform::RegistryFault::MissingValue);
    EXPECT_TRUE(missing.status.unreadable());

    // The returned value says whether something was removed. Removing it a second time gives
    // false, which is separate from the status that reports faults.
    EXPECT_TRUE(r.remove_value(QStringLiteral("text")).value);
    EXPECT_FALSE(r.remove_value(QStringLiteral("text")).value);
    r.close_key();
    EXPECT_TRUE(r.remove_key(QStringLiteral("software\\Morvane")).value);
    EXPECT_FALSE(r.remove_key(QStringLiteral("software\\Morvane")).value);
    EXPECT_FALSE(r.key_exists(QStringLiteral("software\\Morvane")));

    // A change set that cannot store its file says so when it ends.
    ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane"), true));
    {
        test_support::ScratchDir scratch;
        const QString folder = scratch.file(QStringLiteral("cfg"));
        EnvVar moved("MORVANE_CONFIG_DIR", folder.toUtf8());
        // The cache is dropped after the variable has changed, so that moved_reg loads from the
        // new folder and not from data read under the old one.
        Registry::reset_cache();
        Registry moved_reg;
        ASSERT_TRUE(moved_reg.open_key(QStringLiteral("software"), true));
        // The key must be open before the folder is replaced by a file; otherwise open_key() would
        // fail and the delayed store would not be reached.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        scratch.write(QStringLiteral("cfg"), "not a folder");
        platform::RegistryChangeSet changes;
        // Inside a change set the write touches memory alone, so it succeeds even though the
        // folder is gone. The fault appears when finish() tries to store the file.
        EXPECT_TRUE(moved_reg.set_integer(QStringLiteral("n"), 1).ok());
        const platform::RegistryStatus ended = changes.finish();
        EXPECT_EQ(ended.fault, platform::RegistryFault::WriteFailed);
        EXPECT_FALSE(ended.message.isEmpty());
        EXPECT_TRUE(changes.finish().ok());  // ended once
    }
    // By now the scope has restored the variable, so the next load uses the fixture's folder
    // again.
    Registry::reset_cache();
}

TEST_F(RegistryTest, DeleteKeyRemovesItsSubkeys)
{
    Registry r;
    ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane\\options"), true));
    r.write_integer(QStringLiteral("a"), 1);
    ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane\\AviWindow\\deeper"), true));
    r.write_integer(QStringLiteral("b"), 2);
    // This name begins with the name of the deleted key. It must survive, which rules out matching
    // subkeys by a bare text prefix without the separator.
    ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane2"), true));
    r.write_integer(QStringLiteral("kept"), 3);

    EXPECT_TRUE(r.delete_key(QStringLiteral("SOFTWARE\\morvane")));
    EXPECT_FALSE(r.delete_key(QStringLiteral("software\\Morvane")));
    EXPECT_FALSE(r.delete_key(QString()));  // the root stays

    // The remaining checks read the file, so they prove that the deletion was stored and not just
    // made in memory.
    Registry::reset_cache();
    Registry again;
    EXPECT_FALSE(again.key_exists(QStringLiteral("software\\Morvane")));
    EXPECT_FALSE(again.key_exists(QStringLiteral("software\\Morvane\\options")));
    EXPECT_FALSE(again.key_exists(QStringLiteral("software\\Morvane\\AviWindow\\deeper")));
    ASSERT_TRUE(again.open_key(QStringLiteral("software\\Morvane2"), false));
    EXPECT_EQ(again.read_integer(QStringLiteral("kept")), 3);
}

TEST_F(RegistryTest, DeleteValue)
{
    Registry r;
    ASSERT_TRUE(r.open_key(QStringLiteral("k"), true));
    r.write_integer(QStringLiteral("Gone"), 1);
    r.write_integer(QStringLiteral("Stays"), 2);
    EXPECT_TRUE(r.delete_value(QStringLiteral("gone")));
    EXPECT_FALSE(r.delete_value(QStringLiteral("gone")));
    Registry::reset_cache();
    // The same object is used after the reset: its open key stays valid and is looked up again in
    // the freshly loaded data.
    EXPECT_FALSE(r.value_exists(QStringLiteral("Gone")));
    EXPECT_EQ(r.value_names(), QStringList{QStringLiteral("Stays")});
}

TEST_F(RegistryTest, RootsAreSeparateFiles)
{
    Registry machine(RegistryRoot::LocalMachine);
    Registry classes(RegistryRoot::ClassesRoot);
    Registry user(RegistryRoot::CurrentUser);
    ASSERT_TRUE(classes.open_key(QStringLiteral(".mvn"), true));
    // An empty value name is a legal name of its own, and it has to survive the reload further
    // down.
    classes.write_string(QString(), QStringLiteral("Morvane.File"));
    ASSERT_TRUE(user.open_key(QStringLiteral("Control Panel\\Desktop"), true));
    user.write_string(QStringLiteral("Wallpaper"), QStringLiteral("/home/ann/w.bmp"));

    EXPECT_FALSE(machine.key_exists(QStringLiteral(".mvn")));
    EXPECT_FALSE(user.key_exists(QStringLiteral(".mvn")));
    EXPECT_TRUE(QFile::exists(hive_file(QStringLiteral("classes_root.reg"))));
    EXPECT_TRUE(QFile::exists(hive_file(QStringLiteral("current_user.reg"))));
    Registry::reset_cache();
    ASSERT_TRUE(classes.open_key(QStringLiteral(".MVN"), false));
    EXPECT_EQ(classes.read_string(QString()), QStringLiteral("Morvane.File"));
}

TEST_F(RegistryTest, WritesThatCannotReachTheDiskRaiseAndChangeNothing)
{
    // Root ignores permission bits, so the folder is replaced by a regular
    // file once the settings have been read.
    test_support::ScratchDir scratch;
    const QString folder = scratch.file(QStringLiteral("cfg"));
    // This must precede the first open_key(), which loads the settings. SetUp() has already
    // emptied the cache, so no reset is needed here.
    EnvVar moved("MORVANE_CONFIG_DIR", folder.toUtf8());
    Registry r;
    ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane"), true));
    r.write_integer(QStringLiteral("kept"), 1);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    scratch.write(QStringLiteral("cfg"), "not a folder");

    EXPECT_EQ(error_kind([&] { r.write_integer(QStringLiteral("new"), 2); }),
              RegistryError::Kind::WriteFailed);
    // Memory is put back when the store fails: kept still reads as 1, not 5, and new does not
    // exist. Otherwise this run would show values that the next one would not find.
    EXPECT_EQ(error_kind([&] { r.write_integer(QStringLiteral("kept"), 5); }),
              RegistryError::Kind::WriteFailed);
    EXPECT_FALSE(r.value_exists(QStringLiteral("new")));
    EXPECT_EQ(r.read_integer(QStringLiteral("kept")), 1);
    // Creating a key also needs a store, but open_key() reports the failure as false where the
    // write and delete calls raise.
    EXPECT_FALSE(r.open_key(QStringLiteral("software\\other"), true));
    EXPECT_EQ(error_kind([&] { r.delete_key(QStringLiteral("software\\Morvane")); }),
              RegistryError::Kind::WriteFailed);

    // With the cache gone the settings must be loaded anew through a path that runs below a
    // regular file, and creation has to fail there too.
    Registry::reset_cache();
    Registry under_a_file;
    EXPECT_FALSE(under_a_file.open_key(QStringLiteral("software"), true));
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder where the file should be: it cannot be read as settings.
    ASSERT_TRUE(QDir().mkpath(hive_file()));
    Registry r;
    // Treating an unreadable file as an empty one would let the first store overwrite settings
    // that are still there, so the open itself must fail.
    EXPECT_FALSE(r.open_key(QStringLiteral("software"), true));
    EXPECT_TRUE(QFileInfo(hive_file()).isDir());
}

TEST_F(RegistryTest, TheFileIsPrivateAndWhole)
{
    Registry r;
    ASSERT_TRUE(r.open_key(QStringLiteral("k"), true));
    r.write_string(QStringLiteral("v"), QStringLiteral("text"));
    const QFileInfo info(hive_file());
    // Masks out the read and write bits of group and others; the result must be empty. The owner's
    // own bits are not compared.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                    QFile::WriteOther),
              QFile::Permissions());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(env_.config_dir()).entryList(QDir::Files), QStringList{"local_machine.reg"});
}

TEST_F(RegistryTest, AKeyDeletedWhileOpenIsMadeAgainByAWrite)
{
    Registry a, b;
    ASSERT_TRUE(a.open_key(QStringLiteral("Software\\Morvane\\Options"), true));
    a.write_integer(QStringLiteral("x"), 1);
    ASSERT_TRUE(b.delete_key(QStringLiteral("software")));
    // Object a still counts as having a key open, so the read reports a missing value and not
    // NoOpenKey.
    EXPECT_EQ(error_kind([&] { a.read_integer(QStringLiteral("x")); }),
              RegistryError::Kind::MissingValue);
    // The write has to rebuild the whole path, parents included, since b removed it from the top.
    a.write_integer(QStringLiteral("y"), 2);
    ASSERT_TRUE(b.open_key(QStringLiteral("software"), false));
    EXPECT_EQ(b.subkey_names(), QStringList{QStringLiteral("Morvane")});
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 6, kValues = 25;
    std::vector<std::thread> threads;
    // Six threads share two keys through t % 2, so three writers meet in each key and all six in
    // one file. Names carry the thread and the index, and thread 5 ends with v5_24 = 5024, so a
    // lost or mixed-up write shows.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            Registry r;
            // A thread that gives up here leaves its values unwritten, and the reads after the
            // join then fail the test.
            if (!r.open_key(QStringLiteral("threads\\t%1").arg(t % 2), true))
                return;
            for (int i = 0; i < kValues; ++i)
                r.write_integer(QStringLiteral("v%1_%2").arg(t).arg(i), t * 1000 + i);
        });
    for (auto &th : threads)
        th.join();
    // Dropping the cache makes the check cover the file, which later stores could have overwritten
    // with older contents.
    Registry::reset_cache();
    Registry r;
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(r.open_key(QStringLiteral("threads\\t%1").arg(t % 2), false));
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(r.read_integer(QStringLiteral("v%1_%2").arg(t).arg(i)), t * 1000 + i);
    }
}

// A start counts itself in memory (a set that ends with Keep); the count
// goes to the file with the run's next store of that file, or at exit.
TEST_F(RegistryTest, KeptChangesWaitForTheNextStoreOfTheirFile)
{
    const QString key = QStringLiteral("software\\Morvane");
    {
        Registry r;
        ASSERT_TRUE(r.open_key(key, true));
        r.write_integer(QStringLiteral("times"), 1);
        // The key in the other root is made before the watching starts, so that it can be opened
        // later without creation.
        Registry classes(RegistryRoot::ClassesRoot);
        ASSERT_TRUE(classes.open_key(QStringLiteral(".mvn"), true));
    }
    test_support::FileWrites writes(env_.config_dir(), QStringLiteral("local_machine.reg"));
    ASSERT_TRUE(writes.watching());
    // Reads the number straight from the file, past the cache. The searched text is 14 characters
    // long and eight hexadecimal digits follow it; -1 means that the value is not in the file.
    const auto stored_times = [&] {
        const QByteArray text = test_support::ScratchDir::read(hive_file());
        const qsizetype at = text.indexOf("\"times\"=dword:");
        return at < 0 ? -1 : text.mid(at + 14, 8).toInt(nullptr, 16);
    };
    Registry r;
    ASSERT_TRUE(r.open_key(key, false));
    const auto count_start = [&](int times) {
        RegistryChangeSet counted(RegistryChangeSet::Ending::Keep);
        // The reader's own set inside it writes nothing either.
        RegistryChangeSet reader;
        r.write_integer(QStringLiteral("times"), times);
        // The sets end from the inside out. The inner one leaves its change to the outer one, and
        // that one, ending with Keep, holds it in memory.
        reader.commit();
        counted.commit();
    };

    // From here memory says 2 while the file still says 1.
    count_start(2);
    EXPECT_EQ(writes.take(), 0);
    EXPECT_EQ(r.read_integer(QStringLiteral("times")), 2) << "readers in this run see it";
    // Sets that change nothing, or only another file, leave it waiting.
    {
        RegistryChangeSet nothing;
        // The value equals the one in memory, though not the one on disk. It counts as unchanged,
        // so this set gives no reason to store the waiting 2.
        r.write_integer(QStringLiteral("times"), 2);
        nothing.commit();
        RegistryChangeSet other;
        Registry classes(RegistryRoot::ClassesRoot);
        ASSERT_TRUE(classes.open_key(QStringLiteral(".mvn"), false));
        classes.write_string(QString(), QStringLiteral("mvn_file"));
        other.commit();
    }
    EXPECT_EQ(writes.take(), 0);
    EXPECT_EQ(stored_times(), 1);
    // A change of the same file stores it whole, once.
    {
        RegistryChangeSet window;
        // The count is not touched here, yet it reaches the file, because a store writes all of
        // the file's values.
        r.write_integer(QStringLiteral("pos_left"), 7);
        window.commit();
    }
    EXPECT_EQ(writes.take(), 1);
    EXPECT_EQ(stored_times(), 2);
    EXPECT_TRUE(store_pending_changes().ok());
    EXPECT_EQ(writes.take(), 0) << "nothing left to store";

    count_start(3);
    r.write_integer(QStringLiteral("pos_left"), 8);
    EXPECT_EQ(writes.take(), 1) << "a write outside a set takes it along";
    EXPECT_EQ(stored_times(), 3);

    count_start(4);
    EXPECT_TRUE(store_pending_changes().ok());
    EXPECT_EQ(writes.take(), 1);
    Registry::reset_cache();
    Registry again;
    ASSERT_TRUE(again.open_key(key, false));
    EXPECT_EQ(again.read_integer(QStringLiteral("times")), 4);
    EXPECT_EQ(again.read_integer(QStringLiteral("pos_left")), 8);
}

TEST_F(RegistryTest, AChangeSetWritesTheFileOnceAndOnlyWhenAValueChanged)
{
    {
        Registry r;
        ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane"), true));
        r.write_integer(QStringLiteral("count"), 1);
        r.write_string(QStringLiteral("folder"), QStringLiteral("/home/ann/"));
    }
    test_support::FileWrites writes(env_.config_dir(), QStringLiteral("local_machine.reg"));
    ASSERT_TRUE(writes.watching());
    // This copy serves for every row below: the first two rows write nothing, and the last is
    // compared before its set ends.
    const QByteArray before = test_support::ScratchDir::read(hive_file());

    struct Case {
        const char *what;
        std::function<void(Registry &)> changes;
        int files_written;
    };
    const Case cases[] = {
        {"nothing given", [](Registry &) {}, 0},
        {"the stored values again",
         [](Registry &r) {
             r.write_integer(QStringLiteral("COUNT"), 1);
             r.write_string(QStringLiteral("folder"), QStringLiteral("/home/ann/"));
             // True is stored as the integer 1, which count already holds, so even a write through
             // another type's method is no change.
             r.write_bool(QStringLiteral("count"), true);
         },
         0},
        {"many changes",
         [](Registry &r) {
             for (int i = 0; i < 45; ++i)
                 r.write_integer(QStringLiteral("v%1").arg(i), i);
             r.write_string(QStringLiteral("folder"), QStringLiteral("/tmp/"));
             r.delete_value(QStringLiteral("count"));
             // A second object on another key falls under the same open set, so its changes join
             // the single write.
             Registry options;
             ASSERT_TRUE(options.open_key(QStringLiteral("software\\Morvane\\options"), true));
             options.write_integer(QStringLiteral("pos_left"), 3);
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Registry r;
        // The key already exists, so asking for creation must not store anything; the zero
        // expected further down covers this call too.
        ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane"), true));
        RegistryChangeSet changes;
        c.changes(r);
        // Until the set ends the file on disk is the last whole one.
        EXPECT_EQ(writes.take(), 0);
        EXPECT_EQ(test_support::ScratchDir::read(hive_file()), before);
        changes.commit();
        EXPECT_EQ(writes.take(), c.files_written);
        // Readers in this run and in the next see the same values.
        const QStringList names = r.value_names();
        Registry::reset_cache();
        Registry again;
        ASSERT_TRUE(again.open_key(QStringLiteral("software\\Morvane"), false));
        EXPECT_EQ(again.value_names(), names);
    }

    // The rows ran in order; the last one changed the values.
    Registry::reset_cache();
    Registry r;
    ASSERT_TRUE(r.open_key(QStringLiteral("software\\Morvane"), false));
    EXPECT_EQ(r.read_string(QStringLiteral("folder")), QStringLiteral("/tmp/"));
    EXPECT_EQ(r.read_integer(QStringLiteral("v44")), 44);
    EXPECT_FALSE(r.value_exists(QStringLiteral("count")));
    {
        // Inner sets leave the writing to the outermost one.
        RegistryChangeSet changes;
        // The last round leaves inner at 12, which the checks after this block build on: writing
        // 12 again stores nothing, while 13 stores once.
        for (int i = 0; i < 3; ++i) {
            RegistryChangeSet inner;
            r.write_integer(QStringLiteral("inner"), 10 + i);
            inner.commit();
            EXPECT_EQ(writes.take(), 0);
        }
        changes.commit();
        EXPECT_EQ(writes.take(), 1);
    }
    // Outside a set each change is written at once, an unchanged value never.
    r.write_integer(QStringLiteral("inner"), 12);
    EXPECT_EQ(writes.take(), 0);
    r.write_integer(QStringLiteral("inner"), 13);
    EXPECT_EQ(writes.take(), 1);
}
