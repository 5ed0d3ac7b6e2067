/*
 * Checks the builder that joins a stub, a header, the packed files and a trailer into one output
 * file. The fixture writes inputs into a scratch folder, runs the builder and keeps its outcome;
 * parse() then takes the output apart again independently. Successful builds are compared field by
 * field. Failed ones must give the right code and boxes and leave the folder as it was. The rest
 * covers which name the output gets, its permissions, and how private it is while being written.
 */
#include "engine/connect_unit.h"
#include "engine/container/sfx_layout.h"

#include "platform/prompter.h"
#include "platform/registry.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include <sys/stat.h>

#include <optional>

namespace {

using test_support::ScratchDir;

// Two different signatures of 40 characters each; containers carrying the same one count as
// sharing a password.
const QString kSigA = QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D");
const QString kSigB = QStringLiteral("84A516841BA77A5B4648DE2CD0DFCB30EA46DBB4");
// The literal is split after \x7f because E is a hex digit and would be read as part of the
// escape. The stub is 23 + 300 = 323 bytes long.
const QByteArray kStub = QByteArray("\x7f" "ELF-not-really-a-stub-") + QByteArray(300, 'k');

// A container header as the encryption writes it (no real payload needed:
// the builder reads only the header).
QByteArray container_bytes(const QString &signature)
{
    // The header is 6 + 40 + 40 = 86 bytes, and 37 bytes of filler follow. One byte less than the
    // header is the "short_container" case further down.
    QByteArray b("5" "1B128");
    b += signature.toLatin1();
    b += "B23456789012345678901234567890123456789X";
    b += QByteArray(37, '\x5a');
    return b;
}

struct Entry {
    QByteArray name;
    QByteArray data;
};

// The -1 defaults lie outside the values the tests expect, so a field that was not filled in
// cannot pass for a real 0 or 1.
struct Parsed {
    QByteArray stub;
    qint32 is_protected = -1;
    qint32 has_encrypted = -1;
    qint32 reserved = -1;
    QByteArray signature;
    std::vector<Entry> entries;
    qint64 trailer_offset = -1;
    qint64 magic = 0;
};

const unsigned char *u(const QByteArray &b, qsizetype at)
{
    // Points into the array's own memory, so it is valid as long as the array lives unchanged.
    return reinterpret_cast<const unsigned char *>(b.constData()) + at;
}

// Walks the file with the stub size known to the test (not taken from the
// trailer), so that a wrong trailer shows up as a mismatch.
std::optional<Parsed> parse(const QByteArray &file, qsizetype stub_size)
{
    // The smallest file is the stub, a 56-byte header and a 16-byte trailer, hence 72.
    if (file.size() < stub_size + 72)
        return std::nullopt;
    Parsed p;
    p.stub = file.left(stub_size);
    qsizetype at = stub_size;
    // The header holds three 4-byte numbers, the 40-byte signature at offset 12 and the entry
    // count at 52, which makes 56 bytes. All numbers are little-endian.
    p.is_protected = sfx_layout::get_le32(u(file, at));
    p.has_encrypted = sfx_layout::get_le32(u(file, at + 4));
    p.reserved = sfx_layout::get_le32(u(file, at + 8));
    p.signature = file.mid(at + 12, 40);
    const qint32 count = sfx_layout::get_le32(u(file, at + 52));
    at += 56;
    for (qint32 i = 0; i < count; ++i) {
        // The count comes from the file under test, so the room left is checked before each length
        // is read.
        if (at + 4 > file.size())
            return std::nullopt;
        const qint32 l = sfx_layout::get_le32(u(file, at));
        at += 4;
        Entry e;
        e.name = file.mid(at, l);
        at += l;
        if (at + 8 > file.size())
            return std::nullopt;
        const qint64 f = sfx_layout::get_le64(u(file, at));
        at += 8;
        // The data length is a 64-bit value from the file; a negative one or one past the end
        // means the layout is broken.
        if (f < 0 || at + f > file.size())
            return std::nullopt;
        e.data = file.mid(at, f);
        at += f;
        p.entries.push_back(e);
    }
    // Exactly the trailer must be left. Stray bytes or a wrong entry count end the walk somewhere
    // else.
    if (at + 16 != file.size())
        return std::nullopt;
    p.trailer_offset = sfx_layout::get_le64(u(file, at));
    p.magic = sfx_layout::get_le64(u(file, at + 8));
    return p;
}

class BuildSfx : public ::testing::Test {
protected:
    // Writes the stub anew on each call and returns its path, so calling it also adds "kesta" to
    // the folder.
    QString stub() const { return dir.write(QStringLiteral("kesta"), kStub); }

