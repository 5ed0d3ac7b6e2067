/*
 * Runs the copy, move and rename functions on real files in scratch folders and checks return
 * codes, file contents, mode bits, prompts and the commands sent to a progress grid. The
 * CopyMoveTest cases pass in a Recorder's callbacks and a scripted prompter; both can run a hook
 * in the middle of an operation, to change the source or a process limit. Expected progress counts
 * come from a slow byte-by-byte model, which the real pacer is also compared with. Answers must be
 * queued before the call that asks for them. The scratch folders need a case-sensitive file system
 * with hard and symbolic links.
 */
#include "browser/copy_move.h"

#include "engine/file_copy.h"
#include "engine/wipe_core.h"
#include "platform/prompter.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using browser::CopyProgress;

// Compared as a whole string, so a change to one character or to one of the \r breaks fails
// TwoNamesOfOneFileAreRefused.
const QString same_text = QStringLiteral(
    "You tried to copy the file to the same destination folder as it was originally located in !\rThis operation "
    "would not actually accomplish much.\rSo, it was not executed.");

// What the copy told the progress grid and its window.
struct Recorder {
    QStringList commands;
    QStringList statuses;
    int shown = 0;
    // Runs inside the copy's own call to send, just after the command is stored, so a test can
    // disturb the files at a known point of the copy. Left empty, it is skipped.
    std::function<void(const QString &)> on_command;

    // The callbacks capture this, so the Recorder must stay at the same address until the copy
    // returns. Assigning a fresh Recorder to the fixture's member between copies is fine: that
    // empties the lists and the hook while the object stays in place.
    CopyProgress progress()
    {
        CopyProgress p;
        p.send = [this](const QString &c) {
            commands << c;
            if (on_command)
                on_command(c);
        };
        p.show = [this] { ++shown; };
        p.status = [this](const QString &s) { statuses << s; };
        return p;
    }
};

// A scripted prompter that runs an action when it is asked its first box.
class ActingPrompter : public platform::ScriptedPrompter {
public:
    std::function<void()> on_box;
    platform::Answer message_box(platform::BoxKind kind, platform::Buttons buttons, const QString &text,
                                 const QString &caption = QString()) override
    {
        // std::exchange empties on_box before the action runs, so a later box, even one raised by
        // the action itself, does not run it again. The action ends before the scripted answer is
        // returned, so its effect falls in the time the question is open.
        if (on_box)
            std::exchange(on_box, nullptr)();
        return ScriptedPrompter::message_box(kind, buttons, text, caption);
    }
};

// The same size and seed give the same bytes on each call, so a test can call this again for the
// expected contents instead of keeping the first result.
QByteArray bytes_of(qint64 size, char seed = 'a')
{
    QByteArray b(size, Qt::Uninitialized);
    // The values run from seed to seed + 22: 'a', 'h', 'o', 'v', 'f' and so on. A plain i * 7
    // would repeat every 23 bytes; i / 251 shifts the pattern by one after each 251 bytes, so a
    // block copied to the wrong place is more likely to show.
    for (qint64 i = 0; i < size; ++i)
        b[i] = char(seed + (i * 7 + i / 251) % 23);
    return b;
}

