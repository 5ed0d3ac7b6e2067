// End to end: self-extracting files built around the real stub "kesta" and
// run as programs.

#include "engine/connect_unit.h"
#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/sfx_layout.h"
#include "engine/enc_decr.h"

#include "cipher/CXcipher_table.h"
#include "cipher/CXstream.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "support/output_syscalls.h"
#include "support/passwords.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <iterator>
#include <map>
#include <span>

#include <unistd.h>

namespace {

using test_support::ScratchDir;

// Packs files behind the real stub program, starts the result as a child process and judges it by
// exit code, output and the files found in the target folder. The usual path is put() for the
// inputs, build() for the self-extracting file, run_into_target() for the run and tree() for the
// comparison, with container_of() supplying encrypted entries. Tests of damage and of odd names
// edit the finished bytes or assemble them with raw_sfx() instead. The stub must lie in the same
// folder as the test program.
QString stub_path() { return QCoreApplication::applicationDirPath() + QStringLiteral("/kesta"); }

// Hashes the password's bytes as they are, so callers must pass UTF-8, the form in which passwords
// are typed into the child.
QString signature_of(const QByteArray &password)
{
    return QString::fromStdString(container::sha1_hex(password.toStdString()));
}

// A xorshift generator that keeps the low byte of each state. The same size and seed give the same
// bytes, so tests call it again for the expected content instead of storing it. The state must not
// be 0, or every byte would be 0; only the seed 1831433054 makes the sum wrap to that, and the
// tests use small ones.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// A container as the encryption writes it, made from the format's own parts.
QByteArray container_of(const QByteArray &stored_name, const QByteArray &data,
                        const QByteArray &password, int cipher_code, bool with_record)
{
    TCX_memorystream source, plain, payload;
    source.Write(data.constData(), std::size_t(data.size()));
    // Writing leaves the position at the end, so each stream is rewound before it is read. Without
    // this the container would be built from nothing.
    source.SetPosition(0);
    container::write_plain_container(stored_name.toStdString(), source, std::uint64_t(data.size()),
                                     plain);
    plain.SetPosition(0);
    container::encrypt_payload(cipher_code, password.toStdString(), plain, payload, plain.Size());
    // The record covers the data alone, not the stored name. Without a record the filler takes its
    // place, so the header keeps its length.
    const std::string record = with_record ? container::sha1_hex(data.toStdString())
                                           : std::string(container::record_filler);
    QByteArray bytes = QByteArray::fromStdString(container::make_header_bytes(
        cipher_code, with_record, container::sha1_hex(password.toStdString()), record));
    bytes.append(reinterpret_cast<const char *>(payload.Memory()), qsizetype(payload.Size()));
    return bytes;
}

// Every file below folder, relative path -> bytes.
std::map<QString, QByteArray> tree(const QString &folder)
{
    // Keyed by relative path, so two folders compare equal whatever order the directory is read
    // in. Hidden files are included, which makes leftover parts visible; empty folders do not show
    // up.
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        files[QDir(folder).relativeFilePath(p)] = ScratchDir::read(p);
    }
    return files;
}

struct RunResult {
    // Stays -1 when the program could not be started at all.
    int exit_code = -1;
    bool crashed = false;
    QString out;
    QString err;
};

class Kesta : public ::testing::Test {
protected:
    // Drops cached settings so that those of an earlier test do not reach this one. The source and
    // target folders are created here because the tests write into them and pass the target to the
    // child as an existing folder.
    void SetUp() override
    {
        platform::Registry::reset_cache();
        ASSERT_TRUE(QFileInfo(stub_path()).isExecutable()) << stub_path().toStdString();
        ASSERT_TRUE(QDir().mkpath(src()));
        ASSERT_TRUE(QDir().mkpath(target()));
    }

    void TearDown() override { platform::Registry::reset_cache(); }

    // Both paths end in "/", and callers append file names directly.
    QString src() const { return dir.path() + QStringLiteral("src/"); }
    QString target() const { return dir.path() + QStringLiteral("target/"); }

    // The setting "sfx_default_password" the builds are made with.
    QString builtin_digit;

    QString put(const QString &name, const QByteArray &bytes) const
    {
        return dir.write(QStringLiteral("src/") + name, bytes);
    }