    // Returns just the result, while the full outcome stays in last for tests that need the final
    // path. The two callbacks log to working in call order, and that log is not cleared between
    // builds.
    qint64 build(const QStringList &files, const QString &output, qint32 has_encrypted = 0,
                 qint32 is_protected = 0, const QString &signature = kSigA, bool replace = false)
    {
        last = build_sfx_file(files, stub(), output, sfx_layout::magic, has_encrypted,
                              is_protected, signature,
                              [this](const QString &t) { working << QStringLiteral("show ") + t; },
                              [this] { working << QStringLiteral("hide"); }, replace);
        return last.result;
    }

    // Nothing but the named files in the folder (no temporary leftovers).
    QStringList folder_entries() const
    {
        // Hidden and system entries are listed too, so a leftover with a dot name or a dangling
        // link would be noticed. Sorting by name makes the list comparable.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    ScratchDir dir;
    platform::ScriptedPrompter prompter;
    QStringList working;
    SfxOutcome last;
};

TEST_F(BuildSfx, EmptyListGivesStubHeaderAndTrailer)
{
    const QString out = dir.file(QStringLiteral("out.exe"));
    const qint64 written = build({}, out, 0, 1, kSigB);
    // With no files the size is the stub plus 56 and 16 bytes: 323 + 72 = 395.
    ASSERT_EQ(written, kStub.size() + 72);
    const QByteArray bytes = ScratchDir::read(out);
    EXPECT_EQ(bytes.size(), written);
    const auto p = parse(bytes, kStub.size());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->stub, kStub);
    EXPECT_EQ(p->is_protected, 1);
    EXPECT_EQ(p->has_encrypted, 0);
    EXPECT_EQ(p->reserved, 0);
    EXPECT_EQ(p->signature, kSigB.toLatin1());
    EXPECT_TRUE(p->entries.empty());
    EXPECT_EQ(working, QStringList({QStringLiteral("show Finalizing SFX."), QStringLiteral("hide")}));
}

TEST_F(BuildSfx, TrailerHoldsStubSizeAndMagicBytes)
{
    const QString out = dir.file(QStringLiteral("out.exe"));
    const QString a = dir.write(QStringLiteral("a.txt"), "hello");
    ASSERT_GT(build({a}, out), 0);
    const QByteArray bytes = ScratchDir::read(out);
    // Spelled out as bytes so that the order in the file is checked without get_le64(). The length
    // is given because the literal contains zero bytes, at which the text would otherwise end.
    const QByteArray magic_bytes("\xE3\x7E\x66\x00\x00\x00\x00\x00", 8);
    EXPECT_EQ(bytes.right(8), magic_bytes);
    EXPECT_EQ(sfx_layout::get_le64(u(bytes, bytes.size() - 16)), kStub.size());
}

TEST_F(BuildSfx, PacksPlainFilesInOrderWithoutReadingHeaders)
{
    // The 17 extra bytes keep the size from being a whole number of kilobytes, so copying in
    // blocks has to deal with a short last one.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // i * 131 repeats every 256 bytes; mixing in i >> 9 makes neighbouring 512-byte blocks differ,
    // so swapped or repeated neighbours are found.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) ^ (i >> 9));
    const QStringList files = {
        dir.write(QStringLiteral("one.txt"), "first file"),
        dir.write(QStringLiteral("empty.bin"), QByteArray()),
        // Not a container at all: with has-encrypted 0 it is packed unread.
        dir.write(QStringLiteral("looks.mvn"), "not a container"),
        dir.write(QStringLiteral("grüße €.dat"), big),
        dir.write(QStringLiteral("noext"), "x"),
    };
    const QString out = dir.file(QStringLiteral("out.exe"));
    const qint64 written = build(files, out, 0, 0, kSigA);
    const QByteArray bytes = ScratchDir::read(out);
    ASSERT_EQ(written, bytes.size());
    const auto p = parse(bytes, kStub.size());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->entries.size(), files.size());
    qint64 expected_size = kStub.size() + 56 + 16;
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(p->entries[i].name, QFileInfo(files[i]).fileName().toUtf8());
        EXPECT_EQ(p->entries[i].data, ScratchDir::read(files[i]));
        // Each entry adds a 4-byte name length and an 8-byte data length to its name and data. For
        // one.txt that is 12 + 7 + 10 = 29 bytes. The name counts in UTF-8 bytes, not characters.
        expected_size += 12 + p->entries[i].name.size() + p->entries[i].data.size();
    }
    EXPECT_EQ(written, expected_size);
    EXPECT_EQ(p->is_protected, 0);
    EXPECT_EQ(p->trailer_offset, kStub.size());
    EXPECT_EQ(p->magic, sfx_layout::magic);
    EXPECT_TRUE(prompter.asked().empty());
    // The empty file: its name, F = 0 and no data bytes.
    EXPECT_EQ(p->entries[1].data.size(), 0);
    // Names are stored as UTF-8.
    EXPECT_EQ(p->entries[3].name, QByteArray("gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC.dat"));
    EXPECT_EQ(working.first(), QStringLiteral("show Adding:one.txt"));
    // Each file gives a show and a hide, and so does the finalizing step: 2 * 5 + 2 = 12 lines.
    EXPECT_EQ(working.size(), 2 * files.size() + 2);
    EXPECT_EQ(working.last(), QStringLiteral("hide"));
}

