/*
 * Tests the file helpers on a real file system: sizes, stored spelling of paths, attributes read
 * from permission bits, the data and temporary folders, and temporary files. Random numbers,
 * random names and the missing-file message follow at the end. Small local helpers set up modes
 * and links through system calls and read modes back, so results are checked independently of the
 * functions under test. Environment variables and the global temporary folder are shared by the
 * whole process, so the tests that change them put the old values back.
 */
#include "utilities/globals.h"
#include "utilities/some_utility_functions.h"

#include "platform/prompter.h"
#include "platform/status_text.h"
#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <climits>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::ScratchDir;

// Uses lstat, so a link is judged by itself and not by its target. A path that cannot be read
// gives 0, which matches none of the modes expected in these tests.
mode_t mode_of(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Returns void because ASSERT macros need it. A failed chmod is recorded and ends this helper
// only; the calling test goes on.
void set_mode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

bool make_link(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData())
           == 0;
}

// ---- sizes ----------------------------------------------------------------

TEST(FileSize, FilesFoldersAndMissingPaths)
{
    ScratchDir dir;
    const QString five = dir.write("five.bin", "12345");
    QDir().mkpath(dir.file("folder"));
    // Folders, missing paths and empty files all give 0, so a caller cannot tell them apart by
    // size.
    EXPECT_EQ(get_file_size(five), 5);
    EXPECT_EQ(get_file_size(dir.file("folder")), 0);
    EXPECT_EQ(get_file_size(dir.file("folder/")), 0);
    EXPECT_EQ(get_file_size(dir.file("missing")), 0);
    EXPECT_EQ(get_file_size(dir.write("empty", "")), 0);
}

TEST(FileSize, SizesPastFourGigabytes)
{
    ScratchDir dir;
    const QString big = dir.write("big.bin", "");
    QFile f(big);
    // 5,368,709,120 bytes. Cut down to 32 bits this would read as 1,073,741,824, so a narrow type
    // anywhere on the way shows.
    const qint64 five_gb = 5LL * 1024 * 1024 * 1024;
    ASSERT_TRUE(f.resize(five_gb));  // sparse: takes no space on disk
    EXPECT_EQ(get_file_size(big), five_gb);
}

// ---- true-case paths -----------------------------------------------------

class TrueCasePath : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = dir.path();
        QDir().mkpath(base + "Alpha/Beta");
        QDir().mkpath(base + "Alpha/Gamma Folder");
        dir.write("Alpha/Beta/File.TXT", "x");
        // Two names that differ only in case need a case-sensitive file system. They let the test
        // show that an exact match is preferred to one that ignores case.
        QDir().mkpath(base + "Case/Dup");
        QDir().mkpath(base + "Case/DUP");
    }
    ScratchDir dir;
    QString base;
};

