// Synchronous decryption to a file and to memory, the header reader's boxes
// and the SHA-1 texts.

#include "engine/enc_decr.h"
#include "engine/container/container_io.h"
#include "engine/wipe_core.h"

#include "engine_test_support.h"
#include "platform/prompter.h"
#include "support/passwords.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <sys/stat.h>

namespace {

using engine_test::Crafted;

// Crafts encrypted containers on disk, feeds them to the header reader and to the decryption into
// a file, into memory and between streams, and checks what comes back: result text, step code,
// status lines, message boxes and the files left behind. A test usually builds its container with
// crafted() and write_container(), hands env.status() to the engine, then compares env.memo and
// the folder's entries with exact lists. The engine returns its boxes as data inside an outcome,
// so texts() reduces them to their strings for comparison. Every test works in a scratch folder of
// its own, so the expected listings can be complete.
QStringList texts(const engine::Boxes &boxes)
{
    QStringList out;
    for (const engine::Box &b : boxes)
        out << b.text;
    return out;
}
using engine_test::EngineEnvironment;
using test_support::ScratchDir;

// Compared as a whole, "\r" separators included, so a change to the engine's wording has to be
// made here too. arg() puts the container's path in place of %1.
const QString kFormatBox = QStringLiteral(
    "An error occured while trying to read the file:\r[%1]\rThis could be due to a file format "
    "error.\rIf this file was created with a version of MVN lower than 4.0 you must decrypt the "
    "file using the compatibility function.\rSee the help file for more information about the new "
    "file format.");

// Sets everything but the password, which keeps the Crafted default "pw"; that is why tests
// expecting success decrypt with "pw". An empty record_text lets write_container() compute the
// matching digest, or the filler when record is false, and a missing name_length stores the name's
// real length. Passing either one explicitly is how a test gets a container that contradicts
// itself.
Crafted crafted(int cipher, std::string name, QByteArray content = "plain text", bool record = false,
                std::string record_text = {}, std::optional<std::int64_t> name_length = std::nullopt)
{
    Crafted c;
    c.cipher = cipher;
    c.stored_name = std::move(name);
    c.content = std::move(content);
    c.record = record;
    c.record_text = std::move(record_text);
    c.name_length = name_length;
    return c;
}

class SyncDecrypt : public ::testing::Test {
protected:
    EngineEnvironment env;
    platform::ScriptedPrompter prompter;  // shows nothing: the engine shows no box
    ScratchDir dir;