TEST_F(BuildSfx, ContainersSharingOnePasswordArePacked)
{
    // The plain file is no container, yet the build must succeed with has-encrypted 1: the check
    // is not applied to it. The third name covers a capital extension.
    const QStringList files = {
        dir.write(QStringLiteral("a.mvn"), container_bytes(kSigA)),
        dir.write(QStringLiteral("plain.txt"), "p"),
        dir.write(QStringLiteral("b.MVN"), container_bytes(kSigA)),
    };
    const QString out = dir.file(QStringLiteral("out.exe"));
    const qint64 written = build(files, out, 1);
    ASSERT_GT(written, 0);
    const auto p = parse(ScratchDir::read(out), kStub.size());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->has_encrypted, 1);
    EXPECT_EQ(p->entries.size(), 3u);
    EXPECT_EQ(p->entries[2].data, container_bytes(kSigA));
    EXPECT_TRUE(prompter.asked().empty());
}

// Every failure leaves no output and no temporary file, and an existing file
// of the output's name keeps its bytes.
struct FailureCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *label;
    qint64 code;
    bool stub_missing;
    bool existing_output;
    std::vector<std::pair<const char *, QByteArray>> files;  // name, bytes (null: missing)
    qint32 has_encrypted;
    QStringList dialogs;  // in order; "%1" is the first .mvn path
};

// BuildSfx already is a test class, so just the parameter interface is added. TestWithParam would
// bring in a second Test base.
class BuildSfxFailure : public BuildSfx, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BuildSfxFailure, LeavesNoOutput)
{
    const FailureCase &c = GetParam();
    const QString out = dir.file(QStringLiteral("out.exe"));
    const QByteArray old_output("an older file of that name");
    if (c.existing_output)
        dir.write(QStringLiteral("out.exe"), old_output);
    QStringList paths;
    QString first_container;
    for (const auto &[name, bytes] : c.files) {
        const QString path = dir.file(QString::fromUtf8(name));
        // A null array lists the file without creating it; an empty but non-null one would create
        // a file of zero bytes.
        if (!bytes.isNull())
            dir.write(QString::fromUtf8(name), bytes);
        if (first_container.isEmpty() && path.endsWith(QStringLiteral(".mvn")))
            first_container = path;
        paths << path;
    }
    const QString stub_path = c.stub_missing ? dir.file(QStringLiteral("no-kesta")) : stub();
    // Taken after the inputs, the old output and the stub are written, so that any difference
    // later comes from the builder.
    const QStringList before = folder_entries();