TEST_F(TrueCasePath, SpellsEachComponentAsStored)
{
    // The scratch folder itself is typed exactly; only the part below it varies. A folder comes
    // back with a closing slash even if typed without one, and one component that cannot be
    // matched makes the whole result empty.
    const struct {
        const char *typed;   // below the scratch folder
        const char *truth;   // expected, below it; nullptr for an empty result
    } cases[] = {
        {"Alpha/Beta/", "Alpha/Beta/"},
        {"alpha/beta/", "Alpha/Beta/"},
        {"ALPHA/beta", "Alpha/Beta/"},              // folders get their "/"
        {"alpha/gamma folder/", "Alpha/Gamma Folder/"},
        {"alpha/beta/file.txt", "Alpha/Beta/File.TXT"},
        {"Alpha/Beta/File.TXT", "Alpha/Beta/File.TXT"},
        {"alpha/missing/", nullptr},                // a missing component
        {"alpha/beta/nofile.txt", nullptr},
        {"alpha/beta/file.txt/more", nullptr},      // a file before the last component
        {"alpha/beta/file.txt/", nullptr},
        {"alpha//beta/", nullptr},                  // an empty component
        {"Case/Dup/", "Case/Dup/"},                 // an exact match wins
        {"Case/DUP/", "Case/DUP/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString expected = c.truth ? base + QString::fromUtf8(c.truth) : QString();
        EXPECT_EQ(get_true_case_path(base + QString::fromUtf8(c.typed)), expected);
    }
}

TEST_F(TrueCasePath, WholePathTypedInLowerCase)
{
    // This lowers the scratch folder's own components too, so the lookup must restore the spelling
    // from the root down.
    const QString typed = utilities::ascii_lower(base + "Alpha/Beta/File.TXT");
    EXPECT_EQ(get_true_case_path(typed), base + "Alpha/Beta/File.TXT");
}

TEST_F(TrueCasePath, RootAndPathsThatAreNotAbsolute)
{
    // The root has no component to look up and is returned as it is. The double slash in the last
    // case leaves an empty component, which is refused.
    EXPECT_EQ(get_true_case_path("/"), QStringLiteral("/"));
    EXPECT_EQ(get_true_case_path(""), QString());
    EXPECT_EQ(get_true_case_path("alpha/beta"), QString());
    EXPECT_EQ(get_true_case_path("//server/share"), QString());
}

// ---- attributes --------------------------------------------------------

TEST(Attributes, ReadOnlyIsTheOwnersMissingWriteBit)
{
    ScratchDir dir;
    // Only the owner's write bit decides: 0464 is read-only although the group may write, and 0200
    // is not read-only although the owner cannot even read it. A leading dot in the name makes a
    // file hidden.
    const struct {
        const char *name;
        mode_t mode;
        bool read_only, hidden;
    } cases[] = {
        {"plain.txt", 0644, false, false},
        {"locked.txt", 0444, true, false},
        {"group-only.txt", 0464, true, false},  // others' bits do not count
        {"owner-only.txt", 0200, false, false},
        {".hidden", 0600, false, true},
        {".hidden-locked", 0400, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(c.name, "data");
        set_mode(path, c.mode);
        // Each flag starts as the opposite of what is expected, so one that is never written fails
        // the checks.
        bool ro = !c.read_only, hidden = !c.hidden, system = true, archive = true;
        EXPECT_EQ(get_file_attributes(path, ro, hidden, system, archive), 1);
        EXPECT_EQ(ro, c.read_only);
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_FALSE(system);
        EXPECT_FALSE(archive);
        bool ro2 = !c.read_only;
        EXPECT_EQ(is_read_only(path, ro2), 1);
        EXPECT_EQ(ro2, c.read_only);
    }
}

TEST(Attributes, MissingPathReadsAsNothingSet)
{
    ScratchDir dir;
    // All flags start set, which shows that a failed call clears them instead of leaving the
    // caller's old values.
    bool ro = true, hidden = true, system = true, archive = true;
    EXPECT_EQ(get_file_attributes(dir.file("missing"), ro, hidden, system, archive), 0);
    EXPECT_FALSE(ro || hidden || system || archive);
}

TEST(Attributes, ClearingGivesBackOnlyTheOwnersWriteBit)
{
    // Both functions have the same signature and promise, so a pointer to each runs them through
    // the same steps.
    const struct {
        const char *name;
        bool (*clear)(const QString &);
    } cases[] = {
        {"all attributes", clear_file_attributes},
        {"read-only alone", clear_read_only},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString path = dir.write("locked.txt", "data");
        set_mode(path, 0440);
        EXPECT_TRUE(c.clear(path));
        // 0440 becomes 0640: just the owner's write bit 0200 is added, and the group still may
        // only read.
        EXPECT_EQ(mode_of(path), mode_t(0640));
        // True means that the file is not read-only afterwards, not that something was changed.
        EXPECT_TRUE(c.clear(path));  // nothing left to clear
        EXPECT_EQ(mode_of(path), mode_t(0640));
        EXPECT_FALSE(c.clear(dir.file("missing")));
    }
}

// ---- the data folder -----------------------------------------------------

class DataHome : public ::testing::Test {
protected:
    void SetUp() override { old_ = qgetenv("XDG_DATA_HOME"); }
    void TearDown() override
    {
        // A null array means that the variable was not set, an empty one that it was set to
        // nothing. Without the distinction an unset variable would come back as an empty one.
        if (old_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", old_);
    }
    ScratchDir dir;
    QByteArray old_;
};

TEST_F(DataHome, WindowsDirIsTheProgramsDataFolder)
{
    // The "share" folder does not exist yet, so the call has to make the parents as well.
    qputenv("XDG_DATA_HOME", (dir.path() + "share").toUtf8());
    const QString got = get_windows_dir();
    EXPECT_EQ(got, dir.path() + "share/morvane");
    EXPECT_TRUE(QFileInfo(got).isDir());
}

TEST_F(DataHome, WindowsDirRaisesWhenTheFolderCannotBeMade)
{
    // A plain file in the middle of the path stops folder creation even for root, whom permission
    // bits would not stop.
    dir.write("file", "x");
    qputenv("XDG_DATA_HOME", (dir.path() + "file/share").toUtf8());
    EXPECT_THROW(get_windows_dir(), utilities::SystemError);
}

// ---- temporary files -----------------------------------------------------

class TempNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // temp_dir is a global, so it is saved here and restored even if the test ends early on a
        // failed assertion.
        saved_ = temp_dir;
        temp_dir = dir.path();
    }
    void TearDown() override { temp_dir = saved_; }
    ScratchDir dir;
    QString saved_;
};

TEST_F(TempNames, DistinctEmptyPrivateFilesInTheTemporaryFolder)
{
    const QRegularExpression shape(QStringLiteral("^~@~[0-9A-Fa-f]{4}\\.tmp$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        // Each file stays in place after the call, so later names are tried against those already
        // taken.
        const QString name = get_temp_file_name();
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(seen.contains(name));
        seen.insert(name);
        const QFileInfo info(name);
        EXPECT_EQ(info.absolutePath() + '/', dir.path());
        EXPECT_TRUE(shape.match(info.fileName()).hasMatch());
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(mode_of(name), mode_t(0600));
    }
}

TEST_F(TempNames, DistinctAcrossThreads)
{
    std::mutex m;
    QStringList names;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                // The name is fetched outside the lock, which protects the list only. Holding it
                // here would make the calls run one after the other, and the threads would never
                // compete.
                const QString n = get_temp_file_name();
                std::lock_guard lock(m);
                names.append(n);
            }
        });
    for (auto &t : threads)
        t.join();
    // Four threads with 25 names each make 100; a name given twice is merged in the set and lowers
    // the count.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 100);
}