// Names in folder that a copy leaves behind while it writes.
QStringList temporary_files(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("~@~*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// lstat describes a link itself, not its target. If it fails, the zeroed st makes the result 0,
// which is none of the modes expected here.
mode_t mode_of(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// The counts the grid gets for size bytes, from the rule itself, one byte
// at a time: at every chunk boundary a countdown from the step runs; when
// it has run out the boundary's number goes out and it starts again.
std::vector<std::pair<qint64, int>> counts_by_the_byte(qint64 size)
{
    qint64 chunk = size / 400;
    // Below 400 bytes the division gives 0, and p % chunk would then divide by zero. With a chunk
    // of 1, a file of 399 bytes has 399 boundaries.
    if (chunk == 0)
        chunk = 1;
    // The step shrinks as the file grows: up to 500000 bytes it is 20, at 3000000 bytes 3.33 is
    // cut to 3, and from 10000000 bytes on it is 1. Size 0 is divided as if it were 1.
    double f = 10000000.0 / double(size < 1 ? 1 : size);
    f = f < 1 ? 1 : f > 20 ? 20 : f;
    const int step = int(f);
    int k = step;
    std::vector<std::pair<qint64, int>> out;
    for (qint64 p = 1; p <= size; ++p) {
        if (p % chunk == 0) {
            // The check for 0 comes before the decrement, so the first count goes out at boundary
            // step + 1 and the next ones every step boundaries. For 1000 bytes the chunk is 2 and
            // the step 20: boundary 21 is byte 42, boundary 41 is byte 82.
            if (k == 0) {
                k = step;
                out.emplace_back(p, int(p / chunk));
            }
            --k;
        }
    }
    return out;
}

std::vector<std::pair<qint64, int>> counts_of_pacer(qint64 size)
{
    browser::ProgressPacer pacer(size);
    std::vector<std::pair<qint64, int>> out;
    // A negative position means that no count is left. Each position is paired with the count
    // taken right after it, the same pairs as in counts_by_the_byte, so the two vectors compare
    // directly.
    for (qint64 at = pacer.next_position(); at >= 0; at = pacer.next_position())
        out.emplace_back(at, pacer.take_count());
    return out;
}

// Gives the full command list of an operation that succeeds. The first label speaks of copying
// even for a move; caption is the second label, so a plain copy expects the same label twice.
QStringList grid_commands(qint64 size, const char *caption)
{
    QStringList c{QStringLiteral("C"), QStringLiteral("LCopying file now."), QString::fromLatin1(caption)};
    for (const auto &count : counts_by_the_byte(size))
        c << QStringLiteral("I") + QString::number(count.second);
    // The closing I400 follows whatever the last count was. At 3000000 bytes the counts themselves
    // end at 400, so I400 stands there twice; at 5000 bytes the chunk is 12, there are 416
    // boundaries and the last count is 401, so the closing command steps back by one.
    c << QStringLiteral("I400") << QStringLiteral("X");
    return c;
}

// GoogleTest builds a new fixture for each test, so folders, recorder and prompter start fresh.
// Between the rounds of a loop inside one test they carry over, and the loop has to reset what it
// checks.
class CopyMoveTest : public ::testing::Test {
protected:
    test_support::ScratchDir from;
    test_support::ScratchDir to;
    Recorder recorder;
    ActingPrompter prompter;

    // Lets one table of cases run through both operations. The move gets a default WipeRun; a test
    // that needs its own wipe calls move_file directly.
    int copy_or_move(bool move, const QString &source, const QString &destination)
    {
        return move ? browser::move_file(prompter, recorder.progress(), engine::WipeRun{}, source, destination)
                    : browser::copy_file_with_progress(prompter, recorder.progress(), source, destination, browser::CopyModeCopy);
    }
};

}  // namespace

// ---- pacing -------------------------------------------------------------------

TEST(ProgressPacer, CountsFollowTheByteByByteRule)
{
    // The sizes sit at the edges of the rule: 399 to 401 around the smallest real chunk, 500000
    // where the step just reaches its upper limit of 20, and 20000000 where it is held at 1.
    for (const qint64 size : {0LL, 1LL, 399LL, 400LL, 401LL, 1000LL, 500000LL, 20000000LL}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(counts_of_pacer(size), counts_by_the_byte(size));
    }
}

// These numbers are written out by hand, so they still catch a mistake that the pacer and the
// byte-by-byte model might share.
TEST(ProgressPacer, CountsOfTheTellingSizes)
{
    auto counts = [](qint64 size) {
        std::vector<int> c;
        for (const auto &p : counts_of_pacer(size))
            c.push_back(p.second);
        return c;
    };
    auto run = [](int first, int last, int step) {
        std::vector<int> c;
        for (int i = first; i <= last; i += step)
            c.push_back(i);
        return c;
    };
    EXPECT_TRUE(counts(0).empty());
    EXPECT_TRUE(counts(1).empty());
    EXPECT_EQ(counts(399), run(21, 381, 20));   // chunk 1: one count every 20 bytes
    EXPECT_EQ(counts(400), run(21, 381, 20));
    EXPECT_EQ(counts(401), run(21, 401, 20));   // 401 boundaries: a count above 400
    EXPECT_EQ(counts(1000), run(21, 481, 20));  // chunk 2, counts at bytes 42, 82, ...
    EXPECT_EQ(counts(500000), run(21, 381, 20));
    // With step 1 the first boundary only runs the countdown out, so the counts start at 2 and
    // then come at each boundary.
    EXPECT_EQ(counts(20000000), run(2, 400, 1));
    // Pins the byte positions as well as the counts: boundary 21 of 2-byte chunks is byte 42, and
    // boundary 2 of 50000-byte chunks is byte 100000.
    EXPECT_EQ(counts_of_pacer(1000).front().first, 42);
    EXPECT_EQ(counts_of_pacer(20000000).front().first, 100000);
}

// ---- whole copies and moves -------------------------------------------------------

TEST_F(CopyMoveTest, CopySendsTheGridCommandsAndKeepsTheBytes)
{
    for (const qint64 size : {0LL, 1LL, 400LL, 1000LL, 300000LL, 3000000LL}) {
        SCOPED_TRACE(size);
        // Without this the commands and the shown counter of the previous size would add to this
        // one.
        recorder = Recorder();
        const QByteArray bytes = bytes_of(size);
        const QString source = from.write(QStringLiteral("f%1.bin").arg(size), bytes);
        const QString destination = to.file(QStringLiteral("f%1.bin").arg(size));
        EXPECT_EQ(browser::copy_file_with_progress(prompter, recorder.progress(), source, destination, browser::CopyModeCopy), 0);
        EXPECT_EQ(recorder.commands, grid_commands(size, "LCopying file now."));
        EXPECT_EQ(recorder.shown, 1);
        EXPECT_EQ(test_support::ScratchDir::read(destination), bytes);
        // For size 0 the comparison above is between empty arrays, so the file's existence is
        // checked on its own.
        EXPECT_TRUE(QFileInfo::exists(destination));
        EXPECT_EQ(test_support::ScratchDir::read(source), bytes);
    }
    // The prompter is not cleared in the loop, so this covers all the sizes: a new destination
    // name raises no box.
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_TRUE(temporary_files(to.path()).isEmpty());
}

TEST_F(CopyMoveTest, MoveCopiesThenWipesTheSource)
{
    const QByteArray bytes = bytes_of(5000);
    const QString source = from.write(QStringLiteral("m.bin"), bytes);
    ::chmod(QFile::encodeName(source).constData(), 0640);
    const QString destination = to.file(QStringLiteral("m.bin"));
    EXPECT_EQ(browser::move_file(prompter, recorder.progress(), engine::WipeRun{}, source, destination), 0);
    EXPECT_EQ(recorder.commands, grid_commands(5000, "LMoving file now."));
    EXPECT_EQ(recorder.statuses, QStringList{QStringLiteral("Wiping the source file.")});
    EXPECT_FALSE(QFileInfo::exists(source));
    // Looks at the whole folder, hidden names included, so a source that was merely renamed would
    // be noticed too.
    EXPECT_TRUE(QDir(from.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(test_support::ScratchDir::read(destination), bytes);
    // The mode set on the source before the move has to survive it, although the source itself is
    // gone by now.
    EXPECT_EQ(mode_of(destination), mode_t(0640));
}

TEST_F(CopyMoveTest, EmptyFileIsCopiedAsEmpty)
{
    const QString source = from.write(QStringLiteral("empty"), QByteArray());
    const QString destination = to.file(QStringLiteral("empty"));
    EXPECT_EQ(browser::copy_file_with_progress(prompter, recorder.progress(), source, destination, browser::CopyModeCopy), 0);
    EXPECT_TRUE(QFileInfo(destination).isFile());
    EXPECT_EQ(QFileInfo(destination).size(), 0);
    // Size 0 has no boundary and so no counts: the two labels are followed at once by the closing
    // commands.
    EXPECT_EQ(recorder.commands, (QStringList{QStringLiteral("C"), QStringLiteral("LCopying file now."),
                                              QStringLiteral("LCopying file now."), QStringLiteral("I400"),
                                              QStringLiteral("X")}));
}

TEST_F(CopyMoveTest, ModeBitsFollowTheSource)
{
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0444)}) {
        SCOPED_TRACE(mode);
        // The mode goes into the name in decimal (0600 gives s384), so each round has its own
        // files and does not have to write over the read-only ones of 0444.
        const QString source = from.write(QStringLiteral("s%1").arg(mode), "data");
        ::chmod(QFile::encodeName(source).constData(), mode);
        // Also over an existing file with other bits.
        const QString destination = to.write(QStringLiteral("s%1").arg(mode), "old");
        ::chmod(QFile::encodeName(destination).constData(), 0666);
        // The destination exists in each round, so each copy uses up one queued Yes.
        prompter.push_answer(platform::Answer::Yes);
        EXPECT_EQ(browser::copy_file_with_progress(prompter, recorder.progress(), source, destination, browser::CopyModeCopy), 0);
        EXPECT_EQ(mode_of(destination), mode);
        EXPECT_EQ(test_support::ScratchDir::read(destination), QByteArray("data"));
    }
}

// Needs a case-sensitive file system; elsewhere the second write would land in the first file and
// the test would mean nothing.
TEST_F(CopyMoveTest, CaseTwinsAreTwoFiles)
{
    const QString upper = from.write(QStringLiteral("Photo.JPG"), "upper");
    const QString lower = from.write(QStringLiteral("photo.jpg"), "lower");
    const QString their_lower = to.write(QStringLiteral("photo.jpg"), "theirs");

    EXPECT_EQ(browser::copy_file_with_progress(prompter, recorder.progress(), upper, to.file(QStringLiteral("Photo.JPG")),
                                               browser::CopyModeCopy),
              0);
    EXPECT_TRUE(prompter.asked().empty());  // no overwrite question: photo.jpg is another file
    EXPECT_EQ(test_support::ScratchDir::read(to.file(QStringLiteral("Photo.JPG"))), QByteArray("upper"));
    EXPECT_EQ(test_support::ScratchDir::read(their_lower), QByteArray("theirs"));

    test_support::ScratchDir third;
    EXPECT_EQ(browser::move_file(prompter, recorder.progress(), engine::WipeRun{}, lower, third.file(QStringLiteral("photo.jpg"))), 0);
    EXPECT_FALSE(QFileInfo::exists(lower));
    EXPECT_EQ(test_support::ScratchDir::read(upper), QByteArray("upper"));
    // Compares the exact spelling in the folder listing, so a name with changed case would fail.
    EXPECT_EQ(QDir(third.path()).entryList(QDir::Files), QStringList{QStringLiteral("photo.jpg")});
    EXPECT_EQ(test_support::ScratchDir::read(third.file(QStringLiteral("photo.jpg"))), QByteArray("lower"));
}

// ---- refusals and failures -----------------------------------------------------------

TEST_F(CopyMoveTest, TwoNamesOfOneFileAreRefused)
{
    const QByteArray bytes = bytes_of(3000);
    const QString source = from.write(QStringLiteral("a.txt"), bytes);
    // The folder has to exist for sub/../a.txt to resolve to the source.
    QDir(from.path()).mkdir(QStringLiteral("sub"));
    const QString hard = to.file(QStringLiteral("hard.txt"));
    // A hard link cannot cross file systems, so both scratch folders must be on the same one.
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hard).constData()), 0);
    const QString soft = to.file(QStringLiteral("soft.txt"));
    ASSERT_TRUE(QFile::link(source, soft));

    // The spelled-out paths count on path() ending in a slash: adding /a.txt then gives the double
    // slash, and adding ./a.txt the dot folder. The move cases matter most, since wiping the
    // source would also destroy the data behind the other name.
    struct Case {
        const char *name;
        QString destination;
        bool move;
    } cases[] = {
        {"the same name", source, false},
        {"a dot folder", from.path() + QStringLiteral("./a.txt"), false},
        {"a double slash", from.path() + QStringLiteral("/a.txt"), false},
        {"up and down again", from.path() + QStringLiteral("sub/../a.txt"), false},
        {"a symbolic link", soft, false},
        {"a hard link, copy", hard, false},
        {"a hard link, move", hard, true},
        {"a symbolic link, move", soft, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder();
        prompter.clear();
        const int result = copy_or_move(c.move, source, c.destination);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(prompter.box_texts(), QStringList{same_text});
        // The refusal comes before the grid is opened, so not even the first C command is sent.
        EXPECT_TRUE(recorder.commands.isEmpty());
        EXPECT_EQ(test_support::ScratchDir::read(source), bytes);
        // The hard link shares its data with the source, so damage done through either name would
        // show here.
        EXPECT_EQ(test_support::ScratchDir::read(hard), bytes);
        EXPECT_TRUE(QFileInfo(soft).isSymLink());
        EXPECT_TRUE(temporary_files(from.path()).isEmpty());
        EXPECT_TRUE(temporary_files(to.path()).isEmpty());
    }
}

