// The secure wipe: records per pass, filler, new names, failure codes of both
// variants, links and other non-regular files, and the folder sweep.

#include "engine/delete_dir_unit.h"
#include "engine/wipe_core.h"

#include "engine_test_support.h"
#include "platform/prompter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

namespace {

// Keeps the order of the boxes, so a test can also check which message came first.
QStringList texts(const engine::Boxes &boxes)
{
    QStringList out;
    for (const engine::Box &b : boxes)
        out << b.text;
    return out;
}

using engine_test::EngineEnvironment;
using test_support::ScratchDir;

// Counts what is written and, just before the rename, looks at the file.
class Recorder : public engine::WipeObserver {
public:
    // Stored in order of arrival, so a test can check that passes are counted from 1 and that the
    // total is repeated with each call.
    void pass_started(int pass, int passes) override { passes_seen.push_back({pass, passes}); }
    // False means a record of a pass, true the final record. ReportedPerRecord depends on this
    // difference.
    void record_not_written(bool final_record) override { failed_records.push_back(final_record); }
    void renaming(const QString &path, const QString &new_name) override
    {
        // This is the full path, not just a name; the naming test splits folder and file name out
        // of it.
        renamed_to = new_name;
        // Read here because the file is deleted after the rename. This is the last moment at which
        // the overwritten bytes and the grown size can be seen.
        content = ScratchDir::read(path);
    }
    std::vector<std::pair<int, int>> passes_seen;
    std::vector<bool> failed_records;
    QString renamed_to;
    QByteArray content;
};

// File operations that count bytes and fail where a test asks.
class TestOps : public engine::WipeFileOps {
public:
    // An interactive wipe from env through these operations.
    engine::WipeRun wipe(EngineEnvironment &env)
    {
        engine::WipeRun run = env.wipe();
        // The run holds only a pointer to this object, so the object must outlive the wipe that is
        // started with the run.
        run.ops = this;
        return run;
    }

    bool clear_attributes(const QString &path) override
    {
        // With the flag set the real call is skipped, so the file's attributes stay as they are.
        return !fail_attributes && WipeFileOps::clear_attributes(path);
    }
    int open_for_writing(const QString &path) override
    {
        // Counted before the comparison, so the default of 0 matches no open. Just one open fails:
        // with fail_open_at 2, opens 1 and 3 go through, which lets a sweep continue with its
        // other files.
        ++opens;
        if (opens == fail_open_at) {
            // Set as a failed open(2) would leave it, so code that reads errno after the -1 finds
            // a real reason.
            errno = EACCES;
            return -1;
        }
        return WipeFileOps::open_for_writing(path);
    }
    qint64 write_at(int fd, qint64 offset, const char *data, qint64 size) override
    {
        // Fails before anything reaches the file: its contents stay and bytes_written does not
        // move.
        if (fail_writes) {
            errno = EIO;
            return -1;
        }
        const qint64 n = WipeFileOps::write_at(fd, offset, data, size);
        // A failure's -1 must not lower the total, and a short write counts for the bytes it took.
        if (n > 0)
            bytes_written += n;
        return n;
    }
    bool flush(int fd) override
    {
        if (fail_flush) {
            errno = EIO;
            return false;
        }
        return WipeFileOps::flush(fd);
    }
    bool rename(const QString &from, const QString &to) override
    {
        if (fail_rename) {
            errno = EPERM;
            return false;
        }
        return WipeFileOps::rename(from, to);
    }
    bool remove(const QString &path) override
    {
        // The file then stays under whatever name it has by now. After a successful rename that is
        // the new one, so the "delete" case finds the old path gone although the file still
        // exists.
        if (fail_remove) {
            errno = EPERM;
            return false;
        }
        return WipeFileOps::remove(path);
    }

