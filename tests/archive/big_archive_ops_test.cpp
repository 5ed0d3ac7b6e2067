// The ".cmp" writer checked by a reader written from the format, and the
// program's reader on fixtures built here: passwords, damaged headers,
// hostile names, selections and overwrite questions.

#include "archive/big_archive_ops.h"
#include "archive/compressed_file.h"
#include "archive_format_support.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "support/test_dirs.h"
#include "support/passwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <random>

namespace {

using archive_test::Entry;
using test_support::ScratchDir;

// Walks the folder depth first and returns the path of what it finds that is not a real folder. A
// link to a folder is listed by its own path and not entered, so the result stays within the tree.
// Hidden files are included, so a temporary file left behind would be counted. Empty folders do
// not show up, and a missing folder gives an empty list.
QStringList all_files_below(const QString &folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir() && !fi.isSymLink())
            out += all_files_below(fi.filePath());
        else
            out.append(fi.filePath());
    }
    return out;
}

// The ASSERT macros return from the function they stand in, so this has to return void, and a
// failure here ends only this helper and not the test that called it. The file is closed, and its
// bytes flushed, when f goes out of scope.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Answers the extraction's questions from a table (No when it runs out)
// and notes what was asked, and the failure boxes shown with the questions,
// in order.
class TableQuestions : public archive::ArchiveQuestions {
public:
    // Both answer lists are used up from the front, one answer for each question, so a test lists
    // them in the order it expects to be asked. An empty list means the cautious answer: No to
    // overwriting and false to going on.
    QList<Overwrite> overwrite_answers;
    QList<bool> go_on_answers;
    QStringList seen;

    Overwrite overwrite(const QString &target) override
    {
        seen.append("overwrite? " + target);
        return overwrite_answers.isEmpty() ? Overwrite::No : overwrite_answers.takeFirst();
    }
    bool go_on_after_failure(const engine::Box &failure, const QString &entry) override
    {
        // The failure's text goes in before the question, so one refused or accepted failure adds
        // two strings to seen. Tests that count the entries of seen rely on this.
        seen.append(failure.text);
        seen.append("go on? " + entry);
        return !go_on_answers.isEmpty() && go_on_answers.takeFirst();
    }
};

// Notes what a job showed of its progress.
class NotedProgress : public archive::ArchiveProgress {
public:
    // Each call becomes one string, so a test can compare a whole run with an expected list.
    // Whether a line counts as a step shows in its first word, and a failure is noted without its
    // source.
    QStringList events;
    // Calls of waiting() are counted apart from the events, so they do not disturb the exact
    // comparisons of the event lists, however many there are.
    int waits = 0;

    void begin(const QString &heading, int count) override { events.append(QString("begin %1 %2").arg(heading).arg(count)); }
    void line(const QString &text, bool step) override { events.append((step ? "step " : "line ") + text); }
    void set_visible(bool on) override { events.append(on ? "shown" : "hidden"); }
    void end() override { events.append("end"); }
    void file_started(archive::Direction, const QString &source) override { events.append("started " + source); }
    void file_done(archive::Direction, const QString &source) override { events.append("done " + source); }
    void file_failed(archive::Direction) override { events.append("failed"); }
    void waiting() override { ++waits; }
};

// One result type for both ways of reading. run() fills the outcome and leaves result at 0 and
// error empty; list_bytes() fills those two and leaves the outcome as constructed. A test must
// therefore look at the fields that belong to the way it read.
struct ReadRun {
    QStringList names;
    QList<std::int64_t> sizes;
    bool is_protected = false;
    engine::Outcome outcome;
    int result = 0;  // list_archive_bytes' code
    QString error;

    // Counts the paths reported as written, not the files on disk. Two entries that go to the same
    // name, the second replacing the first, count as two.
    qsizetype extracted() const { return outcome.written.size(); }
    bool failed() const { return outcome.code == engine::Outcome::Code::Failed; }
    QStringList box_texts() const
    {
        QStringList texts;
        for (const engine::Box &b : outcome.boxes)
            texts.append(b.text);
        return texts;
    }
};

// The single way from these tests into read_archive(): list() and extract() only fill in a request
// and come through here, so listing and extraction are judged on the same fields.
ReadRun run(const archive::ReadRequest &request)
{
    const archive::ArchiveContents c = archive::read_archive(request);
    ReadRun r;
    r.names = c.names;
    r.sizes = c.sizes;
    r.is_protected = c.is_protected;
    r.outcome = c.outcome;
    return r;
}

// Sets nothing but the archive's path, so no password is handed over. Tests that list protected
// archives through this also show that the names and sizes can be read without one.
ReadRun list(const QString &archive)
{
    archive::ReadRequest request;
    request.archive = archive;
    return run(request);
}

// The same listing from the archive's bytes in memory (in a buffer exactly
// their size).
ReadRun list_bytes(const QByteArray &bytes)
{
    ReadRun r;
    // The copy has no spare byte behind it, unlike a QByteArray, which keeps a terminating zero
    // after its data. A read past the end then leaves the allocation, where a memory checker can
    // notice it.
    const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
    const platform::Result<archive::ArchiveListing> listed = archive::list_archive_bytes(exact.data(), exact.size());
    // The code is taken from the value whether or not the status reports an error, since the tests
    // on damaged input compare just this code.
    r.result = listed.value.code;
    r.error = QString::fromStdString(listed.status.error());
    r.names = listed.value.index.names;
    // The index holds the sizes as text. They are turned into numbers here so that they can be
    // compared directly with those from read_archive().
    for (const QString &size : listed.value.index.sizes)
        r.sizes.append(size.toLongLong());
    r.is_protected = listed.value.prefix.is_protected;
    return r;
}

// By default the password is compared with the archive's check field and no questions or progress
// object is attached. A test that expects a question has to pass its own table. The destination is
// expected to end in a slash, as dest() returns it.
ReadRun extract(const QString &archive, const QList<int> &selected, bool restore, const QString &dest,
                const QString &password, bool check = true, archive::ArchiveQuestions *questions = nullptr,
                archive::ArchiveProgress *progress = nullptr)
{
    archive::ReadRequest request;
    request.archive = archive;
    request.extract = true;
    request.selected = selected;
    request.restore_paths = restore;
    request.dest_dir = dest;
    request.check_password = check;
    request.password = test_support::password(password);
    request.questions = questions;
    request.progress = progress;
    return run(request);
}

