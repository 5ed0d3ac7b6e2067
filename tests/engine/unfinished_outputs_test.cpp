// A writer stopped before its output is complete leaves nothing with a name
// in the target folder; where the file system has no unnamed files, the
// named temporary file it leaves is listed and wiped at the next start.

#include "engine/container/container_io.h"
#include "engine/enc_decr.h"
#include "engine/file_copy.h"
#include "engine_test_support.h"
#include "platform/atomic_file.h"
#include "platform/plain/output_file.h"
#include "platform/plain/path_parts.h"
#include "support/passwords.h"
#include "support/status_assert.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::ScratchDir;

std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

QStringList names_in(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Stands for a crash: the process is killed where it is.
void die() { ::kill(::getpid(), SIGKILL); }

int g_report_fd = -1;

// Tells the parent that the writer is mid-way, then waits to be killed.
void report_and_wait()
{
    const char c = 'm';
    (void)!::write(g_report_fd, &c, 1);
    for (;;)
        ::pause();
}

// Runs writer in a forked child that is killed mid-way: by the writer
// itself calling report_and_wait() (the parent kills it then) or die().
// False when the child was not killed.
bool run_killed(const std::function<void()> &writer)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        g_report_fd = pipe_fds[1];
        writer();
        ::_exit(0);  // finished: not what a case wants
    }
    ::close(pipe_fds[1]);
    char c;
    if (::read(pipe_fds[0], &c, 1) == 1)
        ::kill(pid, SIGKILL);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

enum class Writer { output_midway, output_replacing, settings_file, decryption, copy };

// Where the writer is killed: by itself mid-way, before its output takes
// any name, or at the rename that gives its output the final name (after a
// replacing output was linked under its part's name).
enum class KillPoint { midway, before_naming, at_rename };

struct Case {
    const char *label;
    Writer writer;
    KillPoint kill;
    // True when a part has a name at the kill point with unnamed files too.
    bool part_with_unnamed;
};

const Case kCases[] = {
    {"an output killed while its bytes are written", Writer::output_midway, KillPoint::midway, false},
    {"an output that would replace its target, killed before it is named", Writer::output_replacing,
     KillPoint::before_naming, false},
    {"the settings store killed before the file is named", Writer::settings_file, KillPoint::before_naming,
     false},
    {"a decryption killed before its output is named", Writer::decryption, KillPoint::before_naming, false},
    {"a copy killed before it is named", Writer::copy, KillPoint::before_naming, false},
    {"an output that replaces its target, killed between link and rename", Writer::output_replacing,
     KillPoint::at_rename, true},
    {"the settings store killed between link and rename", Writer::settings_file, KillPoint::at_rename, true},
};

// The real operations, but unnamed files refused (as on a file system that
// has none) when asked.
class TestOps : public platform::OutputFileOps {
public:
    bool unnamed_refused = false;
    int open_unnamed(const std::string &folder) override
    {
        if (!unnamed_refused)
            return OutputFileOps::open_unnamed(folder);
        errno = EOPNOTSUPP;
        return -1;
    }
};

// Dies at the kill point: before the output takes any name (its first link
// or rename), or at the rename that would give it its final name.
class DyingOps : public TestOps {
public:
    KillPoint kill = KillPoint::midway;
    int link(int fd, const std::string &to) override
    {
        if (kill == KillPoint::before_naming)
            die();
        return TestOps::link(fd, to);
    }
    int rename(const std::string &from, const std::string &to, bool replace) override
    {
        if (kill != KillPoint::midway)
            die();
        return TestOps::rename(from, to, replace);
    }
};