    bool fail_attributes = false;
    int fail_open_at = 0;  // 1-based number of the open that fails
    bool fail_writes = false;
    bool fail_flush = false;
    bool fail_rename = false;
    bool fail_remove = false;
    int opens = 0;
    // The total over all passes and the final record, not the bytes of one pass.
    qint64 bytes_written = 0;
};

// A pass writes size / 1024 rounded down, plus one record: 1500 bytes give 2 records and a file of
// 2048 bytes, 2048 bytes give 3 records and 3072. size_before_rename is the length the Recorder
// sees after the last record.
struct RecordCase {
    qint64 size;
    // Zero and negative counts are allowed; then the final record is the only one written.
    int passes;
    qint64 records_per_pass;
    qint64 size_before_rename;
};

class WipeRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(WipeRecords, EveryPassWritesTheRecordsOfTheSizeAndOneMore)
{
    const RecordCase c = GetParam();
    ScratchDir dir;
    // The value 5 lies outside the filler's range of 61 to 199, so a byte that was not overwritten
    // is caught below.
    const QString path = dir.write("victim.bin", QByteArray(c.size, '\x05'));
    TestOps ops;
    Recorder rec;
    EXPECT_EQ(engine::wipe_file_with(path, c.passes, engine::WipeMode::Interactive, rec, &ops), 0);