// Fills only the first four members of the request, so the number of threads and the memory budget
// keep their defaults. Tests that vary those two build the request themselves.
engine::Outcome create(const QStringList &files, const QString &archive, const QString &password = QString(),
                       archive::ArchiveProgress *progress = nullptr)
{
    return archive::create_archive({files, archive, test_support::password(password), progress});
}

// Keeps the order of the boxes, so comparing the list also checks which message comes first.
QStringList texts_of(const engine::Outcome &outcome)
{
    QStringList texts;
    for (const engine::Box &b : outcome.boxes)
        texts.append(b.text);
    return texts;
}

// Gives each test its own environment and scratch folder. Members are constructed in the order
// they are declared and destroyed in reverse, so the environment is in place before the folder is
// made and outlives it.
class ArchiveTest : public testing::Test {
protected:
    test_support::IsolatedEnvironment env;  // the archive word is its default
    ScratchDir dir;
    // The format code shows nothing and asks nothing itself.
    platform::ScriptedPrompter prompts;
    // Runs after each test body, while the members still exist. A prompt raised anywhere in the
    // test fails it here and prints the box texts, so the tests need not check for this one by
    // one.
    void TearDown() override { EXPECT_TRUE(prompts.asked().empty()) << prompts.box_texts().join('|').toStdString(); }

    // Uses the same file name on each call, so a test that needs two archives at once has to write
    // the second under a name of its own.
    QString fixture(const QList<Entry> &entries, const QString &password = QString())
    {
        return dir.write(QStringLiteral("fixture.cmp"), archive_test::build(entries, password));
    }
    // Creates the folder with any missing parents and returns its path with a trailing slash, so
    // that tests can append an entry's name directly. Asking again for the same name gives the
    // same folder with whatever is already in it.
    QString dest(const QString &name = QStringLiteral("out"))
    {
        QDir().mkpath(dir.file(name));
        return dir.file(name) + QLatin1Char('/');
    }
};

TEST_F(ArchiveTest, WriterOutputReadsWithAnIndependentReader)
{
    const QString a = dir.write(QStringLiteral("a.txt"), "alpha alpha alpha");
    const QString e = dir.write(QStringLiteral("empty"), QByteArray());
    // 3 * 1048576 + 5 = 3145733 bytes, so the length is no multiple of a mebibyte and the data
    // ends in a short piece if it is handled in blocks of a power of two. The empty file above
    // covers the other extreme.
    QByteArray big(3 * (1 << 20) + 5, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 5);
    const QString b = dir.write(QStringLiteral("Big.bin"), big);
    for (const QString &password : {QString(), QStringLiteral("s3cret")}) {
        SCOPED_TRACE(password.toStdString());
        // Both passes write to the same path, so the second one, with the password, also shows
        // that an existing archive is replaced.
        const QString out = dir.file(QStringLiteral("made.cmp"));
        const engine::Outcome made = create({a, e, b}, out, password);
        ASSERT_TRUE(made.ok()) << texts_of(made).join('|').toStdString();
        EXPECT_TRUE(made.boxes.isEmpty());
        EXPECT_EQ(made.written, QStringList{out});
        const archive_test::Parsed p = archive_test::parse(ScratchDir::read(out));
        // The third character of the magic tells the two kinds apart: 1 without a password, 2 with
        // one.
        EXPECT_EQ(p.magic, password.isEmpty() ? QByteArray("ms111") : QByteArray("ms211"));
        // The check field is filled in either case. Without a password it holds the signature of
        // the built-in word, which is why a reader can compare a word even for an unprotected
        // archive.
        EXPECT_EQ(p.check, archive_test::signature(password.isEmpty() ? QStringLiteral("qorlm") : password));
        ASSERT_EQ(p.entries.size(), 3);
        EXPECT_EQ(p.entries[0].name, a.toUtf8());
        EXPECT_EQ(p.entries[0].data, QByteArray("alpha alpha alpha"));
        EXPECT_EQ(p.entries[1].data, QByteArray());
        EXPECT_EQ(p.packed_sizes[1], 12u);  // the compressed file of nothing
        EXPECT_EQ(p.entries[2].name, b.toUtf8());
        EXPECT_EQ(p.entries[2].data, big);
        // Only the archive is left beside the sources.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    }
}

TEST_F(ArchiveTest, WriterOutputIsByteForByteTheFormatWhereverItsMembersWait)
{
    // Members started in any order, on any number of threads, with finished
    // ones waiting in memory or not: the archive is the same, byte for byte
    // that of zlib's own one-call compression, and nothing else is left in
    // the folder.
    QList<Entry> entries;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        QByteArray data;
        // Gives text that is repetitive enough to compress but differs between members. For i = 0
        // it starts "0 856 703 " (7919 % 1009 = 856, 15838 % 1009 = 703) and for i = 1 "1 857 704
        // ", so swapped members would change the archive's bytes. Member i has 3000 * (i + 1)
        // numbers, so the members also take different times to finish.
        for (int j = 0; j < 3000 * (i + 1); ++j)
            data += QByteArray::number((j * 7919 + i) % 1009) + ' ';
        files.append(dir.write(QStringLiteral("src%1.txt").arg(i), data));
        entries.append({files.last().toUtf8(), data});
    }
    // Built once from the same names and contents, without the writer under test. Each of the
    // twelve runs below is held against this one value, so a run cannot pass merely by agreeing
    // with another run.
    const QByteArray expected = archive_test::build(entries, QString());
    // One thread: a single worker compresses every member with the same
    // streams, reset in between.
    for (const unsigned threads : {1u, 2u, 8u, 0u}) {
        for (const std::size_t budget : {archive::default_archive_memory_budget, std::size_t(5000), std::size_t(0)}) {
            SCOPED_TRACE(testing::Message() << "budget " << budget << " threads " << threads);
            const QString out = dir.file(QStringLiteral("made.cmp"));
            const engine::Outcome made = archive::create_archive({files, out, {}, nullptr, threads, budget});
            ASSERT_TRUE(made.ok()) << texts_of(made).join('|').toStdString();
            EXPECT_EQ(ScratchDir::read(out), expected);
            // The four sources and the archive make five. A leftover temporary file, hidden or
            // not, would raise the count.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
        }
    }
}