    // Builds out.exe from files; has-encrypted follows the ".mvn" names.
    QString build(const QStringList &files, const QByteArray &password = {})
    {
        // Always the same path: a second build in one test replaces the first.
        const QString out = dir.file(QStringLiteral("out.exe"));
        bool any_container = false;
        // The comparison is case-sensitive and looks at the end only: "a.mvn" counts as a
        // container, "looks-encrypted.mvn.txt" and "A.MVN" do not.
        for (const QString &f : files)
            any_container |= f.endsWith(QStringLiteral(".mvn"));
        // A null password means no protection: the signature is then that of the built-in digit
        // and the protection flag below is 0. The test is isNull() and not isEmpty(), so an empty
        // but non-null password would count as a protected build.
        const QString signature = signature_of(
            password.isNull() ? sfx_default_password(builtin_digit).toUtf8() : password);
        const qint64 r = build_sfx_file(files, stub_path(), out, sfx_layout::magic,
                                        any_container ? 1 : 0, password.isNull() ? 0 : 1, signature)
                             .result;
        // A positive result means that the file was built. This check does not stop the test, so a
        // failed build also shows up in the later run.
        EXPECT_GT(r, 0);
        return out;
    }

    // environment, when not empty, replaces the test's own; child_setup
    // runs in the child before the program starts.
    static RunResult run(const QString &program, const QStringList &args, const QByteArray &input = {},
                         const QProcessEnvironment &environment = {},
                         const std::function<void()> &child_setup = {})
    {
        QProcess p;
        if (!environment.isEmpty())
            p.setProcessEnvironment(environment);
        // The modifier runs between fork and exec, so it may use only what is allowed there, such
        // as direct system calls.
        if (child_setup)
            p.setChildProcessModifier(child_setup);
        p.start(program, args);
        if (!p.waitForStarted())
            return {};
        p.write(input);
        // Ends the child's standard input, so a question beyond the lines supplied meets end of
        // input instead of waiting for ever.
        p.closeWriteChannel();
        // Waits without a limit: a child that hangs also hangs the test.
        p.waitForFinished(-1);
        RunResult r;
        // True when a signal ended the program. An ordinary error exit is not a crash, and the
        // tests treat the two differently.
        r.crashed = p.exitStatus() != QProcess::NormalExit;
        r.exit_code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    RunResult run_into_target(const QString &sfx, const QByteArray &input = {})
    {
        return run(sfx, {target()}, input);
    }

    test_support::IsolatedEnvironment env;  // the settings are the defaults
    ScratchDir dir;
    platform::ScriptedPrompter prompter;
};

TEST_F(Kesta, PlainFilesComeOutByteIdentical)
{
    // Covers an empty file, one of 5 MiB and 3 bytes that ends off any round block size, a name
    // outside ASCII, and a name with ".mvn" in the middle that must be handled as plain data.
    const std::map<QString, QByteArray> originals = {
        {QStringLiteral("text.txt"), QByteArray("some text\n")},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("big.bin"), pattern(5 * 1024 * 1024 + 3, 1)},
        {QStringLiteral("Grüße – ünïcode.dat"), pattern(1000, 2)},
        {QStringLiteral("looks-encrypted.mvn.txt"), pattern(100, 3)},
    };
    QStringList files;
    for (const auto &[name, bytes] : originals)
        files << put(name, bytes);
    const QString sfx = build(files);

    const RunResult r = run_into_target(sfx);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(tree(target()), originals);
    // One line per file and two more, so seven for these five files.
    EXPECT_EQ(r.out.count(QStringLiteral("\n")), int(originals.size()) + 2) << r.out.toStdString();
}

TEST_F(Kesta, DefaultTargetIsTheFoldersOfTheFileItself)
{
    const QString sfx = build({put(QStringLiteral("a.txt"), "alpha")});
    // The child is started without arguments and inherits the test's working directory, not this
    // folder. The file can therefore only arrive here if the stub goes by its own location.
    const QString moved = target() + QStringLiteral("carrier.exe");
    ASSERT_TRUE(QFile::rename(sfx, moved));
    const RunResult r = run(moved, {});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(ScratchDir::read(target() + QStringLiteral("a.txt")), QByteArray("alpha"));
}