class UnfinishedOutputs : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        record = native(records.file(QStringLiteral("unfinished_outputs")));
        before = {QStringLiteral("box.mvn"), QStringLiteral("source.bin"), QStringLiteral("target.txt")};
        engine_test::Crafted c;
        c.stored_name = "plain.txt";
        c.content = engine_test::pattern_bytes(300000);
        engine_test::write_container(dir.file(QStringLiteral("box.mvn")), c);
        dir.write(QStringLiteral("source.bin"), engine_test::pattern_bytes(200000));
        dir.write(QStringLiteral("target.txt"), "the user's file");
    }

    // Runs the writer of c in a child (with unnamed files refused when
    // fallback) and kills it.
    void kill_writer(const Case &c, bool fallback)
    {
        const QString folder = dir.path();
        const std::string record_path = record;
        ASSERT_TRUE(run_killed([&] {
            static platform::LeftoverRecord leftovers(record_path);
            static DyingOps ops;
            ops.set_record(&leftovers);
            ops.unnamed_refused = fallback;
            ops.kill = c.kill;
            switch (c.writer) {
            case Writer::output_midway: {
                container::AtomicOutput out(&ops);
                if (!out.open(native(folder + QStringLiteral("new.txt")), container::Placement::keep_others))
                    return;
                const QByteArray bytes = engine_test::pattern_bytes(3 * 1024 * 1024);
                out.stream().Write(bytes.constData(), std::size_t(bytes.size()));
                out.stream().flush();
                report_and_wait();
                break;
            }
            case Writer::output_replacing: {
                container::AtomicOutput out(&ops);
                if (!out.open(native(folder + QStringLiteral("target.txt"))))
                    return;
                out.stream().Write("replacement", 11);
                (void)out.commit(11);  // killed in the middle of it
                break;
            }
            case Writer::settings_file:
                (void)platform::write_file_atomically(folder + QStringLiteral("local_machine.reg"),
                                                      QByteArray(5000, 's'), 0600, &ops);  // killed in the middle of it
                break;
            case Writer::decryption: {
                decrypt_file_to_file(folder + QStringLiteral("box.mvn"), {},
                                     test_support::password(QStringLiteral("pw")), {}, &ops);
                break;
            }
            case Writer::copy:
                engine::copy_regular_file(folder + QStringLiteral("source.bin"),
                                          folder + QStringLiteral("copy.bin"),
                                          container::Placement::keep_others, nullptr, &ops);
                break;
            }
        })) << "the writer was not stopped";
    }

    ScratchDir dir;
    ScratchDir records;
    std::string record;
    QStringList before;
};

TEST_P(UnfinishedOutputs, LeaveNothingNamedOrWhatTheNextStartWipes)
{
    const bool fallback = GetParam();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        kill_writer(c, fallback);
        if (!fallback && !c.part_with_unnamed) {
            EXPECT_EQ(names_in(dir.path()), before);
            // A part listed just before its link is no more than a line.
            const platform::LeftoverSweep sweep = platform::wipe_leftovers(record);
            EXPECT_EQ(sweep.wiped, 0);
            EXPECT_TRUE(sweep.problems.empty());
            EXPECT_TRUE(names_in(records.path()).isEmpty());
        } else {
            // The part is there, and listed.
            const QStringList left = names_in(dir.path());
            ASSERT_EQ(left.size(), before.size() + 1) << left.join(' ').toStdString();
            const platform::LeftoverSweep sweep = platform::wipe_leftovers(record);
            EXPECT_EQ(sweep.wiped, 1);
            EXPECT_TRUE(sweep.problems.empty());
            EXPECT_EQ(names_in(dir.path()), before);
            EXPECT_TRUE(names_in(records.path()).isEmpty()) << names_in(records.path()).join(' ').toStdString();
        }
        EXPECT_EQ(ScratchDir::read(dir.file(QStringLiteral("target.txt"))), "the user's file");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, UnfinishedOutputs, ::testing::Values(false, true),
                         [](const auto &info) {
                             return std::string(info.param ? "NamedFallback" : "Unnamed");
                         });

// The next start wipes only what the record lists and has the name pattern
// of an unfinished output: other files stay, listed or not.
TEST(LeftoverRecord, WipesOnlyListedFilesOfOurPattern)
{
    ScratchDir dir;
    const QString listed = dir.write(QStringLiteral("~@~mvn0123abcd.part"), "plain secret");
    const QString unlisted = dir.write(QStringLiteral("~@~mvn0123abce.part"), "someone's");
    const QString foreign = dir.write(QStringLiteral("notes.txt"), "the user's");
    const QString pattern_folder = dir.path() + QStringLiteral("~@~mvn0123abcf.part");
    ASSERT_TRUE(QDir().mkpath(pattern_folder));
    const QString record = dir.write(QStringLiteral("record"),
                                     (listed + "\n" + foreign + "\n" + pattern_folder + "\n"
                                      + dir.path() + "~@~mvn99999999.part\n../relative\n")
                                         .toUtf8());
    EXPECT_EQ(platform::wipe_leftovers(native(record)).wiped, 1);
    EXPECT_FALSE(QFile::exists(listed));
    EXPECT_EQ(ScratchDir::read(unlisted), "someone's");
    EXPECT_EQ(ScratchDir::read(foreign), "the user's");
    EXPECT_TRUE(QDir(pattern_folder).exists());
    EXPECT_FALSE(QFile::exists(record));
    const platform::LeftoverSweep again = platform::wipe_leftovers(native(record));
    EXPECT_EQ(again.wiped, 0) << "no record, nothing to do";
    EXPECT_TRUE(again.problems.empty());
}