TEST_F(ArchiveTest, LargeMembersPastTheMemoryBudgetLandInTheirPlace)
{
    // Incompressible members of several chunks, moved down behind the header
    // in several pieces at the end. The archive is the same whatever the
    // budget for pieces that wait their turn and the number of threads, and
    // reads back whole.
    std::mt19937 random(11);
    // The generator has a fixed seed and its sequence is set by the C++ standard, so the members
    // have the same bytes on each run and a failure can be repeated.
    QList<QByteArray> data;
    QStringList files;
    // The tiny member stands between two large ones, of 3145735 and 5242881 bytes. It can be
    // finished long before the one in front of it, which is the case where a finished piece has to
    // wait for its place.
    for (const qsizetype size : {qsizetype(3 << 20) + 7, qsizetype(100), qsizetype(5 << 20) + 1}) {
        QByteArray bytes(size, '\0');
        for (char &c : bytes)
            c = char(random());
        data.append(bytes);
        files.append(dir.write(QStringLiteral("m%1.bin").arg(files.size()), bytes));
    }
    QByteArray first;
    for (const unsigned threads : {1u, 2u, 8u}) {
        // The middle budget is 3145728 bytes, 7 less than the first member before compression.
        // Random bytes do not shrink, so that member alone cannot fit in it, while the default and
        // 0 cover the cases on either side.
        for (const std::size_t budget : {archive::default_archive_memory_budget, std::size_t(3) << 20, std::size_t(0)}) {
            SCOPED_TRACE(testing::Message() << "budget " << budget << " threads " << threads);
            const QString out = dir.file(QStringLiteral("made.cmp"));
            const engine::Outcome made = archive::create_archive({files, out, {}, nullptr, threads, budget});
            ASSERT_TRUE(made.ok()) << texts_of(made).join('|').toStdString();
            const QByteArray bytes = ScratchDir::read(out);
            // Only the first combination is unpacked and compared with the sources. The later ones
            // need to equal its bytes, which proves the same without parsing several megabytes
            // again.
            if (first.isEmpty()) {
                first = bytes;
                const archive_test::Parsed p = archive_test::parse(bytes);
                ASSERT_EQ(p.entries.size(), 3);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(p.entries[i].data, data[i]) << i;
            }
            EXPECT_EQ(bytes, first);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
        }
    }
}

TEST_F(ArchiveTest, WriterShowsItsProgressThroughWhatItIsHanded)
{
    const QString a = dir.write(QStringLiteral("a.txt"), "alpha");
    const QString b = dir.write(QStringLiteral("b.txt"), QByteArray(3 * (1 << 20), 'b'));
    NotedProgress progress;
    ASSERT_TRUE(create({a, b}, dir.file(QStringLiteral("made.cmp")), QString(), &progress).ok());
    // The list is compared exactly, so the order is part of the promise: a member is announced,
    // started and done before the next is announced, whatever the compression does in the
    // background. The step line shows the bare file name, while the started and done calls carry
    // the full path.
    EXPECT_EQ(progress.events, (QStringList{"begin Compressing [2] files. 2", "step (1) a.txt", "started " + a,
                                            "done " + a, "step (2) b.txt", "started " + b, "done " + b,
                                            "line Creating the final output file.", "line Cleaning up.", "end"}));

    // A source that cannot be read: its failure is reported and the bar ends.
    progress.events.clear();
    const QString gone = dir.file(QStringLiteral("gone"));
    EXPECT_FALSE(create({a, gone}, dir.file(QStringLiteral("other.cmp")), QString(), &progress).ok());
    // Only the last four events are compared, since those of a.txt are covered above. With "end"
    // directly after "failed", the lines about the final output file and cleaning up are shown not
    // to appear after a failure, and the bar is still closed.
    EXPECT_EQ(progress.events.mid(progress.events.size() - 4), (QStringList{"step (2) gone", "started " + gone,
                                                                           "failed", "end"}));
}

TEST_F(ArchiveTest, WriterRefusesAnArchiveThatIsOneOfItsSourcesAndKeepsItOnFailure)
{
    const QString a = dir.write(QStringLiteral("a.cmp"), "old bytes");
    // Source and target are the same path. The refusal has to come before the target is opened for
    // writing, since opening would empty the very file that is to be packed.
    engine::Outcome made = create({a}, a);
    EXPECT_EQ(made.code, engine::Outcome::Code::Failed);
    EXPECT_EQ(texts_of(made),
              QStringList{"Archive could not be created.\rThe file name of the resulting compressed file can not "
                          "exist in the files to be compressed.\rPlease change the name of the file OR the "
                          "destination directory.\r\rArchive operation aborted."});
    EXPECT_EQ(made.boxes.first().kind, platform::BoxKind::Error);
    EXPECT_EQ(ScratchDir::read(a), QByteArray("old bytes"));

    // A source that cannot be read fails the run; the existing archive stays.
    const QString target = dir.write(QStringLiteral("t.cmp"), "previous");
    // The first source is readable and the second is missing, so the run fails after work has
    // begun. The old archive can survive this only if the new one does not take its place until
    // all members are done.
    made = create({a, dir.file(QStringLiteral("gone"))}, target);
    EXPECT_EQ(made.code, engine::Outcome::Code::Failed);
    EXPECT_TRUE(made.written.isEmpty());
    EXPECT_EQ(ScratchDir::read(target), QByteArray("previous"));
    // Two boxes in a fixed order: first the reason from the compression of the file, then the
    // writer's own message naming the file it gave up on.
    EXPECT_EQ(texts_of(made),
              (QStringList{"Compression aborted.\rCould not open file to be compressed. \rFile:" + dir.file("gone"),
                           "Error. Could not compress the file :\r" + dir.file("gone")}));
    // Only a.cmp and t.cmp remain, so the unfinished archive of the failed run has been removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Nothing selected: a warning and nothing written.
    made = create({}, dir.file(QStringLiteral("none.cmp")));
    // An empty selection counts as cancelled and not as failed, and it is reported with a warning
    // instead of an error box.
    EXPECT_EQ(made.code, engine::Outcome::Code::Cancelled);
    EXPECT_EQ(made.boxes, (engine::Boxes{{platform::BoxKind::Warning, "No files were selected to be archived."}}));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("none.cmp"))));
}