TEST_F(CopyMoveTest, FailedCopyKeepsTheOldDestination)
{
    const QString destination = to.write(QStringLiteral("d.bin"), "the old destination");
    // The file size limit holds for the whole process, so the old value is kept to be put back
    // after each operation.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);

    struct Case {
        const char *name;
        int expected;
        // Called on the overwrite question, and on the first count.
        std::function<void(const QString &source)> at_question;
        std::function<void(const QString &source)> at_first_count;
    } cases[] = {
        {"the source shrinks part way", -1, nullptr,
         [](const QString &source) { ::truncate(QFile::encodeName(source).constData(), 100); }},
        {"the copy cannot be written", -2, nullptr,
         [](const QString &) {
             struct rlimit small {};
             ::getrlimit(RLIMIT_FSIZE, &small);
             // Only the soft limit is lowered. The hard limit stays, so the process can raise the
             // soft one again without special rights.
             small.rlim_cur = 4096;
             ::setrlimit(RLIMIT_FSIZE, &small);
         }},
        {"the source vanishes meanwhile", 1, [](const QString &source) { QFile::remove(source); }, nullptr},
    };
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the copy can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool move : {false, true}) {
            recorder = Recorder();
            prompter.clear();
            // The source is written anew for each round because the hooks truncate or remove it.
            const QString source = from.write(QStringLiteral("s.bin"), bytes_of(100000));
            prompter.push_answer(platform::Answer::Yes);
            if (c.at_question)
                prompter.on_box = [&] { c.at_question(source); };
            bool counted = false;
            recorder.on_command = [&](const QString &command) {
                // For 100000 bytes the chunk is 250 and the first count is I21, at byte 5250. That
                // is past both the 100 bytes left by the truncation and the 4096-byte limit, so
                // the rest of the copy must fail. The counted flag keeps later counts from
                // repeating the action.
                if (command.startsWith(QLatin1Char('I')) && !counted && c.at_first_count) {
                    counted = true;
                    c.at_first_count(source);
                }
            };
            // The limit is restored straight after the call, before the next source is written;
            // otherwise the test's own files would run into it.
            const int result = copy_or_move(move, source, destination);
            ::setrlimit(RLIMIT_FSIZE, &saved);
            // A move reports either copy failure as -1, so the unwritable case gives -2 for a copy
            // but -1 for a move. The result 1 is the same for both.
            EXPECT_EQ(result, move && c.expected < 0 ? -1 : c.expected) << (move ? "move" : "copy");
            EXPECT_EQ(test_support::ScratchDir::read(destination), QByteArray("the old destination"));
            EXPECT_TRUE(temporary_files(to.path()).isEmpty());
            // A vanished source ends with 1 and is left out here. For the other two the grid must
            // still be closed with X, but without the I400 of a finished copy; the counts for this
            // size end at 381, so I400 could only be the closing one.
            if (c.expected < 0) {
                EXPECT_EQ(recorder.commands.last(), QStringLiteral("X"));
                EXPECT_FALSE(recorder.commands.contains(QStringLiteral("I400")));
                EXPECT_TRUE(QFileInfo::exists(source));  // a failed move leaves its source
            }
        }
    }
    std::signal(SIGXFSZ, old_handler);
}

