// A writer stopped before its output is complete leaves nothing with a name
// in the target folder; where the file system has no unnamed files, the
// named temporary file it leaves is listed and wiped at the next start.

#include "engine/container/container_io.h"
#include "engine/enc_decr.h"
#include "engine/file_copy.h"
#include "engine_test_support.h"
#include "platform/atomic_file.h"
#include "platform/plain/output_file.h"
#include "support/passwords.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

#include <csignal>
#include <fcntl.h>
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

struct Case {
    const char *label;
    Writer writer;
};

const Case kCases[] = {
    {"an output killed while its bytes are written", Writer::output_midway},
    {"an output that would replace its target, killed before it is named", Writer::output_replacing},
    {"the settings store killed before the file is named", Writer::settings_file},
    {"a decryption killed before its output is named", Writer::decryption},
    {"a copy killed before it is named", Writer::copy},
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
            platform::set_unnamed_outputs_allowed(!fallback);
            platform::set_leftover_record(record_path);
            if (c.writer != Writer::output_midway)
                platform::set_before_naming_hook(die);
            switch (c.writer) {
            case Writer::output_midway: {
                container::AtomicOutput out;
                std::string error;
                if (!out.open(native(folder + QStringLiteral("new.txt")), &error,
                              container::Placement::keep_others))
                    return;
                const QByteArray bytes = engine_test::pattern_bytes(3 * 1024 * 1024);
                out.stream().Write(bytes.constData(), std::size_t(bytes.size()));
                out.stream().flush();
                report_and_wait();
                break;
            }
            case Writer::output_replacing: {
                container::AtomicOutput out;
                std::string error;
                if (!out.open(native(folder + QStringLiteral("target.txt")), &error))
                    return;
                out.stream().Write("replacement", 11);
                out.commit(11, &error);
                break;
            }
            case Writer::settings_file:
                platform::write_file_atomically(folder + QStringLiteral("local_machine.reg"),
                                                QByteArray(5000, 's'));
                break;
            case Writer::decryption: {
                int code = 0;
                QString result;
                engine::Boxes boxes;
                decrypt_file_to_file(folder + QStringLiteral("box.mvn"), {},
                                     test_support::password(QStringLiteral("pw")), code, result,
                                     boxes, {});
                break;
            }
            case Writer::copy:
                engine::copy_regular_file(folder + QStringLiteral("source.bin"),
                                          folder + QStringLiteral("copy.bin"),
                                          container::Placement::keep_others);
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
        if (!fallback) {
            EXPECT_EQ(names_in(dir.path()), before);
        } else {
            // The named temporary file is there, and listed.
            const QStringList left = names_in(dir.path());
            ASSERT_EQ(left.size(), before.size() + 1) << left.join(' ').toStdString();
            EXPECT_EQ(platform::wipe_leftovers(record), 1);
            EXPECT_EQ(names_in(dir.path()), before);
            EXPECT_FALSE(QFile::exists(QFile::decodeName(record.c_str())));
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
    EXPECT_EQ(platform::wipe_leftovers(native(record)), 1);
    EXPECT_FALSE(QFile::exists(listed));
    EXPECT_EQ(ScratchDir::read(unlisted), "someone's");
    EXPECT_EQ(ScratchDir::read(foreign), "the user's");
    EXPECT_TRUE(QDir(pattern_folder).exists());
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_EQ(platform::wipe_leftovers(native(record)), 0) << "no record, nothing to do";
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
        explicit Fallback(const std::string &record)
        {
            platform::set_unnamed_outputs_allowed(false);
            platform::set_leftover_record(record);
        }
        ~Fallback()
        {
            platform::set_leftover_record({});
            platform::set_unnamed_outputs_allowed(true);
        }
    };
    std::optional<Fallback> fallback(std::in_place, record);
    const QString taken = dir.write(QStringLiteral("out.txt"), "taken");
    {
        container::AtomicOutput out;
        std::string error;
        ASSERT_TRUE(out.open(native(taken), &error, container::Placement::keep_others)) << error;
        out.stream().Write("new", 3);
        out.stream().flush();
        EXPECT_TRUE(ScratchDir::read(QFile::decodeName(record.c_str()))
                        .contains(QFile::encodeName(QFileInfo(QFile::decodeName(out.temp_path().c_str()))
                                                        .fileName())));
        ASSERT_TRUE(out.commit(3, &error)) << error;
        EXPECT_EQ(out.target(), native(dir.file(QStringLiteral("out (1).txt"))));
    }
    EXPECT_FALSE(QFile::exists(QFile::decodeName(record.c_str()))) << "nothing left to list";
    {
        container::AtomicOutput out;
        std::string error;
        ASSERT_TRUE(out.open(native(taken), &error)) << error;
        out.stream().Write("replaced", 8);
        ASSERT_TRUE(out.commit(8, &error)) << error;
    }
    {
        container::AtomicOutput out;
        std::string error;
        ASSERT_TRUE(out.open(native(dir.file(QStringLiteral("gone.txt"))), &error)) << error;
        out.stream().Write("unfinished", 10);
        out.set_plaintext(true);
    }
    fallback.reset();
    EXPECT_EQ(ScratchDir::read(taken), "replaced");
    EXPECT_EQ(ScratchDir::read(dir.file(QStringLiteral("out (1).txt"))), "new");
    EXPECT_EQ(names_in(dir.path()), (QStringList{QStringLiteral("out (1).txt"), QStringLiteral("out.txt")}));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(record.c_str())));
}

}  // namespace