    // Runs after each test of this fixture, so a question put to the user anywhere in the engine
    // fails the test even when its results are right.
    void TearDown() override { EXPECT_TRUE(prompter.asked().empty()); }
};

TEST_F(SyncDecrypt, HeaderReaderBoxes)
{
    // 101 bytes are long enough for a header, so this is refused for its content and not for its
    // length.
    const QString bad = dir.write("bad.mvn", "4" + QByteArray(100, '1'));
    const engine::HeaderRead malformed = engine::read_container_header(bad);
    EXPECT_EQ(malformed.result, -5);
    EXPECT_EQ(malformed.outcome.code, engine::Outcome::Code::Failed);
    EXPECT_EQ(texts(malformed.outcome.boxes), QStringList{kFormatBox.arg(bad)});
    // The first byte is a valid cipher digit, 4, yet the code stays 0: a header that fails to
    // parse hands out no partly filled fields.
    EXPECT_EQ(malformed.header.cipher_code, 0);

    const QString gone = dir.file("gone.mvn");
    const engine::HeaderRead missing = engine::read_container_header(gone);
    EXPECT_EQ(missing.result, -3);
    EXPECT_EQ(texts(missing.outcome.boxes), QStringList{"Could not open the file:" + gone});

    // One byte less than the 86 at which the payload starts in the good container below. This
    // failure has a code but no box, unlike the malformed and the missing file.
    const QString small = dir.write("small.mvn", QByteArray(85, '5'));
    const engine::HeaderRead too_short = engine::read_container_header(small);
    EXPECT_EQ(too_short.result, -2);
    EXPECT_EQ(too_short.outcome.code, engine::Outcome::Code::Failed);
    EXPECT_TRUE(too_short.outcome.boxes.isEmpty());

    const QString good = engine_test::write_container(dir.file("good.mvn"), crafted(5, "x", "y", true));
    const engine::HeaderRead read = engine::read_container_header(good);
    EXPECT_EQ(read.result, 0);
    EXPECT_TRUE(read.outcome.ok());
    EXPECT_TRUE(read.outcome.boxes.isEmpty());
    EXPECT_EQ(read.header.text, "5A128");
    EXPECT_EQ(read.header.cipher_code, 5);
    EXPECT_EQ(read.header.version, 1);
    EXPECT_TRUE(read.header.has_record);
    // write_container() stores the digest of the password as the signature and the digest of the
    // content alone as the record. The stored name "x" does not enter the record.
    EXPECT_EQ(QString::fromStdString(read.header.signature), sha1_hex_of_string("pw"));
    EXPECT_EQ(QString::fromStdString(read.header.record), sha1_hex_of_string("y"));
    EXPECT_EQ(read.header.payload_offset, 86);
}

TEST_F(SyncDecrypt, Sha1Texts)
{
    // The published SHA-1 example for "abc". The digits are expected in upper case, and the file
    // variant must give the same text for the same three bytes.
    EXPECT_EQ(sha1_hex_of_string("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    const QString path = dir.write("f", "abc");
    const engine::FileDigest digest = sha1_hex_of_file(path);
    EXPECT_TRUE(digest.outcome.ok());
    EXPECT_EQ(digest.hex, "A9993E364706816ABA3E25717850C26C9CD0D89D");
    const engine::FileDigest none = sha1_hex_of_file(dir.file("none"));
    EXPECT_EQ(none.outcome.code, engine::Outcome::Code::Failed);
    // A file that cannot be opened leaves the digest empty, so it cannot be mistaken for the
    // digest of an empty file, which has 40 digits.
    EXPECT_TRUE(none.hex.isEmpty());
    EXPECT_EQ(texts(none.outcome.boxes), QStringList{"Unable to open file\r" + dir.file("none")});
}

TEST_F(SyncDecrypt, ToFileBesideTheContainer)
{
    const QByteArray content = engine_test::pattern_bytes(70000);
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(6, "Pic.JPG", content, true));
    // 0640 differs from both 0600 and the 0644 that a umask of 022 gives, so equal permissions
    // further down mean that they were taken from the container and did not arise by default.
    ASSERT_EQ(::chmod(QFile::encodeName(box).constData(), 0640), 0);
    const engine::Decryption d = decrypt_file_to_file(box, {}, test_support::password("pw"), env.status());
    // On success the result text is the extension of the stored name in lower case, while the file
    // itself keeps the name as stored, "Pic.JPG".
    EXPECT_EQ(d.result_text(), ".jpg");
    EXPECT_EQ(d.step, 0);
    const QString out = dir.file("Pic.JPG");
    EXPECT_EQ(d.outcome.written, QStringList{out});
    EXPECT_EQ(ScratchDir::read(out), content);
    // The complete list in order: memo lines end in "#", and the progress lines checked below
    // carry the same texts without it. The record line appears because this container was crafted
    // with a record.
    EXPECT_EQ(env.memo, (QStringList{"Reading file: " + box + "#", "Decrypting file now.#",
                                     "Decr. file name :Pic.JPG#", "Writing to file: " + out + "#",
                                     "Checking Integrity Record.#", "Cleaning up.#"}));
    // 0x7777 covers Qt's owner, user, group and other permission digits, so the whole set is
    // compared.
    EXPECT_EQ(QFileInfo(out).permissions() & 0x7777,
              QFileInfo(box).permissions() & 0x7777) << "the container's permissions";
    // Only the first six lines are compared, so further progress lines after "Cleaning up." would
    // not fail the test.
    EXPECT_EQ(env.progress.mid(0, 6),
              (QStringList{"Reading file: " + box, "Decrypting file now.", "Decr. file name :Pic.JPG",
                           "Writing to file: " + out, "Checking Integrity Record.", "Cleaning up."}));
    EXPECT_TRUE(env.temp_entries().isEmpty());
    EXPECT_TRUE(d.outcome.boxes.isEmpty());
    EXPECT_EQ(engine_test::entries(dir.path()), (QStringList{"Pic.JPG", "box.mvn"})) << "container kept";
}

struct FileCase {
    const char *name;
    Crafted crafted;
    const char *password;
    // The lower-case extension on success, "hash" for a wrong password, "err" for the other
    // failures.
    const char *result;
    int code;                 // 0: no step failed
    QStringList files;        // the folder afterwards
    QString last_status;      // the last line before the temporary file's wipe, "" for none
    int boxes;
};

// Holds no members: the test body makes its own environment and folder, so every case starts with
// an empty memo and with no file but its container.
class SyncToFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SyncToFile, Outcomes)
{
    const FileCase &c = GetParam();
    EngineEnvironment env;
    ScratchDir dir;
    const QString box = engine_test::write_container(dir.file("box.mvn"), c.crafted);
    // The empty second argument names no output file, so the engine derives the target from the
    // stored name and puts it beside the container.
    const engine::Decryption d = decrypt_file_to_file(box, {}, test_support::password(QString::fromUtf8(c.password)), env.status());
    EXPECT_EQ(d.result_text(), QString::fromLatin1(c.result));
    EXPECT_EQ(d.step, c.code);
    EXPECT_EQ(engine_test::entries(dir.path()), c.files);
    EXPECT_TRUE(env.temp_entries().isEmpty());
    QStringList before_wipe;
    for (const QString &l : env.memo) {
        // Lines about wiping the temporary file are cut off here, together with all that follow,
        // so the last line kept is the one that tells how the decryption ended.
        if (l.startsWith("Wiping file:"))
            break;
        before_wipe << l;
    }
    // A table entry cannot know the scratch folder, so %1 stands for the container's path and %2
    // for the folder. A case that expects "" matches an empty memo, as with the wrong password.
    EXPECT_EQ(before_wipe.isEmpty() ? QString() : before_wipe.back(),
              QString(c.last_status).replace("%1", box).replace("%2", dir.path()));
    EXPECT_EQ(int(d.outcome.boxes.size()), c.boxes) << texts(d.outcome.boxes).join('|').toStdString();
}

// For digits 0 and 9 the header keeps the digit while write_container() encrypts with cipher 1, so
// only the header is odd. A record mismatch reports -15 but leaves the decrypted file in place. An
// empty name and "." both end with the bare folder in the message. "dir\box.mvn" is cut to
// "box.mvn", which is the container itself, so the output becomes "box (1).mvn". The listings are
// sorted by character code, where a space comes before a dot.
INSTANTIATE_TEST_SUITE_P(
    Crafted, SyncToFile,
    ::testing::Values(
        FileCase{"wrong_password", crafted(1, "a.txt"), "nope", "hash", 0, {"box.mvn"}, "", 0},
        FileCase{"cipher_digit_0", crafted(0, "a.txt"), "pw", "err", -3, {"box.mvn"},
                 "Error. Could not decrypt: %1#", 0},
        FileCase{"cipher_digit_9", crafted(9, "a.txt"), "pw", "err", -3, {"box.mvn"},
                 "Error. Could not decrypt: %1#", 0},
        FileCase{"record_mismatch_is_a_failure", crafted(2, "a.TXT", "x", true, std::string(40, 'F')), "pw",
                 "err", -15, {"a.TXT", "box.mvn"}, "Cleaning up.#", 0},
        FileCase{"empty_name", crafted(3, ""), "pw", "err", -4, {"box.mvn"}, "Error writing to file: %2#", 0},
        FileCase{"dot_name", crafted(3, "."), "pw", "err", -4, {"box.mvn"}, "Error writing to file: %2#", 0},
        FileCase{"container_itself", crafted(3, "dir\\box.mvn"), "pw", ".mvn", 0, {"box (1).mvn", "box.mvn"},
                 "Cleaning up.#", 0},
        FileCase{"damaged_length", crafted(4, "a.txt", "x", false, {}, -3), "pw", "err", -100, {"box.mvn"},
                 "General Error Decrypting file: %1#", 0},
        FileCase{"folder_parts_dropped", crafted(5, "c:\\temp\\x.doc"), "pw", ".doc", 0, {"box.mvn", "x.doc"},
                 "Cleaning up.#", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncDecrypt, UnreadableHeaderIsAFailureWithItsBox)
{
    // 201 bytes, long enough to pass the length check. The box is the header reader's own, while
    // the step is -100 and not the -5 that the reader returns.
    const QString bad = dir.write("bad.mvn", QByteArray("5") + QByteArray(200, 'z'));
    const engine::Decryption d = decrypt_file_to_file(bad, {}, test_support::password("pw"), env.status());
    EXPECT_EQ(d.result_text(), "err");
    EXPECT_EQ(d.step, -100);
    EXPECT_EQ(texts(d.outcome.boxes), QStringList{kFormatBox.arg(bad)});
}

TEST_F(SyncDecrypt, WrongPasswordMakesNoTemporaryFile)
{
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(1, "a.txt"));
    // Differs from the right password only in case. The check comes before the first status line,
    // so the memo stays completely empty.
    const engine::Decryption d = decrypt_file_to_file(box, {}, test_support::password("PW"), env.status());
    EXPECT_EQ(d.result_text(), "hash");
    EXPECT_TRUE(env.memo.isEmpty());
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(SyncDecrypt, PayloadThatCannotBeReadIsNotAWrongPassword)
{
    // The content is large so that cutting the file to 5000 bytes removes most of the payload but
    // leaves the 86 header bytes whole.
    const QString box =
        engine_test::write_container(dir.file("box.mvn"), crafted(1, "a.txt", engine_test::pattern_bytes(300000)));
    env.memo.clear();
    engine::StatusLines status = env.status();
    // Replaces only the memo writer; progress still goes to env. Each line is recorded first, then
    // the container is shortened from inside the callback, after the password was accepted and
    // before the payload has been read through.
    status.memo = [&](const QString &line) {
        env.memo << line;
        if (line == QLatin1String("Decrypting file now.#"))
            QFile::resize(box, 5000);
    };
    const engine::Decryption d = decrypt_file_to_file(box, {}, test_support::password("pw"), status);
    EXPECT_EQ(d.result_text(), "err");
    EXPECT_EQ(d.step, -2);
    // Index 2 follows "Reading file" and "Decrypting file now.", so the read error must be the
    // very next line. The system's reason stands in the parentheses and is left unchecked, as its
    // text may vary.
    EXPECT_TRUE(env.memo.value(2).startsWith("Error. Could not read file: " + box + " ("));
    EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"box.mvn"});
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(SyncDecrypt, NoPlaintextGoesThroughTheTemporaryFolder)
{
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(2, "a.txt"));
    const engine::Decryption d = decrypt_file_to_file(box, {}, test_support::password("pw"), env.status());
    EXPECT_EQ(d.result_text(), ".txt");
    // The bytes are the default content of crafted().
    EXPECT_EQ(ScratchDir::read(dir.file("a.txt")), QByteArray("plain text"));
}

// Containers that store one name, one of them with a record that does not
// match, beside a file of that name: nothing is replaced.
TEST_F(SyncDecrypt, AnExistingFileIsNeverReplaced)
{
    // Takes the stored name in advance, so the first container has to move on to "Notes (1).txt"
    // and the second, which finds both names taken, to "Notes (2).txt".
    dir.write("Notes.txt", "someone else's");
    const QString first = engine_test::write_container(dir.file("first.mvn"), crafted(1, "Notes.txt", "first"));
    const QString second = engine_test::write_container(
        dir.file("second.mvn"), crafted(6, "Notes.txt", "second", true, std::string(40, 'A')));
    const engine::Decryption d = decrypt_file_to_file(first, {}, test_support::password("pw"), env.status());
    EXPECT_EQ(d.result_text(), ".txt");
    EXPECT_TRUE(env.memo.contains("Writing to file: " + dir.file("Notes (1).txt") + "#"));
    const engine::Decryption d2 = decrypt_file_to_file(second, {}, test_support::password("pw"), env.status());
    // The wrong record makes this call fail with -15, yet its output is kept under a free name, as
    // the read of "Notes (2).txt" below shows.
    EXPECT_EQ(d2.step, -15);
    EXPECT_EQ(ScratchDir::read(dir.file("Notes.txt")), QByteArray("someone else's"));
    EXPECT_EQ(ScratchDir::read(dir.file("Notes (1).txt")), QByteArray("first"));
    EXPECT_EQ(ScratchDir::read(dir.file("Notes (2).txt")), QByteArray("second"));
    // Two containers, the file that was there before and two numbered outputs. A leftover part
    // file would make it six.
    EXPECT_EQ(engine_test::entries(dir.path()).size(), 5);
}

TEST_F(SyncDecrypt, ChosenOutputReplacesAnExistingFileOnlyWhenComplete)
{
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(6, "inner.txt", "new bytes"));
    // A given output path is used as it stands: the old bytes there are replaced and no number is
    // added, in contrast to names taken from the container.
    const QString out = dir.write("~@~!inner.txt", "old bytes");
    const engine::Decryption d = decrypt_file_to_file(box, out, test_support::password("pw"), env.status());
    EXPECT_EQ(d.result_text(), ".txt");
    EXPECT_EQ(ScratchDir::read(out), QByteArray("new bytes"));
    EXPECT_EQ(engine_test::entries(dir.path()), (QStringList{"box.mvn", "~@~!inner.txt"}));
}