// Without unnamed files the outputs keep their rules: a replacing output
// replaces, the others take a free numbered name; the record lists the
// temporary file only while it is written.
TEST(LeftoverRecord, NamedFallbackKeepsTheNameRulesAndItsRecord)
{
    ScratchDir dir;
    ScratchDir records;
    const std::string record = native(records.file(QStringLiteral("record")));
    // As on a file system without unnamed files, until the end of the test.
    struct Fallback {
        explicit Fallback(const std::string &record_base) : record(record_base)
        {
            ops.unnamed_refused = true;
            ops.set_record(&record);
        }
        platform::LeftoverRecord record;
        TestOps ops;
    };
    std::optional<Fallback> fallback(std::in_place, record);
    const QString taken = dir.write(QStringLiteral("out.txt"), "taken");
    {
        container::AtomicOutput out(&fallback->ops);
        ASSERT_TRUE(succeeded(out.open(native(taken), container::Placement::keep_others)));
        out.stream().Write("new", 3);
        out.stream().flush();
        EXPECT_TRUE(ScratchDir::read(QFile::decodeName(fallback->record.file().c_str()))
                        .contains(QFile::encodeName(QFileInfo(QFile::decodeName(out.temp_path().c_str()))
                                                        .fileName())));
        ASSERT_TRUE(succeeded(out.commit(3)));
        EXPECT_EQ(out.target(), native(dir.file(QStringLiteral("out (1).txt"))));
    }
    EXPECT_TRUE(fallback->record.file().empty());
    EXPECT_TRUE(names_in(records.path()).isEmpty()) << "nothing left to list";
    {
        container::AtomicOutput out(&fallback->ops);
        ASSERT_TRUE(succeeded(out.open(native(taken))));
        out.stream().Write("replaced", 8);
        ASSERT_TRUE(succeeded(out.commit(8)));
    }
    {
        container::AtomicOutput out(&fallback->ops);
        ASSERT_TRUE(succeeded(out.open(native(dir.file(QStringLiteral("gone.txt"))))));
        out.stream().Write("unfinished", 10);
        out.set_plaintext(true);
    }
    fallback.reset();
    EXPECT_EQ(ScratchDir::read(taken), "replaced");
    EXPECT_EQ(ScratchDir::read(dir.file(QStringLiteral("out (1).txt"))), "new");
    EXPECT_EQ(names_in(dir.path()), (QStringList{QStringLiteral("out (1).txt"), QStringLiteral("out.txt")}));
    EXPECT_TRUE(names_in(records.path()).isEmpty());
}

// Each output lists its part in the record its operations carry, and only
// there: two runs' records side by side never share a line, and operations
// that carry none list nothing.
TEST(LeftoverRecord, AnOutputListsItsPartInTheRecordItIsHanded)
{
    ScratchDir dir;
    ScratchDir records;
    platform::LeftoverRecord first(native(records.file(QStringLiteral("first"))));
    platform::LeftoverRecord second(native(records.file(QStringLiteral("second"))));
    TestOps first_ops;
    TestOps second_ops;
    TestOps unrecorded_ops;
    for (TestOps *ops : {&first_ops, &second_ops, &unrecorded_ops})
        ops->unnamed_refused = true;
    first_ops.set_record(&first);
    second_ops.set_record(&second);
    container::AtomicOutput a(&first_ops);
    container::AtomicOutput b(&second_ops);
    container::AtomicOutput c(&unrecorded_ops);
    ASSERT_TRUE(succeeded(a.open(native(dir.file(QStringLiteral("a.txt"))))));
    ASSERT_TRUE(succeeded(b.open(native(dir.file(QStringLiteral("b.txt"))))));
    ASSERT_TRUE(succeeded(c.open(native(dir.file(QStringLiteral("c.txt"))))));
    const auto lines = [](const platform::LeftoverRecord &r) {
        return ScratchDir::read(QFile::decodeName(r.file().c_str())).split('\n');
    };
    const auto part = [](const container::AtomicOutput &o) { return QByteArray::fromStdString(o.temp_path()); };
    EXPECT_EQ(lines(first), (QList<QByteArray>{part(a), QByteArray()}));
    EXPECT_EQ(lines(second), (QList<QByteArray>{part(b), QByteArray()}));
    EXPECT_EQ(names_in(records.path()).size(), 2) << "no record for the output handed none";
    a.discard();
    EXPECT_TRUE(first.file().empty());
    EXPECT_EQ(lines(second), (QList<QByteArray>{part(b), QByteArray()}));
}

