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

#include <unistd.h>

namespace {

using archive_test::Entry;
using platform::Answer;
using test_support::ScratchDir;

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

struct ReadRun {
    QStringList names, sizes;
    QString error;
    bool is_protected = false;
    int result = 0;
};

ReadRun list(const QString &archive)
{
    ReadRun r;
    r.result = archive::read_archive(r.names, r.sizes, archive, r.error, false, {}, false, QString(), false,
                                     engine::PasswordBytes(),
                                     r.is_protected);
    return r;
}

// The same listing from the archive's bytes in memory (in a buffer exactly
// their size).
ReadRun list_bytes(const QByteArray &bytes)
{
    ReadRun r;
    const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
    archive::ArchivePrefix prefix;
    std::int64_t members_begin = 0;
    r.result = archive::list_archive_bytes(exact.data(), exact.size(), r.names, r.sizes, prefix,
                                           members_begin, &r.error);
    r.is_protected = prefix.is_protected;
    return r;
}

ReadRun extract(const QString &archive, const QStringList &selected, bool restore, const QString &dest,
            const QString &password, bool check = true)
{
    ReadRun r;
    r.result = archive::read_archive(r.names, r.sizes, archive, r.error, true, selected, restore, dest, check,
                                     test_support::password(password), r.is_protected);
    return r;
}

class ArchiveTest : public testing::Test {
protected:
    test_support::IsolatedEnvironment env;  // the archive word is its default
    ScratchDir dir;
    platform::ScriptedPrompter prompts;