    // Called directly, because build() would write the stub and the missing-stub cases need it
    // absent.
    const SfxOutcome outcome =
        build_sfx_file(paths, stub_path, out, sfx_layout::magic, c.has_encrypted, 0, kSigA);
    EXPECT_EQ(outcome.result, c.code);
    EXPECT_TRUE(outcome.output_path().isEmpty());
    EXPECT_EQ(outcome.outcome.code, engine::Outcome::Code::Failed);
    QStringList expected_dialogs;
    // Puts the container's path in place of %1; a text without that mark stays as it is.
    for (const QString &d : c.dialogs)
        expected_dialogs << d.arg(first_container);
    QStringList boxes;
    for (const engine::Box &b : outcome.outcome.boxes)
        boxes << b.text;
    EXPECT_EQ(boxes, expected_dialogs);
    EXPECT_TRUE(prompter.asked().empty()) << "the caller shows the boxes";
    // The same names as before means neither an output nor a temporary file was left.
    EXPECT_EQ(folder_entries(), before);
    if (c.existing_output)
        EXPECT_EQ(ScratchDir::read(out), old_output);
    else
        EXPECT_FALSE(QFileInfo::exists(out));
}

// These texts are compared letter for letter with the boxes, including the \r that separates their
// lines.
const QString kAccessed = QStringLiteral("Error the encrpypted file: [%1]\rCannot be accessed.");
const QString kFormat = QStringLiteral(
    "An error occured while trying to read the file:\r[%1]\r"
    "This could be due to a file format error.\r"
    "If this file was created with a version of MVN lower than 4.0 you must decrypt the file "
    "using the compatibility function.\r"
    "See the help file for more information about the new file format.");
const QString kDiffer = QStringLiteral(
    "All the encrypted files within the SFX file must have the same password.\r"
    "The files you have selected do not.\r"
    "The creation of the SFX file was aborted.");

// The order of the boxes matters: a bad header first gives the format text and then the access
// text, while a container that is too short gives the access text alone. The function at the end
// names each case by its label.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildSfxFailure,
    ::testing::Values(
        FailureCase{"stub_missing", SFX_ERR_STUB, true, false, {{"a.txt", "a"}}, 0, {}},
        FailureCase{"stub_missing_keeps_old", SFX_ERR_STUB, true, true, {{"a.txt", "a"}}, 0, {}},
        // The containers are compared before any file is packed, so the
        // unreadable plain file in front is never reached.
        FailureCase{"different_passwords", SFX_ERR_PASSWORDS, false, false,
                    {{"gone.txt", QByteArray()}, {"a.mvn", container_bytes(kSigA)},
                     {"p.txt", "p"}, {"b.mvn", container_bytes(kSigB)}},
                    1, {kDiffer}},
        FailureCase{"different_passwords_keeps_old", SFX_ERR_PASSWORDS, false, true,
                    {{"a.mvn", container_bytes(kSigA)}, {"b.mvn", container_bytes(kSigB)}},
                    1, {kDiffer}},
        // 85 bytes: too short to be a container; the reader shows nothing.
        FailureCase{"short_container", SFX_ERR_CONTAINER, false, false,
                    {{"a.mvn", QByteArray(85, '5')}}, 1, {kAccessed}},
        FailureCase{"bad_header", SFX_ERR_CONTAINER, false, true,
                    {{"p.txt", "p"}, {"a.mvn", QByteArray("4") + QByteArray(200, '1')}}, 1,
                    {kFormat, kAccessed}},
        FailureCase{"missing_container", SFX_ERR_CONTAINER, false, false,
                    {{"a.mvn", QByteArray()}}, 1,
                    {QStringLiteral("Could not open the file:%1"), kAccessed}},
        FailureCase{"missing_plain_file", SFX_ERR_OUTPUT, false, true,
                    {{"a.txt", "a"}, {"gone.txt", QByteArray()}}, 0, {}},
        // With has-encrypted 0 a missing container is just an unreadable file.
        FailureCase{"missing_mvn_not_checked", SFX_ERR_OUTPUT, false, false,
                    {{"a.mvn", QByteArray()}}, 0, {}}),
    [](const ::testing::TestParamInfo<FailureCase> &i) { return std::string(i.param.label); });