TEST_F(ArchiveTest, ArchiveThatCannotBeMadeShowsOneBoxWithItsReason)
{
    const QString a = dir.write(QStringLiteral("a.txt"), "alpha");
    // The parent folder does not exist and the writer does not create it. The system's text for
    // that error closes the message, so the expected string depends on the system reporting it in
    // English.
    const QString target = dir.file(QStringLiteral("no such folder/a.cmp"));
    const engine::Outcome made = create({a}, target);
    EXPECT_EQ(made.code, engine::Outcome::Code::Failed);
    EXPECT_EQ(texts_of(made),
              QStringList{QStringLiteral("Application was not able create the archive file:\r") + target
                          + QStringLiteral("\r\rArchive operation failed.\rCheck that the destination directory can "
                                           "be written to.\rNo such file or directory")});
}

TEST_F(ArchiveTest, ListsAndExtractsWithAndWithoutPassword)
{
    // One name in Unix style and one with a drive letter and backslashes. The listing must return
    // both unchanged; only extraction turns them into paths below the destination.
    const QList<Entry> entries{{"/home/u/docs/a.txt", "first"}, {"c:\\docs\\sub\\b.txt", "second"}};
    for (const QString &password : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(password.toStdString());
        const QString archive = fixture(entries, password);
        const ReadRun l = list(archive);
        EXPECT_TRUE(l.outcome.ok());
        EXPECT_TRUE(l.outcome.boxes.isEmpty());
        EXPECT_EQ(l.is_protected, !password.isEmpty());
        EXPECT_EQ(l.names, (QStringList{"/home/u/docs/a.txt", "c:\\docs\\sub\\b.txt"}));
        ASSERT_EQ(l.sizes.size(), 2);
        // The listed size is that of the packed member, not the 5 bytes of "first".
        EXPECT_EQ(l.sizes[0], archive_test::packed("first").size());
        const ReadRun m = list_bytes(ScratchDir::read(archive));
        EXPECT_EQ(m.result, 0);
        EXPECT_EQ(m.is_protected, !password.isEmpty());
        EXPECT_EQ(m.names, l.names);
        EXPECT_EQ(m.sizes, l.sizes);

        const QString out = dest(password.isEmpty() ? "plain" : "prot");
        // The window hands the built-in word for an archive without password.
        const ReadRun r = extract(archive, {0, 1}, true, out, password.isEmpty() ? "qorlm" : password);
        EXPECT_TRUE(r.outcome.ok());
        EXPECT_TRUE(r.outcome.boxes.isEmpty());
        // The leading slash and the drive are dropped and backslashes become folder separators:
        // "c:\docs\sub\b.txt" lands at docs/sub/b.txt below the destination. The written paths
        // come in the archive's order.
        EXPECT_EQ(r.outcome.written, (QStringList{out + "home/u/docs/a.txt", out + "docs/sub/b.txt"}));
        EXPECT_EQ(ScratchDir::read(out + "home/u/docs/a.txt"), QByteArray("first"));
        EXPECT_EQ(ScratchDir::read(out + "docs/sub/b.txt"), QByteArray("second"));
    }
}

TEST_F(ArchiveTest, PasswordIsComparedOnlyWhenTheCallerAsks)
{
    const QString archive = fixture({{"a.txt", "x"}}, QStringLiteral("right"));
    // An archive without password whose check field is the signature of
    // another word (made where the built-in word was changed).
    const QString foreign = dir.write(QStringLiteral("foreign.cmp"),
                                      archive_test::build({{"a.txt", "x"}}, QString(), QStringLiteral("abcde")));
    // A protected archive whose flag byte says "without password".
    QByteArray bytes = ScratchDir::read(archive);
    // Turns the magic "ms211" into "ms111" and leaves the check field as it was, so the flag and
    // the signature no longer agree.
    bytes[2] = '1';
    const QString flipped = dir.write(QStringLiteral("flipped.cmp"), bytes);
    const struct {
        const char *what;
        QString archive;
        const char *password;
        bool check;
        bool refused;
    } cases[] = {
        {"wrong password", archive, "wrong", true, true},
        {"right password", archive, "right", true, false},
        {"no password, other word's signature", foreign, "qorlm", false, false},
        {"flag turned off: the password is a gate only", flipped, "qorlm", false, false},
        {"asked to check against the built-in word", foreign, "qorlm", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The first 12 characters are enough to give each case its own folder: "wrong password"
        // becomes "wrong_passwo". The folders must differ because the files in them are counted,
        // and a file from an earlier case would spoil the count or raise an overwrite question.
        const QString out = dest(QString::fromLatin1(c.what).left(12).replace(' ', '_'));
        const ReadRun r = extract(c.archive, {0}, false, out, QString::fromLatin1(c.password), c.check);
        EXPECT_EQ(r.extracted(), c.refused ? 0 : 1);
        // A wrong password ends the run as cancelled with a warning, not as failed, so a caller
        // can tell it from a damaged archive.
        EXPECT_EQ(r.outcome.code, c.refused ? engine::Outcome::Code::Cancelled : engine::Outcome::Code::Done);
        const engine::Boxes refusal{{platform::BoxKind::Warning, "The password entered is not correct."}};
        EXPECT_EQ(r.outcome.boxes, c.refused ? refusal : engine::Boxes());
        EXPECT_EQ(all_files_below(out).size(), c.refused ? 0 : 1);
    }
    // Whether an archive is protected is read from the flag in its magic and not from the check
    // field: this one carries another word's signature and still counts as unprotected.
    EXPECT_FALSE(list(foreign).is_protected);
    EXPECT_TRUE(list(archive).is_protected);
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedBeforeAnythingIsWritten)
{
    const QByteArray good = archive_test::build({{"a.txt", "alpha"}, {"b.txt", "beta"}}, QString());
    // The layout these fixtures rely on: 5 bytes of magic, the signature up to byte 45, the packed
    // header's size as four little-endian bytes at 45 to 48, and the packed header itself from
    // byte 49.
    const quint32 header_size = archive_test::get32(good, 45);
    QByteArray header_past_end = good;
    header_past_end.replace(45, 4, archive_test::le32(0x7fffff00));
    QByteArray negative_header = good;
    // All bits set reads as -1 if the size is taken as signed and as 4294967295 if not. Either way
    // it must be refused before it is used as a length.
    negative_header.replace(45, 4, archive_test::le32(0xffffffff));
    // A header whose entry count is far beyond its bytes.
    QByteArray huge_count = good.left(49) + archive_test::packed(archive_test::le32(0x10000000));
    // The size field is set to the true length of the new packed header, so that header unpacks
    // without error. Only its content is wrong: it promises 268435456 entries and ends after the
    // count. This takes the reader past the size checks to the check of the count.
    huge_count.replace(45, 4, archive_test::le32(quint32(huge_count.size() - 49)));
    const struct {
        const char *what;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"empty file", QByteArray(), archive::RA_NOT_ARCHIVE},
        {"wrong first byte", "x" + good.mid(1), archive::RA_NOT_ARCHIVE},
        {"cut in the signature", good.left(20), archive::RA_NOT_ARCHIVE},
        {"cut in the header size", good.left(47), archive::RA_HEADER},
        {"cut in the header", good.left(49 + header_size / 2), archive::RA_HEADER},
        {"header size past the end", header_past_end, archive::RA_HEADER},
        {"negative header size", negative_header, archive::RA_HEADER},
        {"entry count past the header", huge_count, archive::RA_HEADER},
    };
    // Not an archive: no box of the reader's (its caller says so); a
    // damaged header: the reader's error box.
    const auto expected_boxes = [](int result) {
        // Both kinds of damage give a failed outcome, so the presence of a box is what tells them
        // apart for the caller of read_archive().
        return result == archive::RA_HEADER
                   ? engine::Boxes{{platform::BoxKind::Error, "\rCould not decompress Header.\rDecompression was aborted."}}
                   : engine::Boxes();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.write(QStringLiteral("bad.cmp"), c.bytes);
        // All cases share one folder, so a file written by any of them would also make the later
        // ones fail.
        const QString out = dest();
        const ReadRun l = list(archive);
        EXPECT_EQ(l.outcome.code, engine::Outcome::Code::Failed);
        EXPECT_EQ(l.outcome.boxes, expected_boxes(c.result));
        EXPECT_EQ(list_bytes(c.bytes).result, c.result);
        const ReadRun x = extract(archive, {0, 1}, false, out, "qorlm");
        EXPECT_EQ(x.outcome.code, engine::Outcome::Code::Failed);
        EXPECT_EQ(x.outcome.boxes, expected_boxes(c.result));
        EXPECT_TRUE(all_files_below(out).isEmpty());
    }
    // A file that cannot be opened does get an error box from the reader, unlike one that opens
    // but is no archive.
    const ReadRun missing = list(dir.file(QStringLiteral("missing.cmp")));
    EXPECT_EQ(missing.outcome.code, engine::Outcome::Code::Failed);
    EXPECT_EQ(missing.outcome.boxes, (engine::Boxes{{platform::BoxKind::Error,
                                                     "Could not open the file:\r" + dir.file("missing.cmp")
                                                         + "\rDecompression aborted."}}));
}