TEST_F(Kesta, AnotherBuiltInDigitIsAcceptedWithoutAQuestion)
{
    builtin_digit = QStringLiteral("3");
    const QString sfx = build({put(QStringLiteral("a.txt"), "alpha")});
    const QByteArray bytes = ScratchDir::read(sfx);
    // The header follows the stub directly, so the stub's size is the header's offset. The 40
    // signature characters start 12 bytes into it.
    const qsizetype header = QFileInfo(stub_path()).size();
    EXPECT_EQ(bytes.mid(header + 12, 40), signature_of("3").toLatin1());

    // No input is supplied, so a password question would meet end of input and the run would fail.
    const RunResult r = run_into_target(sfx);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(ScratchDir::read(target() + QStringLiteral("a.txt")), QByteArray("alpha"));
}

// Passwords typed on standard input, one line per question.
struct PasswordCase {
    const char *label;
    QByteArray sfx_password;        // null: built without protection
    QByteArray container_password;  // null: no container
    QByteArray input;
    bool extracted;
};

class KestaPasswords : public Kesta, public ::testing::WithParamInterface<PasswordCase> {};

// Every case carries plain.txt, which needs no container password. Finding the target empty after
// a wrong password therefore shows that all passwords are settled before the first file is
// written.
TEST_P(KestaPasswords, ExtractAllOrNothing)
{
    const PasswordCase &c = GetParam();
    std::map<QString, QByteArray> expected = {{QStringLiteral("plain.txt"), "plain bytes"}};
    QStringList files = {put(QStringLiteral("plain.txt"), "plain bytes")};
    if (!c.container_password.isNull()) {
        // The entry is called photo.jpg.mvn, but the file comes out under the name stored inside
        // the container.
        files << put(QStringLiteral("photo.jpg.mvn"),
                     container_of("photo.jpg", pattern(70000, 4), c.container_password, 6, true));
        expected[QStringLiteral("photo.jpg")] = pattern(70000, 4);
    }
    const QString sfx = build(files, c.sfx_password);

    const RunResult r = run_into_target(sfx, c.input);
    EXPECT_FALSE(r.crashed);
    if (c.extracted) {
        EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
        EXPECT_EQ(tree(target()), expected);
    } else {
        // Refusal must be a normal exit with an error code; the crash check above rules out a
        // signal.
        EXPECT_NE(r.exit_code, 0);
        EXPECT_TRUE(tree(target()).empty());
    }
}

// Input lines are taken in order, first the file's own password, then the containers'. With
// "outer\n" alone the second question meets end of input, and nothing is extracted although the
// first answer was right. The "\r" of a Windows line end is not part of the password. "S3cret"
// against "s3cret" shows that case matters. An unprotected file skips the first question, so its
// single line goes to the container.
INSTANTIATE_TEST_SUITE_P(
    Cases, KestaPasswords,
    ::testing::Values(
        PasswordCase{"unprotected", QByteArray(), QByteArray(), "", true},
        PasswordCase{"protected_right", "s3cret", QByteArray(), "s3cret\n", true},
        PasswordCase{"protected_right_crlf", "s3cret", QByteArray(), "s3cret\r\n", true},
        PasswordCase{"protected_unicode", "pässwörd", QByteArray(), "pässwörd\n", true},
        PasswordCase{"protected_wrong", "s3cret", QByteArray(), "S3cret\n", false},
        PasswordCase{"protected_no_input", "s3cret", QByteArray(), "", false},
        // The containers' password is asked for only when it is another one.
        PasswordCase{"same_password_asked_once", "both", "both", "both\n", true},
        PasswordCase{"two_passwords", "outer", "inner", "outer\ninner\n", true},
        PasswordCase{"unprotected_with_container", QByteArray(), "inner", "inner\n", true},
        PasswordCase{"container_password_wrong", QByteArray(), "inner", "outer\n", false},
        PasswordCase{"container_password_missing", "outer", "inner", "outer\n", false}),
    [](const ::testing::TestParamInfo<PasswordCase> &i) { return std::string(i.param.label); });