TEST_F(TempNames, RaisesWhenTheFolderIsUnusable)
{
    for (const QString &folder : {QString(), dir.path() + "missing/"}) {
        temp_dir = folder;
        // The exception is caught by hand because its message is examined too, which EXPECT_THROW
        // does not allow.
        try {
            get_temp_file_name();
            ADD_FAILURE() << "no exception for " << folder.toStdString();
        } catch (const utilities::SystemError &e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_NE(std::string(e.what()), "");
        }
    }
    temp_dir = dir.path();
    dir.write("file", "x");
    temp_dir = dir.path() + "file/";  // a file where the folder should be
    EXPECT_THROW(get_temp_file_name(), std::runtime_error);
}

class ProgramTempDir : public ::testing::Test {
protected:
    test_support::IsolatedEnvironment env;
    QString expected() const
    {
        // QDir::path() drops a closing slash, so exactly one separates the parts. The user id at
        // the end keeps the folders of different users apart in a shared temporary folder.
        return QDir(env.temp_dir()).path() + "/dovitemp-" + QString::number(::getuid()) + "/";
    }
};

TEST_F(ProgramTempDir, IsMadePrivateAndEmpty)
{
    // The path can be asked for before the folder exists.
    EXPECT_EQ(program_temp_dir_path(), expected());
    const platform::Status made = make_program_temp_dir();
    ASSERT_TRUE(made.ok()) << made.error();
    const QString path = program_temp_dir_path();
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(mode_of(path), mode_t(0700));
    // QDir::isEmpty leaves out hidden entries by default, so they are asked for here. "." and ".."
    // must be excluded, or no folder would count as empty.
    EXPECT_TRUE(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System
                                   | QDir::NoDotAndDotDot));
    // A second start finds it and keeps using it.
    EXPECT_TRUE(make_program_temp_dir().ok());
}