TEST_F(ArchiveTest, ArchiveCutShortIsListedAndExtractedUpToTheCut)
{
    const QByteArray good =
        archive_test::build({{"/k/a", "alpha"}, {"/k/b", QByteArray(3000, 'b')}, {"/k/c", "gamma"}}, QString());
    const archive_test::Parsed p = archive_test::parse(good);
    // The members stand at the end of the archive in order, so subtracting the last packed size
    // from the total gives the offset where the third one starts. Subtracting the second size as
    // well gives the start of the second.
    const qsizetype third = good.size() - p.packed_sizes[2];
    const struct {
        const char *what;
        QByteArray bytes;
        QList<int> selected;
        int extracted;
        QStringList written;
        const char *named;  // the entry the box names ("" for no box)
    } cases[] = {
        {"cut inside the last entry", good.left(good.size() - 3), {0, 1, 2}, 2, {"a", "b"}, "/k/c"},
        {"cut before the second entry", good.left(third - p.packed_sizes[1]), {0, 1, 2}, 1, {"a"}, "/k/b"},
        {"the cut entry not selected", good.left(good.size() - 3), {0, 1}, 2, {"a", "b"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.write(QStringLiteral("cut.cmp"), c.bytes);
        const ReadRun l = list(archive);
        // Listing needs only the header at the front, which these cuts leave whole, so all three
        // names are still shown even when their data is gone.
        EXPECT_TRUE(l.outcome.ok());
        EXPECT_EQ(l.names, (QStringList{"/k/a", "/k/b", "/k/c"}));
        const QString out = dest(QString::fromLatin1(c.what).replace(' ', '_'));
        const ReadRun r = extract(archive, c.selected, false, out, "qorlm", false);
        // The outcome is a success even though entries are missing. A caller learns of the cut
        // from the error box, not from the code, and where the cut entry was not selected there is
        // no box either.
        EXPECT_TRUE(r.outcome.ok());  // the entries before the cut are out
        EXPECT_EQ(r.extracted(), c.extracted);
        QStringList written;
        for (const QString &f : all_files_below(out))
            written.append(QFileInfo(f).fileName());
        written.sort();
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(ScratchDir::read(out + "a"), QByteArray("alpha"));
        if (*c.named) {
            EXPECT_EQ(r.outcome.boxes,
                      (engine::Boxes{{platform::BoxKind::Error,
                                      QStringLiteral("The archive is cut short: it ends inside the entry\r") + c.named
                                          + "\rThat entry and the ones after it were not extracted."}}));
        } else {
            EXPECT_TRUE(r.outcome.boxes.isEmpty());
        }
    }
}

TEST_F(ArchiveTest, HostileNamesNeverLeaveTheChosenFolder)
{
    const QList<Entry> entries{
        {"c:\\..\\..\\x", "1"}, {"/etc/x", "2"}, {"..", "3"}, {"/a/../../../y", "4"}, {"", "5"}, {"d/.", "6"},
        // Into a sibling folder whose name begins with the chosen folder's.
        {"/../restore2/s", "7"}, {"..\\restore-x\\t", "8"},
    };
    const QString archive = fixture(entries);
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7};
    const QString root = dir.path();
    // The sibling folders are made beforehand. A test of the target that compared only the
    // beginning of the path would take "restore2/s" for something inside "restore", and the file
    // could then really be written there.
    const QString siblings[] = {dest("restore2"), dest("restore-x")};

    // With the paths restored: the four that climb out and the three that
    // are no file names are passed over and named in one box.
    QString out = dest("restore");
    TableQuestions questions;
    ReadRun r = extract(archive, all, true, out, "qorlm", true, &questions);
    // Of the eight entries only "/etc/x" is left: its leading slash is dropped and it becomes
    // etc/x below the chosen folder.
    EXPECT_EQ(r.extracted(), 1);
    EXPECT_EQ(ScratchDir::read(out + "etc/x"), QByteArray("2"));
    EXPECT_EQ(all_files_below(out), QStringList{out + "etc/x"});
    ASSERT_EQ(r.outcome.boxes.size(), 1);
    EXPECT_EQ(r.outcome.boxes.first().kind, platform::BoxKind::Warning);
    const QString report = r.outcome.boxes.first().text;
    for (const QString &name : {QStringLiteral("c:\\..\\..\\x"), QStringLiteral("/a/../../../y"), QStringLiteral(".."),
                                QStringLiteral("/../restore2/s"), QStringLiteral("..\\restore-x\\t")})
        EXPECT_TRUE(report.contains(name)) << name.toStdString();
    for (const QString &sibling : siblings)
        EXPECT_TRUE(all_files_below(sibling).isEmpty()) << sibling.toStdString();
    // Entries that are passed over must not lead to a question first. The empty list also lets the
    // same table be used for the next run.
    EXPECT_TRUE(questions.seen.isEmpty());

    // Without: every real file name lands directly in the folder.
    out = dest("flat");
    r = extract(archive, all, false, out, "qorlm", true, &questions);
    // The four are x, y, s and t. Five entries have a usable file name, but two of them are "x",
    // and the table answers No to the second. Dropping the folder part makes the climbing names
    // harmless here, so they are extracted and not passed over.
    EXPECT_EQ(r.extracted(), 4);
    EXPECT_EQ(ScratchDir::read(out + "x"), QByteArray("1"));  // the second "x" answered No
    EXPECT_EQ(questions.seen, QStringList{"overwrite? " + out + "x"});
    EXPECT_EQ(ScratchDir::read(out + "y"), QByteArray("4"));
    EXPECT_EQ(ScratchDir::read(out + "s"), QByteArray("7"));
    EXPECT_EQ(ScratchDir::read(out + "t"), QByteArray("8"));
    // Nothing was written anywhere else below the scratch folder.
    for (const QString &f : all_files_below(root))
        EXPECT_TRUE(f.startsWith(dir.file("restore")) || f.startsWith(dir.file("flat")) || f == archive)
            << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("x")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("y")));
}