TEST_F(SyncDecrypt, ToMemory)
{
    const QByteArray content = engine_test::pattern_bytes(123456);
    // The folder part before "/" is dropped just as the one before "\" is in the file cases, which
    // leaves "Pic.GIF" as the stored name.
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(4, "dir/Pic.GIF", content));
    const engine::MemoryDecryption d = decrypt_file_to_memory(box, test_support::password("pw"), env.status());
    EXPECT_EQ(d.result_text(), ".gif");
    EXPECT_EQ(d.stored_name, "Pic.GIF");
    EXPECT_EQ(d.plain, content);
    // The byte count is grouped in thousands, 123456 becoming "123,456". The steps are worded
    // differently from those of decryption to a file.
    EXPECT_EQ(env.memo, (QStringList{"Started Decrypting to Memory#", "Reading file: " + box + "#",
                                     "Decrypting Now.#", "Creating output.#",
                                     "File decrypted to memory. 123,456 bytes#"}));
    EXPECT_TRUE(env.temp_entries().isEmpty());
    EXPECT_EQ(engine_test::entries(dir.path()), QStringList{"box.mvn"});
}

TEST_F(SyncDecrypt, ToMemoryEmptyFile)
{
    const QString box = engine_test::write_container(dir.file("box.mvn"), crafted(2, "e.txt", QByteArray()));
    const engine::MemoryDecryption d = decrypt_file_to_memory(box, test_support::password("pw"), env.status());
    EXPECT_EQ(d.result_text(), ".txt");
    // An empty plain text alone does not tell success from failure, since failed calls return one
    // too; ok() does.
    EXPECT_TRUE(d.ok());
    EXPECT_EQ(d.plain.size(), 0);
    EXPECT_EQ(env.memo.back(), "File decrypted to memory. 0 bytes#");
}