TEST_F(Kesta, ContainersOfEveryCipherAreDecrypted)
{
    std::map<QString, QByteArray> expected;
    QStringList files;
    // Spread over the ciphers in turn. 0 is the empty file, 1 and 9 are very short, and 8193 is
    // one more than 8 KiB, so the data ends just past a round size.
    const int sizes[] = {0, 1, 8193, 20000, 9, 70001};
    const std::span<const cipher::CipherRow> rows = cipher::cipher_table();
    // Walks the cipher table itself, so a cipher added there is tested without a change here; the
    // modulo lets the sizes repeat when there are more rows than sizes.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int code = rows[i].code;
        const QByteArray data = pattern(sizes[i % std::size(sizes)], 10 + code);
        // Stored names are lower case; the entry's own name is not used.
        const QByteArray stored = "file" + QByteArray::number(code) + ".dat";
        // toLower() turns "Enc1.MVN" into "enc1.mvn", which build() needs to recognise a
        // container. Even codes carry a record and odd ones do not, so both forms are decrypted.
        files << put(QStringLiteral("Enc%1.MVN").arg(code).toLower(),
                     container_of(stored, data, "pw", code, code % 2 == 0));
        expected[QString::fromLatin1(stored)] = data;
    }
    files << put(QStringLiteral("note.txt"), "beside them");
    expected[QStringLiteral("note.txt")] = "beside them";

    // All containers share one password, so a single line answers for them all.
    const RunResult r = run_into_target(build(files), "pw\n");
    EXPECT_EQ(r.exit_code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(tree(target()), expected);
}

TEST_F(Kesta, AContainerWhoseRecordDoesNotMatchIsNotWritten)
{
    QByteArray damaged = container_of("doc.txt", pattern(50000, 5), "pw", 1, true);
    // Flips one bit 100 bytes before the end, well inside the payload of more than 50000 bytes.
    // Header and length stay valid, so the password is accepted and the damage shows only when the
    // decrypted data is compared with the record.
    damaged[damaged.size() - 100] = char(damaged[damaged.size() - 100] ^ 0x40);
    const QString sfx = build({put(QStringLiteral("doc.txt.mvn"), damaged),
                               put(QStringLiteral("ok.txt"), "fine")});
    const RunResult r = run_into_target(sfx, "pw\n");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("integrity"))) << r.out.toStdString();
    // The damaged entry fails alone and the other file is still extracted, unlike a wrong
    // password, which stops everything. Decryption to a file in the engine keeps such output; the
    // stub leaves none.
    EXPECT_EQ(tree(target()), (std::map<QString, QByteArray>{{QStringLiteral("ok.txt"), "fine"}}));
}

TEST_F(Kesta, AnExistingFileIsNotOverwritten)
{
    dir.write(QStringLiteral("target/a.txt"), "mine");
    const QString sfx = build({put(QStringLiteral("a.txt"), "theirs"), put(QStringLiteral("b.txt"), "b")});
    const RunResult r = run_into_target(sfx);
    EXPECT_NE(r.exit_code, 0);
    // The file that was there keeps its content and no numbered copy is made. The conflict turns
    // the exit code into a failure but does not hold back b.txt.
    EXPECT_EQ(tree(target()), (std::map<QString, QByteArray>{{QStringLiteral("a.txt"), "mine"},
                                                            {QStringLiteral("b.txt"), "b"}}));
}

TEST_F(Kesta, TheStubAloneCarriesNothing)
{
    // The bare stub ends without a valid trailer, so it has to report an error instead of reading
    // its own code as entries.
    const RunResult r = run(stub_path(), {target()});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_FALSE(r.crashed);
    EXPECT_TRUE(tree(target()).empty());
}

// Damage to a whole, valid file: it fails without writing anything.
struct Damage {
    const char *label;
    // Edits the bytes of a finished file in place. stub_size is the offset of the header, from
    // which the positions within the header and the entries are counted.
    std::function<void(QByteArray &bytes, qsizetype stub_size)> apply;
};

// Overwrites eight bytes without changing the length. There is no bounds check, so at + 8 must not
// exceed the size of b.
void put64(QByteArray &b, qsizetype at, qint64 v)
{
    sfx_layout::put_le64(reinterpret_cast<unsigned char *>(b.data()) + at, v);
}
// The same for four bytes, used for the counts, name lengths and flags.
void put32(QByteArray &b, qsizetype at, qint32 v)
{
    sfx_layout::put_le32(reinterpret_cast<unsigned char *>(b.data()) + at, v);
}

class KestaDamaged : public Kesta, public ::testing::WithParamInterface<Damage> {};