    QString fixture(const QList<Entry> &entries, const QString &password = QString())
    {
        return dir.write(QStringLiteral("fixture.cmp"), archive_test::build(entries, password));
    }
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
    QByteArray big(3 * (1 << 20) + 5, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 5);
    const QString b = dir.write(QStringLiteral("Big.bin"), big);
    for (const QString &password : {QString(), QStringLiteral("s3cret")}) {
        SCOPED_TRACE(password.toStdString());
        const QString out = dir.file(QStringLiteral("made.cmp"));
        QString error;
        ASSERT_TRUE(archive::create_archive({a, e, b}, out, test_support::password(password), error)) << error.toStdString();
        const archive_test::Parsed p = archive_test::parse(ScratchDir::read(out));
        EXPECT_EQ(p.magic, password.isEmpty() ? QByteArray("ms111") : QByteArray("ms211"));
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
    EXPECT_TRUE(prompts.box_texts().isEmpty());
}

TEST_F(ArchiveTest, WriterOutputIsByteForByteTheFormatWhereverItsMembersWait)
{
    // Members held in memory, partly in the temporary file, or all of them
    // there: the archive is the same, byte for byte that of zlib's own
    // one-call compression, and nothing else is left in the folder.
    QList<Entry> entries;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        QByteArray data;
        for (int j = 0; j < 3000 * (i + 1); ++j)
            data += QByteArray::number((j * 7919 + i) % 1009) + ' ';
        files.append(dir.write(QStringLiteral("src%1.txt").arg(i), data));
        entries.append({files.last().toUtf8(), data});
    }
    const QByteArray expected = archive_test::build(entries, QString());
    for (const std::size_t budget : {archive::default_archive_memory_budget, std::size_t(5000), std::size_t(0)}) {
        SCOPED_TRACE(budget);
        archive::set_archive_memory_budget(budget);
        const QString out = dir.file(QStringLiteral("made.cmp"));
        QString error;
        ASSERT_TRUE(archive::create_archive(files, out, engine::PasswordBytes(), error)) << error.toStdString();
        EXPECT_EQ(ScratchDir::read(out), expected);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    }
    archive::set_archive_memory_budget(archive::default_archive_memory_budget);
    EXPECT_TRUE(prompts.box_texts().isEmpty());
}

TEST_F(ArchiveTest, WriterRefusesAnArchiveThatIsOneOfItsSourcesAndKeepsItOnFailure)
{
    const QString a = dir.write(QStringLiteral("a.cmp"), "old bytes");
    QString error;
    EXPECT_FALSE(archive::create_archive({a}, a, engine::PasswordBytes(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("can not exist in the files to be compressed")));
    EXPECT_EQ(ScratchDir::read(a), QByteArray("old bytes"));

    // A source that cannot be read fails the run; the existing archive stays.
    const QString target = dir.write(QStringLiteral("t.cmp"), "previous");
    EXPECT_FALSE(archive::create_archive({a, dir.file(QStringLiteral("gone"))}, target, engine::PasswordBytes(), error));
    EXPECT_EQ(ScratchDir::read(target), QByteArray("previous"));
    EXPECT_EQ(prompts.box_texts().last(), QStringLiteral("Error. Could not compress the file :\r") + dir.file("gone"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Nothing selected: a warning and nothing written.
    prompts.clear();
    EXPECT_TRUE(archive::create_archive({}, dir.file(QStringLiteral("none.cmp")), engine::PasswordBytes(), error));
    EXPECT_EQ(prompts.box_texts(), QStringList{QStringLiteral("No files were selected to be archived.")});
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("none.cmp"))));
}

TEST_F(ArchiveTest, ArchiveThatCannotBeMadeShowsOneBoxWithItsReason)
{
    const QString a = dir.write(QStringLiteral("a.txt"), "alpha");
    const QString target = dir.file(QStringLiteral("no such folder/a.cmp"));
    QString error;
    EXPECT_FALSE(archive::create_archive({a}, target, engine::PasswordBytes(), error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();  // the caller adds no second box
    EXPECT_EQ(prompts.box_texts(),
              QStringList{QStringLiteral("Application was not able create the archive file:\r") + target
                          + QStringLiteral("\r\rArchive operation failed.\rCheck that the destination directory can "
                                           "be written to.\rNo such file or directory")});
}

TEST_F(ArchiveTest, ListsAndExtractsWithAndWithoutPassword)
{
    const QList<Entry> entries{{"/home/u/docs/a.txt", "first"}, {"c:\\docs\\sub\\b.txt", "second"}};
    for (const QString &password : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(password.toStdString());
        const QString archive = fixture(entries, password);
        const ReadRun l = list(archive);
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.is_protected, !password.isEmpty());
        EXPECT_EQ(l.names, (QStringList{"/home/u/docs/a.txt", "c:\\docs\\sub\\b.txt"}));
        ASSERT_EQ(l.sizes.size(), 2);
        EXPECT_EQ(l.sizes[0].toInt(), archive_test::packed("first").size());
        const ReadRun m = list_bytes(ScratchDir::read(archive));
        EXPECT_EQ(m.result, 0);
        EXPECT_EQ(m.is_protected, !password.isEmpty());
        EXPECT_EQ(m.names, l.names);
        EXPECT_EQ(m.sizes, l.sizes);

        const QString out = dest(password.isEmpty() ? "plain" : "prot");
        // The window hands the built-in word for an archive without password.
        const ReadRun r = extract(archive, {"0", "1"}, true, out, password.isEmpty() ? "qorlm" : password);
        EXPECT_EQ(r.result, 2);
        EXPECT_EQ(ScratchDir::read(out + "home/u/docs/a.txt"), QByteArray("first"));
        EXPECT_EQ(ScratchDir::read(out + "docs/sub/b.txt"), QByteArray("second"));
    }
    EXPECT_TRUE(prompts.box_texts().isEmpty());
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
    bytes[2] = '1';
    const QString flipped = dir.write(QStringLiteral("flipped.cmp"), bytes);
    const struct {
        const char *what;
        QString archive;
        const char *password;
        bool check;
        int result;
        bool refused;
    } cases[] = {
        {"wrong password", archive, "wrong", true, 0, true},
        {"right password", archive, "right", true, 1, false},
        {"no password, other word's signature", foreign, "qorlm", false, 1, false},
        {"flag turned off: the password is a gate only", flipped, "qorlm", false, 1, false},
        {"asked to check against the built-in word", foreign, "qorlm", true, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        const QString out = dest(QString::fromLatin1(c.what).left(12).replace(' ', '_'));
        const ReadRun r = extract(c.archive, {"0"}, false, out, QString::fromLatin1(c.password), c.check);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(prompts.box_texts(), c.refused ? QStringList{QStringLiteral("The password entered is not correct.")}
                                                 : QStringList());
        EXPECT_EQ(all_files_below(out).size(), c.refused ? 0 : 1);
    }
    EXPECT_FALSE(list(foreign).is_protected);
    EXPECT_TRUE(list(archive).is_protected);
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedBeforeAnythingIsWritten)
{
    const QByteArray good = archive_test::build({{"a.txt", "alpha"}, {"b.txt", "beta"}}, QString());
    const quint32 header_size = archive_test::get32(good, 45);
    QByteArray header_past_end = good;
    header_past_end.replace(45, 4, archive_test::le32(0x7fffff00));
    QByteArray negative_header = good;
    negative_header.replace(45, 4, archive_test::le32(0xffffffff));
    // A header whose entry count is far beyond its bytes.
    QByteArray huge_count = good.left(49) + archive_test::packed(archive_test::le32(0x10000000));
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.write(QStringLiteral("bad.cmp"), c.bytes);
        const QString out = dest();
        EXPECT_EQ(list(archive).result, c.result);
        EXPECT_EQ(list_bytes(c.bytes).result, c.result);
        EXPECT_EQ(extract(archive, {"0", "1"}, false, out, "qorlm").result, c.result);
        EXPECT_TRUE(all_files_below(out).isEmpty());
    }
}

TEST_F(ArchiveTest, ArchiveCutShortIsListedAndExtractedUpToTheCut)
{
    const QByteArray good =
        archive_test::build({{"/k/a", "alpha"}, {"/k/b", QByteArray(3000, 'b')}, {"/k/c", "gamma"}}, QString());
    const archive_test::Parsed p = archive_test::parse(good);
    const qsizetype third = good.size() - p.packed_sizes[2];
    const struct {
        const char *what;
        QByteArray bytes;
        QStringList selected;
        int result;
        QStringList written;
        const char *named;  // the entry the box names ("" for no box)
    } cases[] = {
        {"cut inside the last entry", good.left(good.size() - 3), {"0", "1", "2"}, 2, {"a", "b"}, "/k/c"},
        {"cut before the second entry", good.left(third - p.packed_sizes[1]), {"0", "1", "2"}, 1, {"a"}, "/k/b"},
        {"the cut entry not selected", good.left(good.size() - 3), {"0", "1"}, 2, {"a", "b"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        const QString archive = dir.write(QStringLiteral("cut.cmp"), c.bytes);
        const ReadRun l = list(archive);
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.names, (QStringList{"/k/a", "/k/b", "/k/c"}));
        const QString out = dest(QString::fromLatin1(c.what).replace(' ', '_'));
        const ReadRun r = extract(archive, c.selected, false, out, "qorlm", false);
        EXPECT_EQ(r.result, c.result);
        QStringList written;
        for (const QString &f : all_files_below(out))
            written.append(QFileInfo(f).fileName());
        written.sort();
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(ScratchDir::read(out + "a"), QByteArray("alpha"));
        if (*c.named) {
            ASSERT_EQ(prompts.box_texts().size(), 1);
            EXPECT_EQ(prompts.box_texts().first(), QStringLiteral("The archive is cut short: it ends inside the entry\r")
                                                        + c.named
                                                        + "\rThat entry and the ones after it were not extracted.");
        } else {
            EXPECT_TRUE(prompts.box_texts().isEmpty());
        }
    }
}

TEST_F(ArchiveTest, HostileNamesNeverLeaveTheChosenFolder)
{
    const QList<Entry> entries{
        {"c:\\..\\..\\x", "1"}, {"/etc/x", "2"}, {"..", "3"}, {"/a/../../../y", "4"}, {"", "5"}, {"d/.", "6"},
    };
    const QString archive = fixture(entries);
    const QStringList all{"0", "1", "2", "3", "4", "5"};
    const QString root = dir.path();

    // With the paths restored: the two that climb out and the three that are
    // no file names are passed over and named in one box.
    QString out = dest("restore");
    ReadRun r = extract(archive, all, true, out, "qorlm");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(ScratchDir::read(out + "etc/x"), QByteArray("2"));
    EXPECT_EQ(all_files_below(out), QStringList{out + "etc/x"});
    ASSERT_EQ(prompts.box_texts().size(), 1);
    const QString report = prompts.box_texts().first();
    for (const QString &name : {QStringLiteral("c:\\..\\..\\x"), QStringLiteral("/a/../../../y"), QStringLiteral("..")})
        EXPECT_TRUE(report.contains(name)) << name.toStdString();

    // Without: every real file name lands directly in the folder.
    prompts.clear();
    out = dest("flat");
    r = extract(archive, all, false, out, "qorlm");
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(ScratchDir::read(out + "x"), QByteArray("1"));  // the second "x" answered No
    EXPECT_EQ(ScratchDir::read(out + "y"), QByteArray("4"));
    // Nothing was written anywhere else below the scratch folder.
    for (const QString &f : all_files_below(root))
        EXPECT_TRUE(f.startsWith(dir.file("restore")) || f.startsWith(dir.file("flat")) || f == archive)
            << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("x")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("y")));
}

TEST_F(ArchiveTest, SymbolicLinkInsideTheFolderCannotLeadOut)
{
    const QString outside = dest("elsewhere");
    const QString out = dest("out");
    ASSERT_EQ(::symlink(outside.toUtf8().constData(), (out + "link").toUtf8().constData()), 0);
    const QString archive = fixture({{"/link/evil", "e"}, {"/ok/good", "g"}});
    const ReadRun r = extract(archive, {"0", "1"}, true, out, "qorlm");
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(all_files_below(outside).isEmpty());
    EXPECT_EQ(ScratchDir::read(out + "ok/good"), QByteArray("g"));
    ASSERT_EQ(prompts.box_texts().size(), 1);
    EXPECT_TRUE(prompts.box_texts().first().contains("/link/evil"));
}

TEST_F(ArchiveTest, ExtractsOnlyTheSelection)
{
    const QString archive = fixture({{"/s/zero", "0"}, {"/s/one", "1"}, {"/s/two", "2"}});
    const QString out = dest();
    const ReadRun r = extract(archive, {"2", "0"}, false, out, "qorlm");
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(all_files_below(out).size(), 2);
    EXPECT_EQ(ScratchDir::read(out + "zero"), QByteArray("0"));
    EXPECT_EQ(ScratchDir::read(out + "two"), QByteArray("2"));

    prompts.clear();
    EXPECT_EQ(extract(archive, {}, false, out, "qorlm").result, 0);
    EXPECT_EQ(prompts.box_texts(),
              QStringList{"You have not selected any files from the archive to be decompressed."});
}

TEST_F(ArchiveTest, OverwriteQuestions)
{
    const QString archive = fixture({{"/one/same", "first"}, {"/two/same", "second"}, {"/t/other", "other"}});
    const struct {
        const char *what;
        QList<Answer> answers;
        QByteArray same;
        QByteArray other;
        int asked;
        int result;
    } cases[] = {
        // "other" exists beforehand; "same" is asked about when the second
        // entry of that name comes.
        {"no to both", {Answer::No, Answer::No}, "first", "old", 2, 2 - 1},
        {"yes then no", {Answer::Yes, Answer::No}, "second", "old", 2, 2},
        {"yes to all", {Answer::YesToAll}, "second", "other", 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        for (Answer a : c.answers)
            prompts.push_answer(a);
        const QString out = dest(QString::fromLatin1(c.what).replace(' ', '_'));
        QFile f(out + "other");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        const ReadRun r = extract(archive, {"0", "1", "2"}, false, out, "qorlm");
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(ScratchDir::read(out + "same"), c.same);
        EXPECT_EQ(ScratchDir::read(out + "other"), c.other);
        EXPECT_EQ(prompts.box_texts().size(), c.asked);
        EXPECT_EQ(prompts.box_texts().first(),
                  "The file :\r" + out + "same\rAlready exists in the directory.\rDo you want to ovewrite it?");
    }
}

TEST_F(ArchiveTest, DamagedMemberAsksToGoOnAndNeverLeavesAPartFile)
{
    QByteArray bytes = archive_test::build({{"/a", "aaaa"}, {"/b", QByteArray(5000, 'b')}, {"/c", "cccc"}}, QString());
    // Damage the second member's checksum (its last byte).
    const archive_test::Parsed p = archive_test::parse(bytes);
    const qsizetype second_end = bytes.size() - p.packed_sizes[2];
    bytes[second_end - 1] = char(bytes[second_end - 1] ^ 0x55);
    const QString archive = dir.write(QStringLiteral("damaged.cmp"), bytes);

    for (Answer go_on : {Answer::No, Answer::Yes}) {
        prompts.clear();
        prompts.push_answer(Answer::Ok);  // the decompression failure box
        prompts.push_answer(go_on);
        const QString out = dest(go_on == Answer::No ? "stop" : "go");
        const ReadRun r = extract(archive, {"0", "1", "2"}, false, out, "qorlm");
        EXPECT_EQ(r.result, go_on == Answer::No ? archive::RA_STOPPED : 2);
        EXPECT_EQ(ScratchDir::read(out + "a"), QByteArray("aaaa"));
        EXPECT_FALSE(QFileInfo::exists(out + "b"));
        EXPECT_EQ(QFileInfo::exists(out + "c"), go_on == Answer::Yes);
        EXPECT_EQ(all_files_below(out).size(), go_on == Answer::Yes ? 2 : 1);
        ASSERT_EQ(prompts.box_texts().size(), 2);
        EXPECT_EQ(prompts.box_texts()[0], "DeCompression aborted.\rCould not write to output file.\rFile:" + out + "b");
        EXPECT_EQ(prompts.box_texts()[1],
                  "Could not decompress file:/b\rDo you want to continue the decompression of the archive?");
    }
}

TEST_F(ArchiveTest, OverwriteQuestionComesJustBeforeItsEntry)
{
    // The first entry is damaged and the second one's file exists: after
    // "No" to going on, the second entry is not asked about.
    QByteArray bytes = archive_test::build({{"/a", QByteArray(4000, 'a')}, {"/b", "new"}}, QString());
    const archive_test::Parsed p = archive_test::parse(bytes);
    const qsizetype first_end = 49 + archive_test::get32(bytes, 45) + p.packed_sizes[0];
    bytes[first_end - 1] = char(bytes[first_end - 1] ^ 0x55);
    const QString archive = dir.write(QStringLiteral("damaged.cmp"), bytes);
    const QString out = dest();
    const QString b = dir.write(QStringLiteral("out/b"), "old");
    prompts.push_answer(Answer::Ok);
    prompts.push_answer(Answer::No);
    const ReadRun r = extract(archive, {"0", "1"}, false, out, "qorlm", false);
    EXPECT_EQ(r.result, archive::RA_STOPPED);
    ASSERT_EQ(prompts.box_texts().size(), 2);
    EXPECT_EQ(prompts.box_texts()[1],
              "Could not decompress file:/a\rDo you want to continue the decompression of the archive?");
    EXPECT_EQ(ScratchDir::read(b), QByteArray("old"));
    EXPECT_EQ(all_files_below(out), QStringList{b});
}

TEST_F(ArchiveTest, ExtractionOntoTheArchiveItselfIsRefused)
{
    const QString out = dest();
    const QString archive_path = out + "self.cmp";
    QFile::copy(fixture({{"/x/self.cmp", "payload"}}), archive_path);
    const QByteArray before = ScratchDir::read(archive_path);
    const ReadRun r = extract(archive_path, {"0"}, false, out, "qorlm");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(ScratchDir::read(archive_path), before);
    ASSERT_EQ(prompts.box_texts().size(), 1);
    EXPECT_TRUE(prompts.box_texts().first().contains("the archive itself"));
}

TEST_F(ArchiveTest, BuiltInWordIsASetting)
{
    const QString archive = fixture({{"/w", "w"}}, QString());  // made with "qorlm"
    platform::Registry reg(platform::RegistryRoot::LocalMachine);
    ASSERT_TRUE(reg.open_key(QStringLiteral("software\\Morvane"), true));
    reg.write_string(QStringLiteral("archive_password_word"), QStringLiteral("abcde"));
    reg.close_key();
    EXPECT_EQ(archive::archive_password_word(), QStringLiteral("abcde"));
    EXPECT_EQ(extract(archive, {"0"}, false, dest(), "abcde").result, 0);  // other word, other signature

    ASSERT_TRUE(reg.open_key(QStringLiteral("software\\Morvane"), true));
    reg.write_string(QStringLiteral("archive_password_word"), QStringLiteral("NOT5"));
    reg.close_key();
    EXPECT_EQ(archive::archive_password_word(), QStringLiteral("qorlm"));
    EXPECT_EQ(extract(archive, {"0"}, false, dest(), "qorlm").result, 1);
}

TEST(ArchiveNames, RelativeFolderAndSelection)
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
    platform::ScriptedPrompter prompts;
    EXPECT_TRUE(archive::is_selected_index(2, {"0", "2"}));
    EXPECT_FALSE(archive::is_selected_index(1, {"0", "2"}));
    EXPECT_TRUE(archive::is_selected_index(-1, {"x"}));
    EXPECT_EQ(prompts.box_texts(), QStringList{"Could not convert the string in the list of files."});
}

}  // namespace