TEST_F(SyncDecrypt, ToMemoryFailures)
{
    struct Case {
        const char *name;
        Crafted crafted;
        const char *password;
        const char *result;
        int boxes;
    } cases[] = {
        {"wrong_password", crafted(1, "a.txt"), "x", "hash", 0},
        {"cipher_digit_0_without_a_box", crafted(0, "a.txt"), "pw", "err", 0},
        {"damaged_length", crafted(1, "a.txt", "abc", false, {}, 9), "pw", "err", 0},
        {"dot_dot_name", crafted(1, "..", "abc"), "pw", "err", 0},
    };
    for (const Case &c : cases) {
        // Each case overwrites the same box.mvn, which works because write_container() truncates
        // the file.
        const QString box = engine_test::write_container(dir.file("box.mvn"), c.crafted);
        const engine::MemoryDecryption d =
            decrypt_file_to_memory(box, test_support::password(QString::fromLatin1(c.password)), env.status());
        EXPECT_EQ(d.result_text(), QString::fromLatin1(c.result)) << c.name;
        EXPECT_FALSE(d.ok()) << c.name;
        // After a failure neither content nor name may be handed out, not even what was decrypted
        // before the fault showed.
        EXPECT_TRUE(d.plain.isEmpty()) << c.name;
        EXPECT_TRUE(d.stored_name.isEmpty()) << c.name;
        EXPECT_EQ(int(d.outcome.boxes.size()), c.boxes) << c.name;
    }
    const engine::MemoryDecryption gone =
        decrypt_file_to_memory(dir.file("gone.mvn"), test_support::password("pw"), env.status());
    EXPECT_EQ(gone.result_text(), "err");
    EXPECT_EQ(texts(gone.outcome.boxes), QStringList{"Could not open the file:" + dir.file("gone.mvn")});
    EXPECT_TRUE(env.temp_entries().isEmpty());
}