TEST_F(CopyMoveTest, MoveWhoseSourceCannotBeWipedKeepsTheCopy)
{
    // Stands in for the wipe's file access and refuses to open the source, so the copy succeeds
    // and only the wipe fails.
    class FailingWipe : public engine::WipeFileOps {
    public:
        int open_for_writing(const QString &) override
        {
            errno = EACCES;
            return -1;
        }
    } failing;
    const QString source = from.write(QStringLiteral("w.bin"), bytes_of(2000));
    const QString destination = to.file(QStringLiteral("w.bin"));
    engine::WipeRun wipe;
    // WipeRun gets the address of a local object, so failing has to outlive the move.
    wipe.ops = &failing;
    const int result = browser::move_file(prompter, recorder.progress(), wipe, source, destination);
    // The result -10 differs from the -1 of a failed copy: the destination is complete, but the
    // source is still there.
    EXPECT_EQ(result, -10);
    EXPECT_EQ(test_support::ScratchDir::read(destination), bytes_of(2000));
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(CopyMoveTest, MoveOfAHardLinkedSourceRemovesOnlyItsName)
{
    const QString source = from.write(QStringLiteral("l.bin"), "linked");
    const QString other = from.file(QStringLiteral("other.bin"));
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(other).constData()), 0);
    EXPECT_EQ(browser::move_file(prompter, recorder.progress(), engine::WipeRun{}, source, to.file(QStringLiteral("l.bin"))), 0);
    EXPECT_FALSE(QFileInfo::exists(source));
    // Both names lead to the same data, so overwriting the source's contents would have ruined
    // this file. Its intact text shows that only the name was removed.
    EXPECT_EQ(test_support::ScratchDir::read(other), QByteArray("linked"));
    EXPECT_EQ(test_support::ScratchDir::read(to.file(QStringLiteral("l.bin"))), QByteArray("linked"));
}