    // For 1500 bytes and 3 passes this is 3 * 2 + 1 = 7 records. With -2 passes the product is 0,
    // which leaves the final record alone.
    EXPECT_EQ(ops.bytes_written, (c.passes * c.records_per_pass + 1) * engine::wipe_record_size);
    EXPECT_EQ(rec.content.size(), c.size_before_rename);
    // Without passes only the first 1024 bytes are overwritten. In the case of 5000 bytes the
    // other 3976 still hold the old value, so they must not be checked.
    const qint64 overwritten = c.passes > 0 ? c.records_per_pass * 1024 : 1024;
    // The size check above does not stop the test, so the limit keeps the loop inside a file that
    // came out too short.
    for (qint64 i = 0; i < std::min<qint64>(overwritten, rec.content.size()); ++i) {
        const auto b = static_cast<unsigned char>(rec.content[i]);
        // ASSERT ends the test at the first wrong byte; the largest case would otherwise report up
        // to three million failures.
        ASSERT_TRUE(b >= 61 && b <= 199) << "byte " << i << " is " << int(b);
    }
    // Must stop the test on a mismatch, because the loop below indexes passes_seen. A negative
    // pass count has to give no calls at all, hence the max.
    ASSERT_EQ(int(rec.passes_seen.size()), std::max(c.passes, 0));
    for (int p = 0; p < c.passes; ++p)
        EXPECT_EQ(rec.passes_seen[p], std::make_pair(p + 1, c.passes));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(engine_test::entries(dir.path()).isEmpty()) << "renamed file deleted too";
}

// The last case has 3145735 bytes, which is 3072 whole records and 7 bytes more. That gives 3073
// records, and the file grows to the end of the last one.
INSTANTIATE_TEST_SUITE_P(Sizes, WipeRecords,
                         ::testing::Values(RecordCase{0, 1, 1, 1024},      // empty: one record
                                           RecordCase{2048, 1, 3, 3072},   // whole records grow by one
                                           RecordCase{2048, 2, 3, 3072},
                                           RecordCase{1500, 3, 2, 2048},
                                           RecordCase{0, 0, 0, 1024},      // only the final record
                                           RecordCase{5000, -2, 0, 5000},
                                           RecordCase{3 * 1024 * 1024 + 7, 1, 3073, 3073 * 1024}));

TEST(WipeFiller, BytesFrom61To199EvenlySpread)
{
    std::vector<unsigned char> bytes(1 << 20);
    engine::fill_wipe_bytes(bytes.data(), bytes.size());
    std::vector<int> counts(256);
    for (unsigned char b : bytes)
        ++counts[b];
    for (int v = 0; v < 256; ++v) {
        if (v < 61 || v > 199) {
            EXPECT_EQ(counts[v], 0) << v;
        } else {  // about 7544 each; far outside this range means a biased draw
            // The 1048576 draws fall on 139 values. With a fair draw the counts have a standard
            // deviation of about 87, so 6500 is some twelve of them below the mean and chance does
            // not break the test. A random byte taken modulo 139 would give the last 22 values
            // only about 4096 each and fail.
            EXPECT_GT(counts[v], 6500) << v;
        }
    }
}

TEST(WipeNames, SevenToFourteenLettersBToYInTheSameFolder)
{
    ScratchDir dir;
    // Anchored at both ends so that the whole name has to fit. A and Z are outside the range and
    // must not turn up.
    const QRegularExpression letters(QStringLiteral("^[B-Y]{7,14}$"));
    std::set<int> lengths;
    for (int i = 0; i < 40; ++i) {
        const QString path = dir.write(QStringLiteral("f%1.txt").arg(i), "x");
        Recorder rec;
        ASSERT_EQ(engine::wipe_file_with(path, 1, engine::WipeMode::Worker, rec), 0);
        // dir.path() ends in a slash and absolutePath() does not, so one is added for the
        // comparison.
        EXPECT_EQ(QFileInfo(rec.renamed_to).absolutePath() + QLatin1Char('/'), dir.path());
        const QString name = QFileInfo(rec.renamed_to).fileName();
        EXPECT_TRUE(letters.match(name).hasMatch()) << name.toStdString();
        lengths.insert(name.size());
    }
    // Eight lengths are possible. If forty names show three or fewer, the length is fixed or badly
    // drawn.
    EXPECT_GT(lengths.size(), 3u);
    EXPECT_TRUE(engine_test::entries(dir.path()).isEmpty());
}

TEST(WipeNames, AnExistingFileOfTheNewNameIsNeverReplaced)
{
    // The wipe's rename takes a new name without replacing a file that has it.
    ScratchDir dir;
    const QString a = dir.write("a", "A");
    const QString b = dir.write("b", "B");
    // The base class is used directly, so the real rename is checked. A plain rename(2) would
    // replace b without a word.
    EXPECT_FALSE(engine::WipeFileOps().rename(a, b));
    // Checked before the file is read, since later calls may change errno.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ScratchDir::read(b), QByteArray("B"));
}

TEST(WipeInteractive, MissingFileShowsItsBox)
{
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;
    ScratchDir dir;
    const QString path = dir.file("gone.txt");
    const engine::FileWipe wipe = wipe_file(path, env.wipe());
    EXPECT_EQ(wipe.code, -1);
    EXPECT_EQ(wipe.outcome.code, engine::Outcome::Code::Failed);
    EXPECT_EQ(texts(wipe.outcome.boxes),
              QStringList{"Could not wipe the file.\rFile: " + path + " does not exist in the directory."});
    // The opening line is logged even for a missing file, but no pass line and no closing line may
    // follow it.
    EXPECT_EQ(env.memo, QStringList{"Wiping file:" + path + "#"});
}

TEST(WipeInteractive, LogLinesOfASuccessfulWipe)
{
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;
    ScratchDir dir;
    const QString path = dir.write("doc.txt", "secret");
    const engine::FileWipe wipe = wipe_file(path, env.wipe(2));
    EXPECT_EQ(wipe.code, 0);
    EXPECT_TRUE(wipe.outcome.ok());
    // The interactive lines have no space after the colon, while the workers' status lines read
    // "Wipe pass: 1 of 1".
    EXPECT_EQ(env.memo, (QStringList{"Wiping file:" + path + "#", "Wipe pass:1 of 2#",
                                     "Wipe pass:2 of 2#", "Finished wipe of file:" + path + "#"}));
    // A box can be handed back in the outcome or be asked through the prompter at once; a
    // successful wipe does neither.
    EXPECT_TRUE(wipe.outcome.boxes.isEmpty() && prompter.asked().empty());
    EXPECT_TRUE(engine_test::entries(dir.path()).isEmpty());
}

// The wipe runs no event loop: a queued call waits until the wipe is over;
// the caller's progress is called as the passes go.
TEST(WipeInteractive, RunsNoEventLoopAndCallsTheCallersProgress)
{
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;
    ScratchDir dir;
    for (bool with_progress : {false, true}) {
        SCOPED_TRACE(with_progress);
        // Written again in each round, because the wipe of the round before deleted it.
        const QString path = dir.write("big.bin", engine_test::pattern_bytes(3 * 1024 * 1024));
        QObject receiver;
        int queued = 0;
        // A queued call is delivered only by an event loop or by sendPostedEvents(), even on the
        // same thread. The counter therefore stays at 0 as long as the wipe runs neither.
        QMetaObject::invokeMethod(&receiver, [&queued] { ++queued; }, Qt::QueuedConnection);
        int steps = 0;
        const engine::WipeProgress progress = [&steps] { ++steps; };
        // The first round hands over an empty WipeProgress, so the wipe must also work without a
        // callback.
        EXPECT_EQ(wipe_file(path, env.wipe(2, with_progress ? progress : engine::WipeProgress())).code, 0);
        EXPECT_EQ(queued, 0);
        if (with_progress) {
            EXPECT_GE(steps, 2) << "at least once a pass";
        }
        // Delivers the waiting call by hand. This shows that it really was posted, so the 0 above
        // did not come from a lost call.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(queued, 1);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(WipeLinks, LinksAndFoldersAreNotRegularFiles)
{
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;
    ScratchDir dir;
    const QString target = dir.write("target.txt", "stay");
    // The link's target is a regular file. The wipe must judge the path itself and not what it
    // leads to.
    ASSERT_TRUE(QFile::link(target, dir.file("link.txt")));
    QDir().mkpath(dir.file("folder"));
    for (const QString &path : {dir.file("link.txt"), dir.file("folder")}) {
        EXPECT_EQ(wipe_file(path, env.wipe()).code, -1) << path.toStdString();
        Recorder rec;
        EXPECT_EQ(engine::wipe_file_with(path, 1, engine::WipeMode::Worker, rec), -1);
    }
    EXPECT_EQ(ScratchDir::read(target), QByteArray("stay"));
    EXPECT_TRUE(QFileInfo(dir.file("link.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.file("folder")).isDir());
}

TEST(WipeLinks, AFileWithOtherHardLinksIsNotOverwritten)
{
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;
    ScratchDir dir;
    const QString path = dir.write("shared.txt", "other names need me");
    // QFile::link() makes symbolic links on Unix, so link(2) is called directly. Both names then
    // share one file, and overwriting it through one name would destroy the content under the
    // other.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.file("second.txt")).constData()), 0);
    // The interactive variant has a code of its own for this; the worker variant answers with its
    // general -1.
    EXPECT_EQ(wipe_file(path, env.wipe()).code, engine::wipe_other_links);
    Recorder rec;
    EXPECT_EQ(engine::wipe_file_with(path, 1, engine::WipeMode::Worker, rec), -1);
    EXPECT_EQ(ScratchDir::read(path), QByteArray("other names need me"));
    EXPECT_EQ(ScratchDir::read(dir.file("second.txt")), QByteArray("other names need me"));
}

struct FailureCase {
    const char *name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing. It is
    // called once per variant on a fresh TestOps, so the count of opens starts at 0 both times.
    void (*arrange)(TestOps &);
    int interactive;          // result of the interactive variant
    int worker;               // result of the worker variant (99: it raises)
    QStringList boxes;        // boxes of the interactive variant ("%1" the path)
    bool file_gone;           // after the interactive variant
};

class WipeFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WipeFailures, CodesOfBothVariants)
{
    const FailureCase &c = GetParam();
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;
    ScratchDir dir;
    {
        const QString path = dir.write("f.txt", QByteArray(100, 'x'));
        TestOps ops;
        c.arrange(ops);
        engine::FileWipe wipe;
        // The interactive variant must turn every failure into a code. A failed flush, for
        // example, raises WipeError in the worker variant below but has to come back as -11 here.
        EXPECT_NO_THROW(wipe = wipe_file(path, ops.wipe(env)));
        EXPECT_EQ(wipe.code, c.interactive);
        EXPECT_EQ(wipe.outcome.ok(), c.interactive == 0);
        if (c.interactive == engine::wipe_not_reopened) {
            EXPECT_FALSE(wipe.reopen_error.isEmpty());
        }
        // A box that names the random new name is compared up to it.
        const QStringList seen = texts(wipe.outcome.boxes);
        // Must stop the test on a mismatch, because the loop uses one index for both lists.
        ASSERT_EQ(seen.size(), c.boxes.size()) << seen.join(QLatin1Char('|')).toStdString();
        for (qsizetype i = 0; i < seen.size(); ++i) {
            const QString expected = QString(c.boxes[i]).replace(QStringLiteral("%1"), path);
            // A trailing space marks a prefix. When the rename has failed too, the file still has
            // its known path, so that delete box ends in "%1" and is compared whole.
            if (expected.endsWith(QLatin1Char(' '))) {
                EXPECT_TRUE(seen[i].startsWith(expected)) << seen[i].toStdString();
            } else {
                EXPECT_EQ(seen[i], expected);
            }
        }
        // This looks at the old path only; a file that lives on under its new name counts as gone.
        EXPECT_EQ(QFileInfo::exists(path), !c.file_gone);
    }
    {
        // The worker variant gets its own folder and file, so nothing left behind by the
        // interactive run can affect it.
        ScratchDir dir2;
        const QString path = dir2.write("g.txt", QByteArray(100, 'x'));
        TestOps ops;
        c.arrange(ops);
        Recorder rec;
        if (c.worker == 99) {
            EXPECT_THROW(engine::wipe_file_with(path, 1, engine::WipeMode::Worker, rec, &ops), engine::WipeError);
        } else {
            EXPECT_EQ(engine::wipe_file_with(path, 1, engine::WipeMode::Worker, rec, &ops), c.worker);
        }
    }
}

const QString kByteBox = QStringLiteral("Could not erase the file. A byte write was not possible.");
// Expected when flush() fails, although the text speaks of the close.
const QString kCloseBox = QStringLiteral("Could not erase the file. The file close was not possible.");

// A failed write, flush or rename does not stop the interactive variant: the file is still deleted
// and the code names the failure. When rename and delete both fail, the delete's -13 wins over
// -12. The worker variant returns 0 for a failed rename alone.
INSTANTIATE_TEST_SUITE_P(
    Injected, WipeFailures,
    ::testing::Values(
        FailureCase{"attributes", [](TestOps &o) { o.fail_attributes = true; }, -5, -1, {}, false},
        FailureCase{"open_for_pass", [](TestOps &o) { o.fail_open_at = 1; }, -6, 99, {}, false},
        FailureCase{"reopen_for_final_record", [](TestOps &o) { o.fail_open_at = 2; }, engine::wipe_not_reopened, 99, {},
                    false},
        // One record per pass and the final one: a box for each. The worker
        // variant reports the failure too.
        FailureCase{"writes", [](TestOps &o) { o.fail_writes = true; }, -10, -1, {kByteBox, kByteBox}, true},
        FailureCase{"flush", [](TestOps &o) { o.fail_flush = true; }, -11, 99, {kCloseBox, kCloseBox}, true},
        FailureCase{"rename", [](TestOps &o) { o.fail_rename = true; }, -12, 0,
                    {"Error could not rename file:%1 TO: "}, true},
        FailureCase{"delete", [](TestOps &o) { o.fail_remove = true; }, -13, -1,
                    {"Could not delete the temporary file: "}, true},
        FailureCase{"rename_and_delete", [](TestOps &o) { o.fail_rename = o.fail_remove = true; }, -13, -1,
                    {"Error could not rename file:%1 TO: ", "Could not delete the temporary file: %1"},
                    false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WipeRefusedWrite, ReportedPerRecord)
{
    // A real refusal: the file-size limit stops the record past the end.
    ScratchDir dir;
    // A file of 1024 bytes takes two records per pass. The first fills bytes 0 to 1023 and fits
    // the limit; the second would start at 1024 and is refused.
    const QString path = dir.write("limited.bin", QByteArray(1024, 'x'));
    Recorder rec;
    int result = 0;
    {
        engine_test::FileSizeLimit limit(1024);
        // Without the limit in force the wipe would succeed and the checks below would mean
        // nothing.
        ASSERT_TRUE(limit.applied());
        result = engine::wipe_file_with(path, 2, engine::WipeMode::Interactive, rec);
    }
    EXPECT_EQ(result, -10);
    EXPECT_EQ(rec.failed_records, (std::vector<bool>{false, false}))
        << "the second record of each pass; the final record lies inside the file";
    // Refused records do not keep the file from being deleted.
    EXPECT_FALSE(QFileInfo::exists(path));
}

class WipeDirFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names test the edges of the pattern: "~@~ABCD" has no dot, ".~@~hidden.tmp" has the
        // mark but not at its start, and "other/~@~x.tmp" matches but lies in a folder that does
        // not.
        for (const char *name : {"~@~0001.tmp", "~@~!photo.jpg", "~@~ABCD", "keep.txt",
                                 ".~@~hidden.tmp", "~@~sub/~@~inner.tmp", "~@~sub/keep2.txt",
                                 "other/~@~x.tmp"})
            dir.write(QString::fromLatin1(name), "plain");
        outside.write("~@~y.tmp", "outside");
        outside.write("target.txt", "outside");
        // Both links match the pattern by name and lead outside. Neither the target nor the files
        // of the linked folder may be touched.
        QFile::link(outside.file("target.txt"), dir.file("~@~link.tmp"));
        QFile::link(outside.path(), dir.file("~@~dirlink"));
    }
    ScratchDir dir;
    ScratchDir outside;
};

TEST_F(WipeDirFiles, WipesMatchingRegularFilesAndSearchesMatchingFolders)
{
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;
    // Folder and pattern are passed as one string. "*.*" has to match names without a dot as well,
    // as "~@~ABCD" shows.
    const engine::Outcome swept = wipe_dir_files(dir.path() + QStringLiteral("~@~*.*"), env.wipe());
    EXPECT_TRUE(swept.ok());
    // A matching folder is searched but stays, even though its matching files are wiped; the links
    // stay too.
    EXPECT_EQ(engine_test::entries(dir.path()),
              (QStringList{".~@~hidden.tmp", "keep.txt", "other", "~@~dirlink", "~@~link.tmp", "~@~sub"}));
    EXPECT_EQ(engine_test::entries(dir.file("~@~sub")), QStringList{"keep2.txt"});
    EXPECT_EQ(engine_test::entries(dir.file("other")), QStringList{"~@~x.tmp"});
    EXPECT_EQ(engine_test::entries(outside.path()), (QStringList{"target.txt", "~@~y.tmp"}));
    EXPECT_EQ(ScratchDir::read(outside.file("target.txt")), QByteArray("outside"));
    // Each wiped file is logged by its path before its wipe's own lines.
    for (const char *name : {"~@~0001.tmp", "~@~!photo.jpg", "~@~ABCD", "~@~sub/~@~inner.tmp"})
        EXPECT_TRUE(env.memo.contains(dir.path() + QString::fromLatin1(name))) << name;
    EXPECT_TRUE(swept.boxes.isEmpty() && prompter.asked().empty());
}

// One file cannot be reopened for its final record (its wipe raises): the
// sweep goes on with the others and leaves none of them behind.
TEST_F(WipeDirFiles, FileWhoseWipeRaisesDoesNotStopTheSweep)
{
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;
    TestOps ops;
    // The opens are counted over the whole sweep, so exactly one file is hit, whichever the sweep
    // takes first.
    ops.fail_open_at = 2;  // the first file's final record
    // The test looks at the absence of an exception and at the folders afterwards; the sweep's own
    // result is not checked.
    EXPECT_NO_THROW(wipe_dir_files(dir.path() + QStringLiteral("~@~*.*"), ops.wipe(env)));
    EXPECT_EQ(engine_test::entries(dir.path()),
              (QStringList{".~@~hidden.tmp", "keep.txt", "other", "~@~dirlink", "~@~link.tmp", "~@~sub"}));
    EXPECT_EQ(engine_test::entries(dir.file("~@~sub")), QStringList{"keep2.txt"});
}

TEST_F(WipeDirFiles, MissingFolderGivesFalseAndLogsNothing)
{
    EngineEnvironment env;
    // The failure shows only in the returned code: there is no box, and not even an opening log
    // line.
    const engine::Outcome swept = wipe_dir_files(dir.file("nothere/") + QStringLiteral("~@~*.*"), env.wipe());
    EXPECT_EQ(swept.code, engine::Outcome::Code::Failed);
    EXPECT_TRUE(swept.boxes.isEmpty());
    EXPECT_TRUE(env.memo.isEmpty());
}

}  // namespace