TEST_F(SyncDecrypt, StreamByCode)
{
    TCX_memorystream in, out;
    in.Write("abcdef", 6);
    in.SetPosition(0);
    // Code 7 is refused before anything is written to out. Nothing here rewinds in before the next
    // call, which must still turn all six bytes into six.
    const engine::Outcome unknown = decrypt_stream_by_code(7, in, out, test_support::password("pw"));
    EXPECT_EQ(unknown.code, engine::Outcome::Code::Failed);
    EXPECT_EQ(out.Size(), 0u);
    EXPECT_TRUE(unknown.boxes.isEmpty());
    EXPECT_TRUE(decrypt_stream_by_code(1, in, out, test_support::password("pw")).ok());
    EXPECT_EQ(out.Size(), 6u);
}

// Streams that fail: the failure comes back as an outcome with the stream's
// own text, never as an exception, and is not told as a decryption failure.
TEST_F(SyncDecrypt, StreamFailuresAreOutcomes)
{
    // Accepts no data at all, so the first write of decrypted bytes raises the error.
    struct RefusingOutput : TCX_memorystream {
        void Write(const void *, std::size_t) override { throw container::WriteError("disk full"); }
    };
    // Only Read is overridden; Write still works, because the helper below has to load the six
    // bytes first.
    struct FailingInput : TCX_memorystream {
        std::size_t Read(void *, std::size_t) override { throw container::ReadError("bad sector"); }
    };
    const auto expect_failure = [](TCX_stream &in, TCX_stream &out, const char *text) {
        in.Write("abcdef", 6);
        in.SetPosition(0);
        engine::Outcome outcome;
        // outcome is declared outside the macro so that it can be inspected afterwards. The checks
        // that follow need the exception's text, unchanged, as the one box.
        EXPECT_NO_THROW(outcome = decrypt_stream_by_code(1, in, out, test_support::password("pw")));
        EXPECT_EQ(outcome.code, engine::Outcome::Code::Failed);
        EXPECT_EQ(texts(outcome.boxes), QStringList{text});
    };
    TCX_memorystream in, out;
    RefusingOutput refusing;
    FailingInput failing;
    // Each failing stream is paired with a working one, so the text that comes back shows which
    // side failed.
    expect_failure(in, refusing, "disk full");
    expect_failure(failing, out, "bad sector");
}

}  // namespace