TEST_F(ProgramTempDir, AnExistingFolderOfOursIsNarrowed)
{
    const QString path = program_temp_dir_path();
    ASSERT_TRUE(QDir().mkpath(path));
    // Set with chmod, since the mode that mkpath gives depends on the umask. A folder that belongs
    // to the user but is too open is narrowed to 0700, not refused.
    set_mode(path, 0777);
    const platform::Status made = make_program_temp_dir();
    EXPECT_TRUE(made.ok()) << made.error();
    EXPECT_EQ(mode_of(path), mode_t(0700));
}

// A TMPDIR naming a folder that does not exist yet is the folder used: it
// is made with its parents. A relative one gives the system's folder.
TEST_F(ProgramTempDir, MissingParentsAreMade)
{
    const QByteArray saved = qgetenv("TMPDIR");
    const QString user = QStringLiteral("dovitemp-") + QString::number(::getuid()) + "/";
    // The second row also shows that the path is tidied: the "." component goes, and the closing
    // slash is not doubled.
    const struct {
        QString tmpdir;
        QString expected;
    } rows[] = {
        {QDir(env.temp_dir()).path() + "/a/b", QDir(env.temp_dir()).path() + "/a/b/" + user},
        {QDir(env.temp_dir()).path() + "/c/./d/", QDir(env.temp_dir()).path() + "/c/d/" + user},
        {QStringLiteral("relative/missing"), "/tmp/" + user},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tmpdir.toStdString());
        qputenv("TMPDIR", row.tmpdir.toUtf8());
        EXPECT_EQ(program_temp_dir_path(), row.expected);
        if (!row.expected.startsWith(QStringLiteral("/tmp/"))) {
            const platform::Status made = make_program_temp_dir();
            EXPECT_TRUE(made.ok()) << made.error();
            EXPECT_TRUE(QFileInfo(row.expected).isDir());
        }
    }
    qputenv("TMPDIR", saved);
}

TEST_F(ProgramTempDir, RefusesLinksFilesAndOtherOwners)
{
    ScratchDir elsewhere;
    const QString path = program_temp_dir_path();
    // The closing slash has to go: with it, system calls would follow a link to the folder behind
    // it, and no link or plain file could be made under this name.
    const QString bare = path.chopped(1);

    // 0755 differs from the 0700 given to the program's folder, so a mode change that went through
    // the link would show.
    set_mode(elsewhere.path(), 0755);
    ASSERT_TRUE(make_link(elsewhere.path(), bare));
    platform::Status made = make_program_temp_dir();
    EXPECT_FALSE(made.ok());
    EXPECT_FALSE(made.error().empty());
    EXPECT_EQ(mode_of(elsewhere.path()), mode_t(0755));  // the link's target is left alone
    // Removes the link, not its target. The name must be free again, since QFile::copy below does
    // not overwrite.
    QFile::remove(bare);

    elsewhere.write("x", "");
    ASSERT_TRUE(QFile::copy(elsewhere.file("x"), bare));
    made = make_program_temp_dir();
    EXPECT_FALSE(made.ok());
    EXPECT_FALSE(made.error().empty());
    QFile::remove(bare);

    // Only root can give a folder away. The link and file checks above have already run by then,
    // so they count even when the test is reported as skipped.
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_TRUE(QDir().mkdir(bare));
    ASSERT_EQ(::chown(QFile::encodeName(bare).constData(), 12345, 12345), 0);
    // The folder is a real one, so its owner is the only ground for refusal, and the message has
    // to say so.
    made = make_program_temp_dir();
    EXPECT_FALSE(made.ok());
    EXPECT_TRUE(platform::reason(made).contains("another user")) << made.error();
}