// What a sweep cannot clear it says, and keeps listed for the next start;
// what has other names is not overwritten.
class FailingSweepOps : public TestOps {
public:
    int remove_error = 0;  // for parts
    int read_error = 0;    // after the first line of a record
    int remove(const std::string &path) override
    {
        if (remove_error != 0 && platform::is_temporary_output_name(platform::file_name_of(path)))
            return remove_error;
        return TestOps::remove(path);
    }
    int read_record(int fd, std::string *text) override
    {
        const int e = TestOps::read_record(fd, text);
        if (read_error == 0 || e != 0)
            return e;
        text->resize(std::min(text->size(), text->find('\n') + 1));
        return read_error;
    }
};

struct SweepCase {
    const char *label;
    int remove_error;
    int read_error;
    bool other_link;
    // Expected: the part's name gone, its bytes zeroed, the record kept, a
    // problem reported.
    bool part_gone;
    bool zeroed;
    bool record_kept;
    bool reported;
};

const SweepCase kSweepCases[] = {
    {"a part alone is zeroed and removed", 0, 0, false, true, true, false, false},
    {"a part with another link loses only its name", 0, 0, true, true, false, false, false},
    {"a part that cannot be removed is zeroed, reported and kept listed", EACCES, 0, false, false, true,
     true, true},
    {"a record read only in part is swept as far as read and kept", 0, EIO, false, true, true, true, true},
};

TEST(LeftoverRecord, SweepClearsWhatItCanAndKeepsTheRest)
{
    for (const SweepCase &c : kSweepCases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        const QByteArray plain = "plaintext of a killed run";
        const QString part = dir.write(QStringLiteral("~@~mvn0badf00d.part"), plain);
        const QString other = dir.path() + QStringLiteral("decrypted.txt");
        if (c.other_link) {
            ASSERT_EQ(::link(native(part).c_str(), native(other).c_str()), 0);
        }
        // A second entry the partial read never reaches.
        const QString unread = dir.write(QStringLiteral("~@~mvn0badf00e.part"), plain);
        const QString record = dir.write(QStringLiteral("record.0000abcd"), (part + "\n" + unread + "\n").toUtf8());
        FailingSweepOps ops;
        ops.remove_error = c.remove_error;
        ops.read_error = c.read_error;
        // The zeroing is seen through a descriptor opened before the sweep.
        QFile before(part);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const platform::LeftoverSweep sweep =
            platform::wipe_leftovers(native(dir.file(QStringLiteral("record"))), &ops);
        EXPECT_EQ(!QFile::exists(part), c.part_gone);
        EXPECT_EQ(before.readAll() == QByteArray(plain.size(), '\0'), c.zeroed);
        if (c.other_link) {
            EXPECT_EQ(ScratchDir::read(other), plain) << "the other name keeps the file";
        }
        EXPECT_EQ(QFile::exists(record), c.record_kept);
        EXPECT_EQ(!sweep.problems.empty(), c.reported);
        if (c.record_kept) {
            EXPECT_TRUE(ScratchDir::read(record).contains(QFile::encodeName(c.read_error != 0 ? unread : part)))
                << ScratchDir::read(record).toStdString();
        }
        if (c.read_error != 0) {
            EXPECT_EQ(ScratchDir::read(unread), plain) << "an entry never read is not touched";
        }
    }
}