TEST_P(KestaDamaged, FailsCleanly)
{
    // Measured from the end of the stub, a.txt's data runs from 73 to 3073 and b.txt's entry from
    // there to 8090, where the 16-byte trailer starts. A count of 3 would thus read a third entry
    // out of the trailer, a count of 1 leaves 5017 bytes unaccounted for, and a size of 3001 moves
    // the next entry off by one byte. Changing either content length shifts these positions.
    const QString sfx = build({put(QStringLiteral("a.txt"), pattern(3000, 7)),
                               put(QStringLiteral("b.txt"), pattern(5000, 8))});
    QByteArray bytes = ScratchDir::read(sfx);
    const qsizetype stub_size = QFileInfo(stub_path()).size();
    GetParam().apply(bytes, stub_size);
    const QString damaged = dir.write(QStringLiteral("damaged.exe"), bytes);
    // A newly written file has no execute permission, so it is copied from the intact file;
    // otherwise the run would fail for the wrong reason.
    ASSERT_TRUE(QFile::setPermissions(damaged, QFile::permissions(sfx)));

    const RunResult r = run_into_target(damaged);
    EXPECT_FALSE(r.crashed);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_FALSE(r.err.isEmpty());
    // a.txt comes first and is intact in several of the cases, so an empty target shows that the
    // structure is checked to its end before anything is written.
    EXPECT_TRUE(tree(target()).empty());
}

// Offsets after the stub: header at 0, first entry at 56 ("a.txt": L at 56,
// name at 60, F at 65, data at 73).
INSTANTIATE_TEST_SUITE_P(
    Cases, KestaDamaged,
    ::testing::Values(
        Damage{"truncated_by_one", [](QByteArray &b, qsizetype) { b.chop(1); }},
        Damage{"truncated_in_the_entries", [](QByteArray &b, qsizetype s) { b.truncate(s + 2000); }},
        Damage{"trailer_cut_off", [](QByteArray &b, qsizetype) { b.chop(16); }},
        Damage{"wrong_magic", [](QByteArray &b, qsizetype) { b[b.size() - 8] = char(0xE4); }},
        Damage{"header_offset_past_end",
               [](QByteArray &b, qsizetype) { put64(b, b.size() - 16, b.size()); }},
        Damage{"header_offset_negative", [](QByteArray &b, qsizetype) { put64(b, b.size() - 16, -56); }},
        Damage{"header_offset_shifted",
               [](QByteArray &b, qsizetype s) { put64(b, b.size() - 16, s + 1); }},
        Damage{"count_too_big", [](QByteArray &b, qsizetype s) { put32(b, s + 52, 3); }},
        Damage{"count_huge", [](QByteArray &b, qsizetype s) { put32(b, s + 52, 0x7fffffff); }},
        Damage{"count_negative", [](QByteArray &b, qsizetype s) { put32(b, s + 52, -1); }},
        Damage{"count_too_small", [](QByteArray &b, qsizetype s) { put32(b, s + 52, 1); }},
        Damage{"name_length_huge", [](QByteArray &b, qsizetype s) { put32(b, s + 56, 0x7ffffff0); }},
        Damage{"name_length_negative", [](QByteArray &b, qsizetype s) { put32(b, s + 56, -5); }},
        Damage{"size_past_end", [](QByteArray &b, qsizetype s) { put64(b, s + 65, qint64(1) << 40); }},
        Damage{"size_negative", [](QByteArray &b, qsizetype s) { put64(b, s + 65, -1); }},
        Damage{"size_one_more", [](QByteArray &b, qsizetype s) { put64(b, s + 65, 3001); }},
        Damage{"signature_changed", [](QByteArray &b, qsizetype s) { b[s + 12] = 'x'; }}),
    [](const ::testing::TestParamInfo<Damage> &i) { return std::string(i.param.label); });

// A file made by hand, with names the builder never writes.
QByteArray raw_sfx(const QByteArray &stub, const std::vector<std::pair<QByteArray, QByteArray>> &entries,
                   const QByteArray &signature, qint32 has_encrypted)
{
    QByteArray b = stub;
    QByteArray header(56, '\0');
    put32(header, 4, has_encrypted);
    // Replaces exactly 40 bytes, so the signature must be 40 characters long. Any other length
    // would resize the header and move the count away from offset 52.
    header.replace(12, 40, signature);
    put32(header, 52, qint32(entries.size()));
    b += header;
    for (const auto &[name, data] : entries) {
        QByteArray field(4, '\0');
        // The length counts bytes and not characters; a zero byte inside the name is included and
        // an empty name gets 0.
        put32(field, 0, qint32(name.size()));
        b += field + name;
        QByteArray size(8, '\0');
        put64(size, 0, data.size());
        b += size + data;
    }
    QByteArray trailer(16, '\0');
    // The trailer is the header's offset, which is the stub's size, followed by the magic number,
    // eight bytes each.
    put64(trailer, 0, stub.size());
    put64(trailer, 8, sfx_layout::magic);
    return b + trailer;
}