// ---- random numbers and names --------------------------------------------

TEST(Random, BetweenExcludesBothBounds)
{
    // Both bounds are excluded: 0 and 2 leave only 1, and 65 and 90 leave the 24 values 66 to 89.
    // In the last case the distance between the bounds is 4,294,967,295, which does not fit an
    // int.
    const struct {
        int lo, hi;
        bool every_value_seen;  // small ranges: each value shows up
    } cases[] = {
        {60, 200, false}, {65, 90, true}, {8, 25, true},      {6, 15, true},
        {0, 2, true},     {-5, -3, true}, {-10, 10, true},    {INT_MIN, INT_MAX, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        QSet<int> seen;
        // With 24 values, 4000 draws give each about 167 hits, so a value that never shows up is
        // hardly bad luck.
        for (int i = 0; i < 4000; ++i) {
            const int r = random_between(c.lo, c.hi);
            ASSERT_GT(r, c.lo);
            ASSERT_LT(r, c.hi);
            seen.insert(r);
        }
        if (c.every_value_seen) {
            // Widened before subtracting, so the count is computed in 64 bits; 8 and 25 give 25 -
            // 8 - 1 = 16.
            EXPECT_EQ(seen.size(), qint64(c.hi) - c.lo - 1);
        }
    }
}

TEST(Random, BoundsThatLeaveNoValueAreRefused)
{
    // Neighbouring bounds such as 5 and 6 have nothing between them, just like equal or reversed
    // ones. The pairs at the int limits check that this is noticed without overflow.
    const std::pair<int, int> cases[] = {{5, 6}, {5, 5}, {6, 5}, {0, 1}, {INT_MAX - 1, INT_MAX},
                                         {INT_MAX, INT_MIN}};
    for (const auto &[lo, hi] : cases)
        EXPECT_THROW(random_between(lo, hi), std::invalid_argument) << lo << " " << hi;
}

TEST(Random, NamesAreNineToTwentyFourLettersBToY)
{
    QSet<int> lengths;
    // 2000 names over 16 lengths make about 125 of each, enough for the check after the loop to
    // expect them all.
    for (int i = 0; i < 2000; ++i) {
        const QString name = random_name();
        ASSERT_GE(name.size(), 9);
        ASSERT_LE(name.size(), 24);
        lengths.insert(int(name.size()));
        for (QChar c : name)
            ASSERT_TRUE(c >= QLatin1Char('B') && c <= QLatin1Char('Y')) << name.toStdString();
    }
    EXPECT_EQ(lengths.size(), 16);  // every length from 9 to 24 occurs
}

}  // namespace

// Both messages open with the path, set off by carriage returns. A replacement character in a name
// stands for bytes that could not be decoded, so the name no longer leads back to the file on
// disk, and saying "not found" would mislead the user.
TEST(MissingFile, AnUnreadableNameIsToldApartFromAMissingFile)
{
    EXPECT_EQ(missing_file_text("/d/a.txt"),
              "The file: \r/d/a.txt\r\rwas not found in the directory specified.");
    const QString garbled = QStringLiteral("/d/caf") + QChar(QChar::ReplacementCharacter) + QStringLiteral(".txt");
    const QString text = missing_file_text(garbled);
    EXPECT_TRUE(text.startsWith("The file: \r" + garbled + "\r\r"));
    EXPECT_TRUE(text.contains("cannot be read in the system's encoding")) << text.toStdString();
}