TEST_F(ArchiveTest, SymbolicLinkInsideTheFolderCannotLeadOut)
{
    const QString archive = fixture({{"/link/evil", "e"}, {"/ok/good", "g"}});
    // The link leads to another folder, or to a sibling whose name begins
    // with the chosen folder's.
    for (const char *outside_name : {"elsewhere", "out2"}) {
        SCOPED_TRACE(outside_name);
        const QString outside = dest(outside_name);
        const QString out = dest("out");
        // The link is planted in the destination before the extraction, under the name of the
        // folder the first entry needs. The entry's name itself looks innocent, so only following
        // the real path on disk shows that it leads out.
        ASSERT_EQ(::symlink(outside.toUtf8().constData(), (out + "link").toUtf8().constData()), 0);
        const ReadRun r = extract(archive, {0, 1}, true, out, "qorlm");
        EXPECT_EQ(r.extracted(), 1);
        EXPECT_TRUE(all_files_below(outside).isEmpty());
        EXPECT_EQ(ScratchDir::read(out + "ok/good"), QByteArray("g"));
        ASSERT_EQ(r.outcome.boxes.size(), 1);
        EXPECT_TRUE(r.outcome.boxes.first().text.contains("/link/evil"));
        // The next pass uses the same folder name, and symlink() fails if the name is taken. The
        // removal deletes the link itself and does not follow it into the other folder.
        ASSERT_TRUE(QDir(out).removeRecursively());
    }
}

TEST_F(ArchiveTest, FolderThatCannotBeMadeIsReportedAndTheOthersAreExtracted)
{
    // A file where the first entry's folder would go.
    const QString archive = fixture({{"/a/blocked/one", "1"}, {"/b/two", "2"}, {"/a/three", "3"}});
    const QString out = dest();
    dir.write(QStringLiteral("out/a/blocked"), "a file");
    TableQuestions questions;
    const ReadRun r = extract(archive, {0, 1, 2}, true, out, "qorlm", true, &questions);
    // The first and third entries share the folder "a", and only its subfolder "blocked" cannot be
    // made. The third entry must still come out, so a failure applies to the one folder and not to
    // what lies around it.
    EXPECT_EQ(r.outcome.written, (QStringList{out + "b/two", out + "a/three"}));
    EXPECT_EQ(ScratchDir::read(out + "a/blocked"), QByteArray("a file"));
    EXPECT_EQ(ScratchDir::read(out + "a/three"), QByteArray("3"));
    // The file in the way has the name of a folder and not of the entry, so it is reported and no
    // overwrite is offered.
    EXPECT_TRUE(questions.seen.isEmpty());
    EXPECT_EQ(r.box_texts(), QStringList{"Could not create the directory: " + out + "a/blocked/"
                                         + "\rThese entries of the archive were not extracted:\r/a/blocked/one"});
    EXPECT_EQ(r.outcome.boxes.first().kind, platform::BoxKind::Error);
}