TEST_F(BuildSfx, RefusesAnOutputThatIsAListedFile)
{
    const QString a = dir.write(QStringLiteral("a.txt"), "keep me");
    const QString link = dir.file(QStringLiteral("link.exe"));
    ASSERT_TRUE(QFile::link(a, link));
    // The same input is reached by its own path and through a symbolic link, so comparing the path
    // texts would not be enough to recognise it.
    for (const QString &out : {a, link, dir.path() + QStringLiteral("./a.txt")}) {
        SCOPED_TRACE(out.toStdString());
        EXPECT_EQ(build({a}, out), SFX_ERR_OUTPUT);
        // Checked in each round, because writing over the input would destroy what is to be
        // packed.
        EXPECT_EQ(ScratchDir::read(a), QByteArray("keep me"));
    }
}

TEST_F(BuildSfx, OutputThatCannotBeCreatedGivesMinusOne)
{
    const QString a = dir.write(QStringLiteral("a.txt"), "a");
    // Missing folders are not created for the output; the build fails instead.
    EXPECT_EQ(build({a}, dir.file(QStringLiteral("no/such/folder/out.exe"))), SFX_ERR_OUTPUT);
    // A stub that is missing too: the output is tried first.
    EXPECT_EQ(build_sfx_file({a}, dir.file(QStringLiteral("no-stub")),
                             dir.file(QStringLiteral("no/out.exe")), sfx_layout::magic, 0, 0, kSigA)
                  .result,
              SFX_ERR_OUTPUT);
}

TEST_F(BuildSfx, RefusesASignatureThatIsNot40Characters)
{
    const QString out = dir.file(QStringLiteral("out.exe"));
    EXPECT_EQ(build({}, out, 0, 0, kSigA.left(39)), SFX_ERR_OUTPUT);
    // This text does have 40 characters, but the last is not ASCII, so the right length alone does
    // not let it through.
    EXPECT_EQ(build({}, out, 0, 0, kSigA.left(39) + QChar(0xE9)), SFX_ERR_OUTPUT);
    EXPECT_FALSE(QFileInfo::exists(out));
    // Longer texts give their first 40 characters.
    ASSERT_GT(build({}, out, 0, 0, kSigA + QStringLiteral("extra")), 0);
    // The header has room for exactly 40 bytes, so "extra" must not push the entry count out of
    // its place.
    EXPECT_EQ(parse(ScratchDir::read(out), kStub.size())->signature, kSigA.toLatin1());
}