TEST_F(Kesta, HostileNamesNeverWriteOutsideTheTarget)
{
    // The target lies two levels down, so "../" names have somewhere to go.
    const QString deep = dir.path() + QStringLiteral("x/y/target/");
    // From here "../escape1" would land in x/y and "../../escape2" in x. Both lie inside the
    // scratch folder, so the comparison of the whole tree at the end would find them.
    ASSERT_TRUE(QDir().mkpath(deep));
    const QByteArray builtin(1, sfx_layout::default_password_digit);
    const QByteArray sig = signature_of(builtin).toLatin1();
    // An absolute name pointing into a folder of its own, away from the target.
    const ScratchDir elsewhere;
    const QString absolute = elsewhere.file(QStringLiteral("absolute-kesta-test"));
    // Each content is a different number, so a file that does turn up can be traced to its entry.
    // The name with a zero byte is given with its length, 8, because the plain constructor would
    // stop at the zero.
    const std::vector<std::pair<QByteArray, QByteArray>> entries = {
        {"../escape1", "1"},
        {"../../escape2", "2"},
        {"sub/dir/inner", "3"},
        {QFile::encodeName(absolute), "4"},
        {"..", "5"},
        {".", "6"},
        {"", "7"},
        {"trailing/", "8"},
        {QByteArray("nul\0byte", 8), "9"},
        {"back\\slash", "10"},
        // A container whose stored name climbs out of the target.
        {"c.mvn", container_of("../../climb.txt", "11", builtin, 1, false)},
        {"d.mvn", container_of("..", "12", builtin, 1, false)},
        {"e.mvn", container_of("", "13", builtin, 1, false)},
    };
    const QString sfx = dir.write(QStringLiteral("hostile.exe"),
                                  raw_sfx(ScratchDir::read(stub_path()), entries, sig, 1));
    ASSERT_TRUE(QFile::setPermissions(sfx, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Taken after hostile.exe is written and while the target is still empty, so it is the exact
    // state that must remain outside the target.
    const auto outside_before = tree(dir.path());
    // A file left at this path beforehand would make the later check meaningless.
    ASSERT_FALSE(QFileInfo::exists(absolute));

    // The containers share the built-in password: no question is asked.
    const RunResult r = run(sfx, {deep});
    EXPECT_FALSE(r.crashed);
    EXPECT_NE(r.exit_code, 0);  // the refused names count as failures
    EXPECT_FALSE(QFileInfo::exists(absolute));

    // Only bare file names inside the target.
    std::map<QString, QByteArray> expected = {
        {QStringLiteral("escape1"), "1"},   {QStringLiteral("escape2"), "2"},
        {QStringLiteral("inner"), "3"},     {QStringLiteral("absolute-kesta-test"), "4"},
        {QStringLiteral("slash"), "10"},   {QStringLiteral("climb.txt"), "11"},
    };
    EXPECT_EQ(tree(deep), expected) << r.out.toStdString();
    auto after = tree(dir.path());
    // erase() returns the next element, so the iterator is advanced by hand only when nothing was
    // removed; using the erased one would be undefined.
    for (auto it = after.begin(); it != after.end();) {
        if (it->first.startsWith(QStringLiteral("x/y/target/")))
            it = after.erase(it);
        else
            ++it;
    }
    EXPECT_EQ(after, outside_before);
}

// A stored name with "\" comes out of the extractor as decryption writes
// it: under the part after the last "\".
TEST_F(Kesta, BackslashNamesComeOutAsDecryptionWritesThem)
{
    // The container uses the built-in digit as its password, so the extractor asks no question and
    // the same password serves the direct decryption.
    const QByteArray builtin(1, sfx_layout::default_password_digit);
    const QByteArray data = pattern(70000, 9);
    const QString box = put(QStringLiteral("c.mvn"),
                            container_of("docs\\2024\\plan.txt", data, builtin, 3, true));

    const QString decrypted = dir.path() + QStringLiteral("decrypted/");
    ASSERT_TRUE(QDir().mkpath(decrypted));
    // Decryption writes beside the container, so it gets a copy in a folder of its own, and the
    // copy is removed before the listing so that only the output is compared.
    ASSERT_TRUE(QFile::copy(box, decrypted + QStringLiteral("c.mvn")));
    int code = 0;
    QString result;
    engine::Boxes boxes;
    decrypt_file_to_file(decrypted + QStringLiteral("c.mvn"), {},
                         test_support::password(QString::fromLatin1(builtin)), code, result, boxes, {});
    EXPECT_EQ(result, QStringLiteral(".txt"));
    QFile::remove(decrypted + QStringLiteral("c.mvn"));
    const std::map<QString, QByteArray> expected = {{QStringLiteral("plan.txt"), data}};
    ASSERT_EQ(tree(decrypted), expected);

    const RunResult r = run_into_target(build({box}));
    EXPECT_EQ(r.exit_code, 0) << r.out.toStdString() << r.err.toStdString();
    // Compares the two results with each other, so the extractor is held to what the engine really
    // wrote.
    EXPECT_EQ(tree(target()), tree(decrypted));
}

// Where the target folder refuses unnamed files (a FAT or network folder),
// a run killed as its file is about to take its name leaves the whole
// plaintext in a part; the part is listed in the user's state folder, and
// the next run wipes it before it starts.
TEST_F(Kesta, APartOfAKilledRunIsWipedByTheNextRun)
{
    const QByteArray data = pattern(3 << 20, 21);
    const QString sfx = build({put(QStringLiteral("secret.mvn"), container_of("secret.txt", data, "pw", 4, true))});
    const QString state = dir.path() + QStringLiteral("state/");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sends the stub's list of parts into the scratch folder instead of the user's real state
    // folder. Both runs get the same environment, so the second finds what the first one recorded.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    // Built in the parent before the child exists, so that only install() is left to do between
    // fork and exec.
    const test_support::OutputSyscallFilter refuse_and_kill(true, test_support::KillAt::rename_no_replace);
    const auto refused_and_killed = [&refuse_and_kill] {
        // _exit() ends the child without running the exit handlers it inherited from the test
        // program. Code 99 is a normal exit, so the check for a crash fails and prints it, which
        // tells a filter that could not be installed from a kill.
        if (!refuse_and_kill.install())
            ::_exit(99);
    };
    const RunResult killed = run(sfx, {target()}, "pw\n", environment, refused_and_killed);
    ASSERT_TRUE(killed.crashed) << killed.exit_code << killed.out.toStdString() << killed.err.toStdString();
    const std::map<QString, QByteArray> left = tree(target());
    // A single file under a temporary name: the kill came before the rename, so secret.txt must
    // not exist yet.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.begin()->first.startsWith(QStringLiteral("~@~mvn")));
    EXPECT_EQ(left.begin()->second, data) << "killed with the whole plaintext in its part";
    const QStringList records = QDir(state + QStringLiteral("kesta")).entryList(QDir::Files);
    ASSERT_EQ(records.size(), 1) << "the part is listed";
    // The record has to contain the part's file name, since the next run learns from it what to
    // wipe.
    EXPECT_TRUE(ScratchDir::read(state + QStringLiteral("kesta/") + records[0]).contains(QFile::encodeName(left.begin()->first)));

    // Runs without the filter but with the same state folder and target, so it has to clean up
    // first and can then extract normally.
    const RunResult next = run(sfx, {target()}, "pw\n", environment);
    EXPECT_EQ(next.exit_code, 0) << next.out.toStdString() << next.err.toStdString();
    // An exact comparison: secret.txt is complete and the part of the killed run is gone.
    EXPECT_EQ(tree(target()), (std::map<QString, QByteArray>{{QStringLiteral("secret.txt"), data}}));
    // The record goes away with the part; one left behind would make a later run look for a file
    // that no longer exists.
    EXPECT_TRUE(QDir(state + QStringLiteral("kesta")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(next.err.contains(QStringLiteral("unfinished"))) << next.err.toStdString();
}

}  // namespace