TEST_F(ArchiveTest, AnythingAtAnEntrysNameIsAskedAboutAndKeptOnNo)
{
    // Whatever holds the name, the question comes first; answered No, it
    // stays as it was.
    const QString archive = fixture({{"/name", "new"}});
    const struct {
        const char *what;
        std::function<void(const QString &)> make;
    } kinds[] = {
        {"file", [](const QString &p) { put(p, "old"); }},
        {"link to a file", [&](const QString &p) {
             // The target lies next to the link under another name. If the existence check looked
             // through links it would find this file, but for the dangling link below it would
             // find nothing and no question would be asked.
             put(p + ".target", "old");
             ASSERT_EQ(::symlink((p + ".target").toUtf8().constData(), p.toUtf8().constData()), 0);
         }},
        {"dangling link", [](const QString &p) {
             ASSERT_EQ(::symlink((p + ".gone").toUtf8().constData(), p.toUtf8().constData()), 0);
         }},
        {"fifo", [](const QString &p) { ASSERT_EQ(::mkfifo(p.toUtf8().constData(), 0600), 0); }},
        {"folder", [](const QString &p) { ASSERT_TRUE(QDir().mkpath(p)); }},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        const QString out = dest(QString::fromLatin1(k.what).replace(' ', '_'));
        k.make(out + "name");
        struct stat before {};
        // lstat describes the name itself and does not follow a link, so it also succeeds on the
        // dangling one. The check stops the test too if make() failed, since its own ASSERT
        // returns only from the lambda.
        ASSERT_EQ(::lstat((out + "name").toUtf8().constData(), &before), 0);
        TableQuestions questions;
        const ReadRun r = extract(archive, {0}, false, out, "qorlm", true, &questions);
        EXPECT_EQ(questions.seen, QStringList{"overwrite? " + out + "name"});
        EXPECT_EQ(r.extracted(), 0);
        struct stat after {};
        ASSERT_EQ(::lstat((out + "name").toUtf8().constData(), &after), 0);
        // The same inode means the name still leads to the same object, and the same mode means it
        // is still of the same type with the same permissions.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

TEST_F(ArchiveTest, ExtractsOnlyTheSelection)
{
    const QString archive = fixture({{"/s/zero", "0"}, {"/s/one", "1"}, {"/s/two", "2"}});
    const QString out = dest();
    const ReadRun r = extract(archive, {2, 0}, false, out, "qorlm");
    // The selection is given as 2, 0, but the files come out in the archive's order: zero, then
    // two. The selection acts as a set and not as a sequence.
    EXPECT_EQ(r.outcome.written, (QStringList{out + "zero", out + "two"}));
    EXPECT_EQ(all_files_below(out).size(), 2);
    EXPECT_EQ(ScratchDir::read(out + "zero"), QByteArray("0"));
    EXPECT_EQ(ScratchDir::read(out + "two"), QByteArray("2"));

    const ReadRun none = extract(archive, {}, false, out, "qorlm");
    // Extracting with an empty selection is cancelled with a message; it does not mean "extract
    // everything".
    EXPECT_EQ(none.outcome.code, engine::Outcome::Code::Cancelled);
    EXPECT_EQ(none.box_texts(), QStringList{"You have not selected any files from the archive to be decompressed."});
}

TEST_F(ArchiveTest, OverwriteQuestions)
{
    using Overwrite = archive::ArchiveQuestions::Overwrite;
    const QString archive = fixture({{"/one/same", "first"}, {"/two/same", "second"}, {"/t/other", "other"}});
    const struct {
        const char *what;
        QList<Overwrite> answers;
        QByteArray same;
        QByteArray other;
        int asked;
        int extracted;
    } cases[] = {
        // "other" exists beforehand; "same" is asked about when the second
        // entry of that name comes.
        {"no to both", {Overwrite::No, Overwrite::No}, "first", "old", 2, 2 - 1},
        {"yes then no", {Overwrite::Yes, Overwrite::No}, "second", "old", 2, 2},
        {"yes to all", {Overwrite::YesToAll}, "second", "other", 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TableQuestions questions;
        questions.overwrite_answers = c.answers;
        NotedProgress progress;
        const QString out = dest(QString::fromLatin1(c.what).replace(' ', '_'));
        QFile f(out + "other");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        // The file object stays in scope during the extraction, so it has to be closed here for
        // "old" to reach the disk before the archive is read.
        f.close();
        const ReadRun r = extract(archive, {0, 1, 2}, false, out, "qorlm", true, &questions, &progress);
        EXPECT_TRUE(r.outcome.ok());
        EXPECT_EQ(r.extracted(), c.extracted);
        EXPECT_EQ(ScratchDir::read(out + "same"), c.same);
        EXPECT_EQ(ScratchDir::read(out + "other"), c.other);
        EXPECT_EQ(questions.seen.size(), c.asked);
        EXPECT_EQ(questions.seen.first(), "overwrite? " + out + "same");
        // The progress window is out of the way while a question is up.
        EXPECT_EQ(progress.events.count("hidden"), c.asked);
        EXPECT_EQ(progress.events.count("shown"), c.asked);
        EXPECT_TRUE(r.outcome.boxes.isEmpty());
    }
}

TEST_F(ArchiveTest, DamagedMemberAsksToGoOnAndNeverLeavesAPartFile)
{
    QByteArray bytes = archive_test::build({{"/a", "aaaa"}, {"/b", QByteArray(5000, 'b')}, {"/c", "cccc"}}, QString());
    // Damage the second member's checksum (its last byte).
    const archive_test::Parsed p = archive_test::parse(bytes);
    const qsizetype second_end = bytes.size() - p.packed_sizes[2];
    // XOR with a value other than zero always changes the byte, so the checksum is certain to be
    // wrong. second_end is the offset just behind the second member, hence the - 1.
    bytes[second_end - 1] = char(bytes[second_end - 1] ^ 0x55);
    const QString archive = dir.write(QStringLiteral("damaged.cmp"), bytes);

    for (bool go_on : {false, true}) {
        TableQuestions questions;
        questions.go_on_answers = {go_on};
        const QString out = dest(go_on ? "go" : "stop");
        const ReadRun r = extract(archive, {0, 1, 2}, false, out, "qorlm", true, &questions);
        // Going on past a failure ends as Done with the other two files; stopping ends as Failed,
        // but the file extracted before the damage stays.
        EXPECT_EQ(r.outcome.code, go_on ? engine::Outcome::Code::Done : engine::Outcome::Code::Failed);
        EXPECT_EQ(r.extracted(), go_on ? 2 : 1);
        EXPECT_EQ(ScratchDir::read(out + "a"), QByteArray("aaaa"));
        EXPECT_FALSE(QFileInfo::exists(out + "b"));
        EXPECT_EQ(QFileInfo::exists(out + "c"), go_on);
        // The damage shows only when the last bytes are checked, after all of the member's data
        // has been unpacked. The count includes hidden files, so a partial file under any name
        // would be found, not just one called "b".
        EXPECT_EQ(all_files_below(out).size(), go_on ? 2 : 1);
        EXPECT_EQ(questions.seen,
                  (QStringList{"DeCompression aborted.\rCould not write to output file.\rFile:" + out + "b",
                               "go on? /b"}));
        // The failure has already been shown together with the question, so it must not come back
        // in the outcome, where the caller would show it a second time.
        EXPECT_TRUE(r.outcome.boxes.isEmpty());
    }
}

TEST_F(ArchiveTest, OverwriteQuestionComesJustBeforeItsEntry)
{
    // The first entry is damaged and the second one's file exists: after
    // "No" to going on, the second entry is not asked about.
    QByteArray bytes = archive_test::build({{"/a", QByteArray(4000, 'a')}, {"/b", "new"}}, QString());
    const archive_test::Parsed p = archive_test::parse(bytes);
    // Here the end of the member is counted from the front: 49 bytes up to the header, the
    // header's packed size stored at 45, then the first packed member.
    const qsizetype first_end = 49 + archive_test::get32(bytes, 45) + p.packed_sizes[0];
    bytes[first_end - 1] = char(bytes[first_end - 1] ^ 0x55);
    const QString archive = dir.write(QStringLiteral("damaged.cmp"), bytes);
    const QString out = dest();
    const QString b = dir.write(QStringLiteral("out/b"), "old");
    TableQuestions questions;
    questions.go_on_answers = {false};
    const ReadRun r = extract(archive, {0, 1}, false, out, "qorlm", false, &questions);
    EXPECT_EQ(r.outcome.code, engine::Outcome::Code::Failed);
    // The two are the failure's text and the question whether to go on. If the overwrite questions
    // were asked for all entries in advance, one for "b" would make it three.
    ASSERT_EQ(questions.seen.size(), 2);
    EXPECT_EQ(questions.seen[1], "go on? /a");
    EXPECT_EQ(ScratchDir::read(b), QByteArray("old"));
    EXPECT_EQ(all_files_below(out), QStringList{b});
}

// A stop set while an entry is in hand (here, during its overwrite
// question) lets that entry finish and ends the extraction before the next.
TEST_F(ArchiveTest, StopEndsTheExtractionAfterTheEntryInHand)
{
    const QString archive = dir.write(QStringLiteral("three.cmp"),
                                      archive_test::build({{"/a", "new a"}, {"/b", "b"}, {"/c", "c"}}, QString()));
    const QString out = dest();
    const QString a = dir.write(QStringLiteral("out/a"), "old");
    std::atomic<bool> stop{false};
    // Sets the stop flag from inside the question and then answers from the table as usual. This
    // puts the stop at an exact point, with the first entry in hand, without a second thread or
    // any timing.
    struct StoppingQuestions : TableQuestions {
        std::atomic<bool> *stop = nullptr;
        Overwrite overwrite(const QString &target) override
        {
            stop->store(true);
            return TableQuestions::overwrite(target);
        }
    } questions;
    questions.stop = &stop;
    questions.overwrite_answers = {archive::ArchiveQuestions::Overwrite::Yes};
    archive::ReadRequest request;
    request.archive = archive;
    request.extract = true;
    request.selected = {0, 1, 2};
    request.dest_dir = out;
    request.questions = &questions;
    // The request holds a pointer to the test's flag, so the flag has to outlive the run. The
    // extract() helper has no parameter for it, which is why the request is filled in by hand
    // here.
    request.stop = &stop;
    const ReadRun r = run(request);
    // A stopped run counts as cancelled, yet it still reports what it wrote. The first entry
    // replaced its old file completely, and nothing of the other two exists.
    EXPECT_EQ(r.outcome.code, engine::Outcome::Code::Cancelled);
    EXPECT_EQ(r.outcome.written, QStringList{a});
    EXPECT_EQ(ScratchDir::read(a), QByteArray("new a"));
    EXPECT_EQ(all_files_below(out), QStringList{a});
}

TEST_F(ArchiveTest, ExtractionOntoTheArchiveItselfIsRefused)
{
    const QString out = dest();
    const QString archive_path = out + "self.cmp";
    // The entry's folder is dropped on extraction, so its target is self.cmp in the destination,
    // the very file being read. It is copied there because fixture() writes outside that folder.
    QFile::copy(fixture({{"/x/self.cmp", "payload"}}), archive_path);
    const QByteArray before = ScratchDir::read(archive_path);
    const ReadRun r = extract(archive_path, {0}, false, out, "qorlm");
    EXPECT_EQ(r.extracted(), 0);
    EXPECT_EQ(ScratchDir::read(archive_path), before);
    ASSERT_EQ(r.outcome.boxes.size(), 1);
    // No questions object is passed, and the refusal comes as a box. Overwriting the archive is
    // not offered as a choice, since its remaining entries are read from that same file.
    EXPECT_TRUE(r.outcome.boxes.first().text.contains("the archive itself"));
}

TEST_F(ArchiveTest, BuiltInWordIsASetting)
{
    const QString archive = fixture({{"/w", "w"}}, QString());  // made with "qorlm"
    platform::Registry reg(platform::RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.open_key(QStringLiteral("software\\Morvane"), true));
    reg.write_string(QStringLiteral("archive_password_word"), QStringLiteral("abcde"));
    reg.close_key();
    EXPECT_EQ(archive::archive_password_word(), QStringLiteral("abcde"));
    // The password handed over equals the word now set, but the archive's check field was made
    // from the earlier one. The comparison is with the field in the file, so changing the setting
    // shuts out archives made before.
    EXPECT_EQ(extract(archive, {0}, false, dest(), "abcde").extracted(), 0);  // other word, other signature

    ASSERT_TRUE(reg.open_key(QStringLiteral("software\\Morvane"), true));
    reg.write_string(QStringLiteral("archive_password_word"), QStringLiteral("NOT5"));
    reg.close_key();
    // "NOT5" is not accepted as a word, and the default takes its place instead of an error. The
    // archive from the beginning can therefore be opened again.
    EXPECT_EQ(archive::archive_password_word(), QStringLiteral("qorlm"));
    // The refused extraction above wrote nothing into the same folder, so no overwrite question
    // stands in the way here.
    EXPECT_EQ(extract(archive, {0}, false, dest(), "qorlm").extracted(), 1);
}

// Needs no fixture, since both functions work on the name alone. In these cases the folder part
// begins and ends with a slash, a drive is dropped and both kinds of slash separate folders. A
// name without a folder gives "/", and "c:x.txt" shows that the drive goes even when no slash
// follows it.
TEST(ArchiveNames, RelativeFolderAndFileName)
{
    const struct {
        const char *name;
        const char *folder;
        const char *file;
    } cases[] = {
        {"c:\\docs\\sub\\a.txt", "/docs/sub/", "a.txt"},
        {"/home/u/a.txt", "/home/u/", "a.txt"},
        {"a.txt", "/", "a.txt"},
        {"abc", "/", "abc"},
        {"docs/b", "/docs/", "b"},
        {"c:x.txt", "/", "x.txt"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(archive::relative_dir_of(c.name), QString(c.folder)) << c.name;
        EXPECT_EQ(archive::entry_file_name(c.name), QString(c.file)) << c.name;
    }
}

}  // namespace