TEST_F(BuildSfx, FinishedFileIsExecutableWithinTheUmask)
{
    const QString out = dir.file(QStringLiteral("out.exe"));
    // The mask belongs to the whole process. It is put back right after the build and before the
    // first assertion, so a failure cannot leave it set for later tests.
    const mode_t old_mask = ::umask(027);
    const qint64 r = build({}, out);
    ::umask(old_mask);
    ASSERT_GT(r, 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
    // The mask takes write from the group and everything from others: 0777 without 027 is 0750.
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST_F(BuildSfx, KeepsAnExistingFileAndTakesTheNextFreeName)
{
    const QString out = dir.write(QStringLiteral("out.exe"), "old");
    const qint64 r = build({}, out);
    ASSERT_EQ(r, kStub.size() + 72);
    // Without leave to replace, the number goes in front of the extension, and the caller learns
    // the real name from output_path().
    EXPECT_EQ(last.output_path(), dir.file(QStringLiteral("out (1).exe")));
    EXPECT_EQ(ScratchDir::read(out), QByteArray("old"));
    EXPECT_EQ(ScratchDir::read(last.output_path()).size(), r);
    EXPECT_EQ(folder_entries(),
              QStringList({QStringLiteral("kesta"), QStringLiteral("out (1).exe"), QStringLiteral("out.exe")}));
}

TEST_F(BuildSfx, ReplacesAnExistingFileWhenTheUserAgreed)
{
    const QString out = dir.write(QStringLiteral("out.exe"), "old");
    const qint64 r = build({}, out, 0, 0, kSigA, true);
    ASSERT_EQ(r, kStub.size() + 72);
    EXPECT_EQ(last.output_path(), out);
    EXPECT_EQ(ScratchDir::read(out).size(), r);
    EXPECT_EQ(folder_entries(), QStringList({QStringLiteral("kesta"), QStringLiteral("out.exe")}));

    // A build that fails keeps the old file.
    dir.write(QStringLiteral("out.exe"), "old");
    // The listed file is missing, so the build fails although replacing was allowed. The old file
    // may be given up only for a finished one.
    EXPECT_LT(build({dir.file(QStringLiteral("missing.txt"))}, out, 0, 0, kSigA, true), 0);
    EXPECT_EQ(ScratchDir::read(out), QByteArray("old"));
    EXPECT_EQ(folder_entries(), QStringList({QStringLiteral("kesta"), QStringLiteral("out.exe")}));
}

TEST_F(BuildSfx, ALinkAtTheOutputPathIsReplacedNotFollowed)
{
    // The target is not among the listed files. If it were, the build would be refused, as in the
    // test with the link above.
    const QString target = dir.write(QStringLiteral("target.bin"), "keep me");
    const QString out = dir.file(QStringLiteral("out.exe"));
    ASSERT_TRUE(QFile::link(target, out));
    ASSERT_GT(build({}, out), 0);
    // The link's own name is used even though replace is false, whereas a regular file there would
    // have led to "out (1).exe".
    EXPECT_EQ(last.output_path(), out);
    EXPECT_FALSE(QFileInfo(out).isSymLink());
    // Following the link would have written the output into this file.
    EXPECT_EQ(ScratchDir::read(target), QByteArray("keep me"));
    EXPECT_EQ(ScratchDir::read(out).size(), kStub.size() + 72);
}

// The output is private and has no name while it is written: it is looked
// at while the builder stands in its "Working..." call.
TEST_F(BuildSfx, OutputIsPrivateUntilItIsComplete)
{
    const QString a = dir.write(QStringLiteral("a.txt"), "a");
    QList<mode_t> modes;
    const SfxOutcome outcome = build_sfx_file(
        {a}, stub(), dir.file(QStringLiteral("out.exe")), sfx_layout::magic, 0, 0, kSigA,
        [&](const QString &) {
            // Runs in the middle of the build, so it sees the folder as another program would at
            // that moment.
            modes << test_support::unnamed_file_modes(dir.path());
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                EXPECT_FALSE(name.startsWith(QStringLiteral("~@~"))) << "no named output while written";
        });
    ASSERT_GT(outcome.result, 0);
    // The callback runs once for a.txt and once for the finalizing step, which gives two modes.
    // 0600 lets the owner alone read and write, unlike the finished file.
    EXPECT_EQ(modes, (QList<mode_t>{0600, 0600}));
}

// The setting "sfx_default_password" as stored: one ASCII digit, else the
// default.
TEST(SfxDefaultPassword, OneDigitOrTheDefault)
{
    const QString fallback = QString(QLatin1Char(sfx_layout::default_password_digit));
    struct Case {
        const char *label;
        QString stored;
        QString expected;
    };
    // 0x0663 is the Arabic-Indic digit three. QChar::isDigit() accepts it, so a check built on
    // that call would fail this row. "12" shows that the first digit of a longer text is not used
    // either.
    const Case cases[] = {
        {"missing", QString(), fallback},
        {"digit", QStringLiteral("3"), QStringLiteral("3")},
        {"zero", QStringLiteral("0"), QStringLiteral("0")},
        {"two_digits", QStringLiteral("12"), fallback},
        {"letter", QStringLiteral("a"), fallback},
        {"non_ascii_digit", QString(QChar(0x0663)), fallback},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sfx_default_password(c.stored), c.expected) << c.label;
}

}  // namespace