TEST_F(CopyMoveTest, QuestionsAndRefusalsComeBeforeAnyWrite)
{
    const QString source = from.write(QStringLiteral("q.txt"), "source");
    const QString existing = to.write(QStringLiteral("q.txt"), "existing");
    QDir(from.path()).mkdir(QStringLiteral("folder"));
    // The link leads to a regular file and is still refused as a source, so the check looks at the
    // name itself and not at its target.
    const QString link = from.file(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(source, link));

    // Each row expects exactly one box, matched character by character, so the spelling here has
    // to follow the program's texts. The /proc row works because no ordinary file can be created
    // there, even by root.
    struct Case {
        const char *name;
        QString source;
        QString destination;
        QString box;  // what is asked or said
    } cases[] = {
        {"destination on a volume that cannot be written", source, QStringLiteral("/proc/morvane-copy-test"),
         QStringLiteral("The destination does not seem to be possible to written to.\rDestination media type is: "
                        "<unknown>\rDo you want to try anyway (not recomended)")},
        {"destination exists", source, existing,
         QStringLiteral("The destination file exits.\rFile:") + existing + QStringLiteral("\r\rDo you want to overwrite it?")},
        {"missing source", from.file(QStringLiteral("none.txt")), to.file(QStringLiteral("none.txt")),
         QStringLiteral("The original file:\r") + from.file(QStringLiteral("none.txt")) +
             QStringLiteral("\r\ryou have requested to copy does Not exist. \rThis copy operation will not be performed.")},
        {"a folder as source", from.file(QStringLiteral("folder")), to.file(QStringLiteral("folder")),
         QStringLiteral("The file:\r") + from.file(QStringLiteral("folder")) +
             QStringLiteral("\r\ris not a regular file (a folder, a link or a device).\rThis copy operation will not be performed.")},
        {"a link as source", link, to.file(QStringLiteral("link.txt")),
         QStringLiteral("The file:\r") + link +
             QStringLiteral("\r\ris not a regular file (a folder, a link or a device).\rThis copy operation will not be performed.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool move : {false, true}) {
            recorder = Recorder();
            prompter.clear();  // every question is answered No
            const int result = copy_or_move(move, c.source, c.destination);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(prompter.box_texts(), QStringList{c.box});
            EXPECT_TRUE(recorder.commands.isEmpty());
            // Lists hidden entries as well, so a leftover temporary file or folder would appear
            // beside q.txt.
            EXPECT_EQ(QDir(to.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{QStringLiteral("q.txt")});
            EXPECT_EQ(test_support::ScratchDir::read(existing), QByteArray("existing"));
            EXPECT_EQ(test_support::ScratchDir::read(source), QByteArray("source"));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/morvane-copy-test")));

    // Yes to the overwrite question replaces the file.
    prompter.clear();
    prompter.push_answer(platform::Answer::Yes);
    EXPECT_EQ(browser::copy_file_with_progress(prompter, recorder.progress(), source, existing, browser::CopyModeCopy), 0);
    EXPECT_EQ(test_support::ScratchDir::read(existing), QByteArray("source"));
}

// ---- names ------------------------------------------------------------------------------

// The copy's outcome: Done with the name the copy took, or Failed with its
// status and no name.
TEST(CopyRegularFile, OutcomeNamesTheCopyItMade)
{
    test_support::ScratchDir dir;
    const QString source = dir.write(QStringLiteral("a.txt"), "bytes");
    dir.write(QStringLiteral("taken.txt"), "old");
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("folder"))));
    using engine::CopyStatus;
    using container::Placement;
    // An empty written means that no name may be reported. With keep_others a taken name gets a
    // number, so taken.txt becomes taken (1).txt, while replace uses the name as given.
    const struct {
        const char *what;
        QString source;
        QString destination;
        Placement placement;
        CopyStatus status;
        QString written;
    } rows[] = {
        {"new name", source, dir.file(QStringLiteral("b.txt")), Placement::replace, CopyStatus::done,
         dir.file(QStringLiteral("b.txt"))},
        {"taken name kept", source, dir.file(QStringLiteral("taken.txt")), Placement::keep_others, CopyStatus::done,
         dir.file(QStringLiteral("taken (1).txt"))},
        {"same file", source, source, Placement::replace, CopyStatus::same_file, {}},
        {"folder", dir.file(QStringLiteral("folder")), dir.file(QStringLiteral("c.txt")), Placement::replace,
         CopyStatus::source_unusable, {}},
        {"missing source", dir.file(QStringLiteral("none")), dir.file(QStringLiteral("d.txt")), Placement::replace,
         CopyStatus::source_unusable, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const engine::FileCopy copy = engine::copy_regular_file(row.source, row.destination, row.placement);
        EXPECT_EQ(copy.status, row.status);
        EXPECT_EQ(copy.outcome.ok(), row.status == CopyStatus::done);
        EXPECT_EQ(copy.outcome.written, row.written.isEmpty() ? QStringList{} : QStringList{row.written});
        if (!row.written.isEmpty()) {
            EXPECT_EQ(test_support::ScratchDir::read(row.written), QByteArray("bytes"));
        }
    }
    // The copy beside the taken name must not have touched the older file.
    EXPECT_EQ(test_support::ScratchDir::read(dir.file(QStringLiteral("taken.txt"))), QByteArray("old"));
}

TEST(RenameInPlace, KeepsTheFolderAndNeverReplaces)
{
    test_support::ScratchDir dir;
    test_support::ScratchDir elsewhere;
    const QString path = dir.write(QStringLiteral("photo.jpg"), "mine");
    dir.write(QStringLiteral("Photo.JPG"), "twin");
    // The target does not exist, so a check that follows links would take this name as free.
    QFile::link(QStringLiteral("nowhere"), dir.file(QStringLiteral("dangling")));

    // EEXIST is expected for a name that is already in the folder, the file's own included, and 1
    // for text that is not a single name. The last row holds a NUL, at which a C string would end,
    // leaving just a.
    struct Case {
        QString name;
        int expected;
    } cases[] = {
        {QStringLiteral("Photo.JPG"), EEXIST},  // the case twin is another file
        {QStringLiteral("dangling"), EEXIST},   // a link's name is taken too
        {QStringLiteral("photo.jpg"), EEXIST},
        {QString(), 1},
        {QStringLiteral("."), 1},
        {QStringLiteral(".."), 1},
        {QStringLiteral("sub/x.jpg"), 1},
        {elsewhere.file(QStringLiteral("x.jpg")), 1},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(browser::rename_in_place(path, c.name), c.expected);
        EXPECT_EQ(test_support::ScratchDir::read(path), QByteArray("mine"));
        EXPECT_EQ(test_support::ScratchDir::read(dir.file(QStringLiteral("Photo.JPG"))), QByteArray("twin"));
    }
    // The row with a full path into this folder must not have moved the file there.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    // Only the exact names . and .. are refused; a longer name that starts with dots is an
    // ordinary one.
    EXPECT_EQ(browser::rename_in_place(path, QStringLiteral("..holiday")), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(test_support::ScratchDir::read(dir.file(QStringLiteral("..holiday"))), QByteArray("mine"));
}

// On a POSIX file system the slash separates folders, while backslash, colon and space are plain
// characters in a name.
TEST(RenameInPlace, SingleNames)
{
    EXPECT_TRUE(browser::is_single_name(QStringLiteral("a b.txt")));
    EXPECT_TRUE(browser::is_single_name(QStringLiteral("...")));
    EXPECT_TRUE(browser::is_single_name(QStringLiteral("back\\slash:colon")));
    EXPECT_FALSE(browser::is_single_name(QStringLiteral("/")));
    EXPECT_FALSE(browser::is_single_name(QStringLiteral("a/")));
}

TEST_F(CopyMoveTest, MoveOfASourceChangedWhileCopiedKeepsIt)
{
    const QString source = from.write(QStringLiteral("c.bin"), bytes_of(100000));
    const QString destination = to.file(QStringLiteral("c.bin"));
    // Someone writes to the source while it is copied.
    recorder.on_command = [&](const QString &command) {
        // I21 is the first count for 100000 bytes, sent at byte 5250, and it comes once, so the
        // text is appended once and well before the end of the copy.
        if (command == QStringLiteral("I21")) {
            QFile f(source);
            if (f.open(QIODevice::Append))
                f.write("more");
        }
    };
    // The same result as for a wipe that fails: the copy was made and the source was kept. Wiping
    // it would have lost the four added bytes, which the copy of 100000 bytes does not hold.
    EXPECT_EQ(browser::move_file(prompter, recorder.progress(), engine::WipeRun{}, source, destination), -10);
    EXPECT_TRUE(recorder.statuses.isEmpty());  // no wipe was started
    EXPECT_EQ(test_support::ScratchDir::read(source), bytes_of(100000) + "more");
    EXPECT_EQ(QFileInfo(destination).size(), 100000);
}

TEST_F(CopyMoveTest, ALinkAtTheDestinationIsReplacedNotFollowed)
{
    const QString source = from.write(QStringLiteral("n.txt"), "new");
    const QString other = to.write(QStringLiteral("other.txt"), "other");
    const QString destination = to.file(QStringLiteral("n.txt"));
    ASSERT_TRUE(QFile::link(other, destination));
    prompter.push_answer(platform::Answer::Yes);  // overwrite
    EXPECT_EQ(browser::copy_file_with_progress(prompter, recorder.progress(), source, destination, browser::CopyModeCopy), 0);
    // The link itself gives way to a regular file. Writing through it would have put the new text
    // into other.txt.
    EXPECT_FALSE(QFileInfo(destination).isSymLink());
    EXPECT_EQ(test_support::ScratchDir::read(destination), QByteArray("new"));
    EXPECT_EQ(test_support::ScratchDir::read(other), QByteArray("other"));
}