// A record whose run still lives (it holds the record's lock) is left alone.
TEST(LeftoverRecord, ARecordOfALiveRunIsLeftAlone)
{
    ScratchDir dir;
    const QString part = dir.write(QStringLiteral("~@~mvn0c0ffee0.part"), "being written");
    const QString record = dir.write(QStringLiteral("record.12345678"), (part + "\n").toUtf8());
    const int held = ::open(native(record).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const platform::LeftoverSweep sweep = platform::wipe_leftovers(native(dir.file(QStringLiteral("record"))));
    EXPECT_EQ(sweep.wiped, 0);
    EXPECT_EQ(ScratchDir::read(part), "being written");
    EXPECT_TRUE(QFile::exists(record));
    ::close(held);
    EXPECT_EQ(platform::wipe_leftovers(native(dir.file(QStringLiteral("record")))).wiped, 1);
    EXPECT_FALSE(QFile::exists(part));
}

// Watches the steps of every writer: a part is listed (the record flushed)
// before it exists; an output is flushed before any name leads to it; the
// part leaves the record only after the final name is in place.
class StepWatcher : public TestOps {
public:
    std::vector<std::string> faults;
    std::set<int> flushed;
    std::map<std::string, int> part_fds;
    int named = 0;
    bool record_unflushed = false;

    bool listed_durably(const std::string &path) const
    {
        const std::string record = this->record() ? this->record()->file() : std::string();
        if (record.empty() || record_unflushed)
            return false;
        return ScratchDir::read(QFile::decodeName(record.c_str())).split('\n').contains(QByteArray::fromStdString(path));
    }
    int create_part(const std::string &path) override
    {
        if (!listed_durably(path))
            faults.push_back("created before it was listed: " + path);
        const int fd = TestOps::create_part(path);
        part_fds[path] = fd;
        return fd;
    }
    bool flush(int fd) override
    {
        if (fd == record_fd_)
            record_unflushed = false;
        else
            flushed.insert(fd);
        return TestOps::flush(fd);
    }
    int link(int fd, const std::string &to) override
    {
        if (flushed.count(fd) == 0)
            faults.push_back("linked before it was flushed: " + to);
        if (platform::is_temporary_output_name(platform::file_name_of(to)) && !listed_durably(to))
            faults.push_back("linked as a part before it was listed: " + to);
        ++named;
        return TestOps::link(fd, to);
    }
    int rename(const std::string &from, const std::string &to, bool replace) override
    {
        const auto it = part_fds.find(from);
        if (it != part_fds.end() && flushed.count(it->second) == 0)
            faults.push_back("renamed before it was flushed: " + from);
        if (!listed_durably(from))
            faults.push_back("renamed while not listed: " + from);
        ++named;
        return TestOps::rename(from, to, replace);
    }
    // Called with the record's lock held.
    int write_record(int fd, const std::string &text) override
    {
        record_unflushed = true;
        // An emptied record is closed next: its number may come back.
        record_fd_ = text.empty() ? -1 : fd;
        return TestOps::write_record(fd, text);
    }

private:
    int record_fd_ = -1;
};

TEST(OutputSteps, PartsAreListedAndOutputsFlushedBeforeTheyAreNamed)
{
    enum class W { keep_others, replace, settings };
    const struct {
        const char *label;
        W writer;
    } writers[] = {
        {"an output taking a free name", W::keep_others},
        {"an output replacing its target", W::replace},
        {"the settings store", W::settings},
    };
    for (const bool fallback : {false, true}) {
        for (const auto &w : writers) {
            SCOPED_TRACE(std::string(w.label) + (fallback ? ", named fallback" : ", unnamed"));
            ScratchDir dir;
            ScratchDir records;
            const QString target = dir.write(QStringLiteral("target.txt"), "old");
            std::optional<platform::LeftoverRecord> leftovers(std::in_place,
                                                              native(records.file(QStringLiteral("record"))));
            StepWatcher watcher;
            watcher.set_record(&*leftovers);
            watcher.unnamed_refused = fallback;
            switch (w.writer) {
            case W::keep_others:
            case W::replace: {
                container::AtomicOutput out(&watcher);
                ASSERT_TRUE(succeeded(out.open(native(target), w.writer == W::replace
                                                                   ? container::Placement::replace
                                                                   : container::Placement::keep_others)));
                out.stream().Write("new", 3);
                EXPECT_TRUE(succeeded(out.commit(3)));
                break;
            }
            case W::settings:
                EXPECT_TRUE(platform::write_file_atomically(target, "new", 0600, &watcher).ok());
                break;
            }
            leftovers.reset();
            EXPECT_GT(watcher.named, 0) << "the steps were not watched";
            EXPECT_TRUE(watcher.faults.empty()) << watcher.faults.front();
            EXPECT_EQ(ScratchDir::read(w.writer == W::keep_others ? dir.file(QStringLiteral("target (1).txt")) : target),
                      "new");
            EXPECT_TRUE(names_in(records.path()).isEmpty()) << "the record goes with the last part";
        }
    }
}

}  // namespace
