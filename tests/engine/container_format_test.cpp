// The container's bytes: header reader on crafted headers, the writer's
// layout, the stored-name rules, and the output that replaces a file only
// when it is complete.

#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/container_io.h"
#include "engine/container/container_pass.h"

#include "cipher/CXcipher_table.h"
#include "cipher/CXcrypt.h"
#include "support/status_assert.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

using test_support::ScratchDir;

// Forty upper-case hex digits, the length that the header text spells as hex 28. Tests that need a
// wrong signature derive it from this one.
const std::string kSigAbc = "A9993E364706816ABA3E25717850C26C9CD0D89D";  // SHA-1 of "abc"
// Forty bytes that are not hex digits: the reader hands the record back as it stands, without
// judging its content.
const std::string kRecord(40, 'R');

// The container functions take paths as byte strings, so Qt paths are first turned into the bytes
// the file system uses.
std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

// "5" + header text + signature + record + payload bytes.
std::string container_bytes(const std::string &length_digit, const std::string &text,
                            const std::string &signature, std::size_t payload)
{
    // With length digit 5 and a 40-byte signature the part before the payload is 1 + 5 + 40 + 40 =
    // 86 bytes, the offset most cases below expect. The length digit and the text are passed
    // separately so that a case can make them disagree.
    return length_digit + text + signature + kRecord + std::string(payload, 'p');
}

TEST(HexDigits, OnlyUpperCaseHexCounts)
{
    // A result of -1 stands for every refusal: the empty string, lower case, a leading space, and
    // a value an int cannot hold. 7FFFFFFF is the largest accepted and 80000000, one more, is
    // refused instead of turning negative.
    struct Case {
        std::string text;
        int value;
    } cases[] = {{"0", 0}, {"9", 9}, {"A", 10}, {"F", 15}, {"28", 40}, {"FF", 255},
                 {"a", -1}, {"f", -1}, {"G", -1}, {"", -1}, {"2g", -1}, {" 5", -1},
                 {"7FFFFFFF", 0x7FFFFFFF}, {"80000000", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(hex_to_int(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(is_hex_digit('B'));
    EXPECT_FALSE(is_hex_digit('b'));
}

// The fields after result matter only when the header is accepted. A refused case leaves them at
// their defaults, because the test returns before comparing them.
struct HeaderCase {
    const char *name;
    std::string bytes;
    int result;
    int cipher = 0;
    bool has_record = false;
    int version = 0;
    std::int64_t offset = 0;
    std::size_t signature_size = 0;
};

class HeaderReader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderReader, ReadsOrRefuses)
{
    const HeaderCase &c = GetParam();
    container::Header h;
    // No case expects 77, so finding it afterwards shows that a refused header wrote nothing to
    // this field.
    h.cipher_code = 77;
    const int result = container::parse_header(c.bytes, std::int64_t(c.bytes.size()), h);
    // Fatal on purpose: with the wrong result, the checks that follow would compare fields that
    // were never filled.
    ASSERT_EQ(result, c.result);
    if (result != container::header_ok) {
        EXPECT_EQ(h.cipher_code, 77) << "out values are kept on failure";
        return;
    }
    EXPECT_EQ(h.cipher_code, c.cipher);
    EXPECT_EQ(h.has_record, c.has_record);
    EXPECT_EQ(h.version, c.version);
    EXPECT_EQ(h.payload_offset, c.offset);
    EXPECT_EQ(h.signature.size(), c.signature_size);
    // The record is compared for the cases without a record too, so the reader must fill these 40
    // bytes whatever the flag says.
    EXPECT_EQ(h.record, kRecord);
}

// In the text 6A128 the 6 is the cipher, A the record flag, 1 the version and 28 the signature
// length in hex, 40. The smallest file that passes the size check has 86 bytes: 85 gives -2, while
// filler_flag passes with an empty payload. The cases with a bad length digit carry 9 payload
// bytes to stay above that limit, so they reach -5 and not -2. With length digit F the text is 15
// characters, of which the last ten are skipped, and the payload starts at 1 + 15 + 40 + 40 = 96.
INSTANTIATE_TEST_SUITE_P(
    CraftedHeaders, HeaderReader,
    ::testing::Values(
        HeaderCase{"written", container_bytes("5", "6A128", kSigAbc, 10), 0, 6, true, 1, 86, 40},
        HeaderCase{"filler_flag", container_bytes("5", "1B128", kSigAbc, 0), 0, 1, false, 1, 86, 40},
        HeaderCase{"flag_C_means_none", container_bytes("5", "3C128", kSigAbc, 5), 0, 3, false, 1, 86, 40},
        HeaderCase{"exactly_85_bytes", container_bytes("5", "1A128", kSigAbc, 0).substr(0, 85), -2},
        HeaderCase{"empty_file", "", -2},
        HeaderCase{"length_lower_case", container_bytes("a", "1A128", kSigAbc, 9), -5},
        HeaderCase{"length_four", container_bytes("4", "1A12", kSigAbc, 9), -5},
        HeaderCase{"length_not_hex", container_bytes("G", "1A128", kSigAbc, 9), -5},
        HeaderCase{"length_F_ignores_ten", container_bytes("F", "2A128abcdefghij", kSigAbc, 1), 0, 2,
                   true, 1, 96, 40},
        HeaderCase{"cipher_zero_passes", container_bytes("5", "0A128", kSigAbc, 1), 0, 0, true, 1, 86, 40},
        HeaderCase{"cipher_nine_passes", container_bytes("5", "9B128", kSigAbc, 1), 0, 9, false, 1, 86, 40},
        HeaderCase{"cipher_letter", container_bytes("5", "AA128", kSigAbc, 1), -5},
        HeaderCase{"version_F", container_bytes("5", "1AF28", kSigAbc, 1), 0, 1, true, 15, 86, 40},
        HeaderCase{"version_lower", container_bytes("5", "1Af28", kSigAbc, 1), -5},
        HeaderCase{"signature_length_lower", container_bytes("5", "1A12a", kSigAbc, 1), -5},
        HeaderCase{"signature_length_00", container_bytes("5", "1A100", "", 60), 0, 1, true, 1, 46, 0},
        // 1 + 5 + 255 + 40 = 301 bytes needed, 300 present.
        HeaderCase{"signature_past_end", container_bytes("5", "1A1FF", std::string(254, 'S'), 0), -5}),
    [](const auto &info) { return std::string(info.param.name); });

// The counterpart of signature_past_end: one more signature byte makes 1 + 5 + 255 + 40 = 301, so
// the header fits exactly and the payload is empty, which is accepted.
TEST(HeaderBytes, ExactlyEnoughForSignatureAndRecordReads)
{
    const std::string bytes = container_bytes("5", "1A1FF", std::string(255, 'S'), 0);
    ASSERT_EQ(bytes.size(), 301u);
    container::Header h;
    EXPECT_EQ(container::parse_header(bytes, 301, h), container::header_ok);
    EXPECT_EQ(h.payload_offset, 301);
    EXPECT_EQ(h.payload_size(), 0);
}

TEST(HeaderBytes, SizesBeyondFourGigabytesKeepTheirWidth)
{
    // Only the 86 header bytes exist. The file size is a separate argument of parse_header, so a
    // huge container can be tested without creating one.
    const std::string prefix = container_bytes("5", "6B128", kSigAbc, 0);
    container::Header h;
    // More than 32 bits can hold: cut to 32 bits it would become 705,032,827, and the payload size
    // below would be wrong.
    const std::int64_t size = 5'000'000'123;
    ASSERT_EQ(container::parse_header(prefix, size, h), container::header_ok);
    EXPECT_EQ(h.payload_size(), size - 86);
    EXPECT_TRUE(container::stored_name_length_ok(4096, h.payload_size()));
}

TEST(HeaderBytes, FilesThatCannotBeReadGiveMinusThree)
{
    ScratchDir dir;
    container::Header h;
    EXPECT_EQ(container::read_header_file(native(dir.file("missing.mvn")), h), container::header_cannot_open);
    // A folder can be opened for reading on Linux and fails only at the read, yet it must give the
    // same result as a missing file.
    QDir().mkpath(dir.file("folder.mvn"));
    EXPECT_EQ(container::read_header_file(native(dir.file("folder.mvn")), h), container::header_cannot_open);
}

TEST(HeaderBytes, ReadsAContainerInsideALargerFile)
{
    ScratchDir dir;
    const std::string inner = container_bytes("5", "4B128", kSigAbc, 20);
    // The container starts at byte 100 and is 86 + 20 = 106 bytes long. The 50 bytes after it must
    // not count as payload, which is why read_header_at is given the length as well as the start.
    const QString path = dir.write("packed", QByteArray(100, 'x') + QByteArray::fromStdString(inner)
                                                 + QByteArray(50, 'y'));
    const int fd = ::open(native(path).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    container::Header h;
    EXPECT_EQ(container::read_header_at(fd, 100, std::int64_t(inner.size()), h), 0);
    ::close(fd);
    EXPECT_EQ(h.cipher_code, 4);
    EXPECT_EQ(h.payload_size(), 20);
}

TEST(HeaderWriter, LayoutOfTheEightySixBytes)
{
    // Going through the table means that a cipher added there is checked here as well. Its code
    // has to stay a single digit, since one character is all the header text has for it.
    for (const cipher::CipherRow &row : cipher::cipher_table()) {
        const int cipher = row.code;
        for (bool record : {true, false}) {
            // Without a record the writer still puts 40 filler bytes in its place, so the payload
            // offset is 86 either way.
            const std::string rec = record ? std::string(40, 'D') : std::string(container::record_filler);
            const std::string bytes =
                container::make_header_bytes(cipher, record, container::sha1_hex("abc"), rec);
            const std::string expected = "5" + std::to_string(cipher) + (record ? "A" : "B") + "128"
                                         + kSigAbc + rec;
            EXPECT_EQ(bytes, expected);
            EXPECT_EQ(bytes.size(), std::size_t(container::written_payload_offset));
        }
    }
    // The filler is spelled out because it is part of the file format; the loop above uses the
    // constant itself and would not notice a change to it.
    EXPECT_EQ(container::record_filler, "B23456789012345678901234567890123456789X");
}

TEST(Signature, StandardSha1InUpperCaseAndExactComparison)
{
    EXPECT_EQ(container::sha1_hex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    // The comparison is exact: the same digits in lower case, or the first 39 of the 40, do not
    // match.
    EXPECT_TRUE(container::signature_matches("abc", kSigAbc));
    std::string lower = kSigAbc;
    for (char &c : lower)
        c = char(std::tolower(c));
    EXPECT_FALSE(container::signature_matches("abc", lower));
    EXPECT_FALSE(container::signature_matches("abc", kSigAbc.substr(0, 39)));
    // The password's UTF-8 bytes are hashed as they are.
    EXPECT_EQ(container::sha1_hex("\xC3\xA9"), container::sha1_hex(std::string("\xC3\xA9", 2)));
    // The same letter in UTF-8 and in Windows-1252 gives two different hashes, so a password must
    // reach sha1_hex in the encoding it had when the container was written.
    EXPECT_NE(container::sha1_hex("\xC3\xA9"), container::sha1_hex("\xE9"));
}

TEST(Names, OnlyAsciiLettersAreLowered)
{
    // The literal is split after \x84 because the B that follows is a hex digit and would be read
    // as part of the escape. The two bytes of the non-ASCII letter must come through unchanged.
    EXPECT_EQ(container::ascii_lower("Photo \xC3\x84" "B.JPG"), "photo \xC3\x84" "b.jpg");
    EXPECT_EQ(container::ascii_lower("README"), "readme");
}

TEST(StoredName, InvalidUtf8IsReadAsWindows1252)
{
    // A name that is not valid UTF-8 as a whole is converted byte by byte. The surrogate row shows
    // it: ED, A0 and 80 become U+00ED, U+00A0 and U+20AC, which take 2 + 2 + 3 bytes in UTF-8.
    struct Case {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"\xC3\xA9t\xC3\xA9.doc", "\xC3\xA9t\xC3\xA9.doc"},       // valid UTF-8 kept
        {"\xE9t\xE9.doc", "\xC3\xA9t\xC3\xA9.doc"},               // é in Windows-1252
        {"\x80.txt", "\xE2\x82\xAC.txt"},                         // the euro sign
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                         // overlong form is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},         // a surrogate is not either
        {"ab\xC3", "ab\xC3\x83"},                                 // cut sequence
    };
    for (const Case &c : cases)
        EXPECT_EQ(container::stored_name_to_utf8(c.bytes), c.utf8);
}

TEST(StoredName, UsedOnlyAsAFileName)
{
    // The name comes out of the container and must not choose the folder that is written to. What
    // counts is the part after the last slash, backslash or colon, and if that is empty, a single
    // dot or two dots there is no usable name. The row with the zero byte gives its length, 4,
    // because the literal would otherwise end at the zero and repeat the row for two dots.
    struct Case {
        std::string stored;
        std::optional<std::string> name;
    } cases[] = {
        {"report.txt", "report.txt"},
        {"dir/sub/report.txt", "report.txt"},
        {"c:\\windows\\evil.dll", "evil.dll"},
        {"d:name.txt", "name.txt"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\x", "x"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"a/..", std::nullopt},
        {"folder/", std::nullopt},
        {std::string("..\0x", 4), std::nullopt},
        {".hidden", ".hidden"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(container::output_file_name(c.stored), c.name) << c.stored;
}

TEST(StoredName, LengthMustFitThePayload)
{
    // The rule has two parts: n lies between 0 and 4096, and n plus the 4 bytes of the length
    // itself fits the payload. So 10 needs 14 bytes and fails with 13, an empty name still needs
    // 4, and 4097 is refused however large the payload is.
    struct Case {
        std::int64_t n;
        std::int64_t payload;
        bool ok;
    } cases[] = {{0, 4, true},       {1, 4, false},         {10, 14, true},     {10, 13, false},
                 {-1, 100, false},   {4096, 5000, true},    {4097, 100000, false},
                 {0x7FFFFFFF, 0x7FFFFFFF, false}, {0, 3, false}};
    for (const Case &c : cases)
        EXPECT_EQ(container::stored_name_length_ok(c.n, c.payload), c.ok) << c.n << " in " << c.payload;
}

TEST(StoredName, ExtensionIsLowerCasedWithItsDot)
{
    EXPECT_EQ(container::lower_extension("Photo.JPG"), ".jpg");
    EXPECT_EQ(container::lower_extension("archive.tar.GZ"), ".gz");
    EXPECT_EQ(container::lower_extension("noext"), "");
    // A dot in a folder name does not start an extension.
    EXPECT_EQ(container::lower_extension("dir.d/noext"), "");
}

TEST(PlainContainer, NamePrefixRoundTripAndDamagedLength)
{
    TCX_memorystream source;
    source.Write("hello", 5);
    // Writing leaves the position at the end. Without going back to the start,
    // write_plain_container would find nothing to read.
    source.SetPosition(0);
    TCX_memorystream plain;
    // The result counts everything written: 4 bytes of length, 5 of name and 5 of file, 14 in all.
    EXPECT_EQ(container::write_plain_container("a.txt", source, 5, plain), 4u + 5u + 5u);
    const std::uint8_t *m = plain.Memory();
    // The length is stored with its lowest byte first, so 5 becomes 05 00 00 00. The explicit 14
    // keeps the zero bytes, at which a plain literal would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(m), 14), std::string("\x05\0\0\0a.txthello", 14));

    plain.SetPosition(0);
    std::string name;
    ASSERT_TRUE(container::read_name_prefix(plain, 14, name));
    EXPECT_EQ(name, "a.txt");

    // A length that reaches past the payload is a format error.
    plain.SetPosition(0);
    // 11 + 4 = 15 is one more than the 14 bytes of the payload; 10 would be the largest length
    // that passes.
    plain.Memory()[0] = 11;
    EXPECT_FALSE(container::read_name_prefix(plain, 14, name));
    plain.SetPosition(0);
    // The fourth byte is the highest one, so 0x80 sets the sign bit of the 32-bit length.
    plain.Memory()[3] = 0x80;  // negative
    EXPECT_FALSE(container::read_name_prefix(plain, 14, name));
}

TEST(PlainContainer, ShortSourceIsAReadError)
{
    TCX_memorystream source;
    source.Write("abc", 3);
    source.SetPosition(0);
    TCX_memorystream plain;
    // The source holds 3 of the 10 bytes announced. A source that ends early has to throw, or the
    // container would hold less of the file than its caller asked for.
    EXPECT_THROW(container::write_plain_container("x", source, 10, plain), container::ReadError);
}

TEST(Payload, ShortPayloadIsAReadErrorNotADecryption)
{
    TCX_memorystream in;
    in.Write("0123456789", 10);
    in.SetPosition(0);
    TCX_memorystream out;
    EXPECT_THROW(container::decrypt_payload(1, "pw", in, out, 20), container::ReadError);
    // Back to the start, so that all 10 bytes are there and the cipher code is the only reason
    // left to fail.
    in.SetPosition(0);
    // The header reader lets any digit pass as a cipher code, 0 included; a code without a cipher
    // is refused only here, with an exception type different from that of a read error.
    EXPECT_THROW(container::decrypt_payload(0, "pw", in, out, 10), ECX_cipher);
    EXPECT_THROW(container::encrypt_payload(7, "pw", in, out, 10), ECX_cipher);
}

TEST(Payload, ReaderFailureIsAReadError)
{
    ScratchDir dir;
    // A folder's descriptor opens, but read() on it fails. That gives a real read failure, which
    // the reader must not report as zero bytes, the sign of an ordinary end.
    const int fd = ::open(native(dir.path()).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    container::FdReader reader(fd, 0, 100);
    char buffer[10];
    EXPECT_THROW(reader.Read(buffer, sizeof buffer), container::ReadError);
    ::close(fd);
}

TEST(FdReader, ReadsOnlyItsRegion)
{
    ScratchDir dir;
    const QString path = dir.write("r", "0123456789");
    const int fd = ::open(native(path).c_str(), O_RDONLY);
    // The region is bytes 3 to 6 of the file. A read of 16 is cut to those 4, and the next one
    // returns 0 although the file goes on.
    container::FdReader reader(fd, 3, 4);
    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0u);
    // Positions count from the start of the region: position 1 is byte 4 of the file, hence "45".
    reader.Seek(1, TCX_seekorigin::soBeginning);
    EXPECT_EQ(reader.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "45");
    ::close(fd);
}

TEST(MemoryReader, ReadsOnlyItsRegionAndStopsAtTheEndOfTheBytes)
{
    const std::string bytes = "0123456789";
    // The region may promise more than the bytes hold. Starting at 7 with length 10, only 3 of the
    // 10 bytes exist, so "789" is read; a region starting at 12 reads as empty and does not fail.
    const struct {
        const char *what;
        std::int64_t begin, length;
        std::string first, after_seek_to_1;
    } cases[] = {
        {"inside", 3, 4, "3456", "45"},
        {"past the end of the bytes", 7, 10, "789", "89"},
        {"beyond the bytes", 12, 4, "", ""},
        {"empty", 2, 0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        container::MemoryReader reader(bytes.data(), bytes.size(), c.begin, c.length);
        char buffer[16] = {};
        EXPECT_EQ(std::string(buffer, reader.Read(buffer, sizeof buffer)), c.first);
        EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0u);
        reader.Seek(1, TCX_seekorigin::soBeginning);
        EXPECT_EQ(std::string(buffer, reader.Read(buffer, 2)), c.after_seek_to_1);
        // The reader is for reading only, and a write has to throw so that it cannot be lost
        // unnoticed.
        EXPECT_THROW(reader.Write("x", 1), container::WriteError);
    }
}

namespace {

// The file of a deciphered payload, collected.
class CollectSink : public container::PlainSink {
public:
    bool begin(const std::string &name, std::int64_t size) override
    {
        stored_name = name;
        announced = size;
        return true;
    }
    void write(const char *data, std::size_t size) override { bytes.append(data, size); }
    std::string stored_name, bytes;
    // No file has this size, so a pass that never called begin can be told from one that announced
    // an empty file.
    std::int64_t announced = -1;
};

// The enciphered plain container (name length, name, file) of file.
std::string enciphered(int cipher_code, const std::string &name, const std::string &file)
{
    TCX_memorystream source, plain, out;
    source.Write(file.data(), file.size());
    source.SetPosition(0);
    container::write_plain_container(name, source, file.size(), plain);
    // The plain container was just written and its position is at the end; encryption reads from
    // the current position.
    plain.SetPosition(0);
    // The size covers the name prefix too: for the name "a" and the file "bytes" it is 4 + 1 + 5 =
    // 10.
    container::encrypt_payload(cipher_code, "pw", plain, out, plain.Size());
    return std::string(reinterpret_cast<const char *>(out.Memory()), std::size_t(out.Size()));
}

}  // namespace

TEST(DecryptPassFromMemory, GivesTheNameTheFileAndItsRecord)
{
    const std::string file = "the plaintext of a small file\n";
    for (const cipher::CipherRow &row : cipher::cipher_table()) {
        const int code = row.code;
        SCOPED_TRACE(row.name);
        const std::string payload = enciphered(code, "notes.txt", file);
        CollectSink sink;
        const container::DecryptPass pass = container::decrypt_pass(
            code, "pw", payload, std::int64_t(payload.size()), sink, true);
        EXPECT_EQ(pass.end, container::DecryptEnd::done);
        EXPECT_EQ(sink.stored_name, "notes.txt");
        // The sink is told the size of the file alone. Here the plain container has 4 + 9 + 30 =
        // 43 bytes and the announced size must be 30.
        EXPECT_EQ(sink.announced, std::int64_t(file.size()));
        EXPECT_EQ(sink.bytes, file);
        // The record is the SHA-1 of the file's own bytes, without the length and the name in
        // front of them.
        EXPECT_EQ(pass.record, container::sha1_hex(file));
    }
}

TEST(DecryptPassFromMemory, ShortPayloadIsAReadErrorAndADamagedNameLengthEndsThePass)
{
    const std::string payload = enciphered(3, "a", "bytes");
    CollectSink sink;
    // The header promises more than the bytes hold.
    EXPECT_THROW(container::decrypt_pass(3, "pw", std::string_view(payload).substr(0, payload.size() - 2),
                                         std::int64_t(payload.size()), sink, false),
                 container::ReadError);
    // Another password deciphers the name length to nonsense.
    CollectSink other;
    // The pass is given no signature to check the password against, so the name length is what
    // gives a wrong one away. For these 10 bytes only the lengths 0 to 6 would be accepted, out of
    // all 32-bit values. It ends with a result and not an exception, and before any file byte
    // reaches the sink.
    const container::DecryptPass pass =
        container::decrypt_pass(3, "other", payload, std::int64_t(payload.size()), other, false);
    EXPECT_EQ(pass.end, container::DecryptEnd::bad_name_length);
    EXPECT_TRUE(other.bytes.empty());
}

class AtomicOutputTest : public ::testing::Test {
protected:
    QStringList names() const
    {
        // Hidden files are listed too, so a temporary file whose name starts with a dot would also
        // show up in the comparisons.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    ScratchDir dir;
};

TEST_F(AtomicOutputTest, ReplacesTheTargetOnlyWhenComplete)
{
    const QString target = dir.write("out.txt", "old content");
    container::AtomicOutput out;
    ASSERT_TRUE(succeeded(out.open(native(target))));
    out.stream().Write("new", 3);
    // Pushes the bytes out of the stream's buffer, so that the target is checked at a moment when
    // the new content has really been written somewhere.
    out.stream().flush();
    EXPECT_EQ(ScratchDir::read(target), QByteArray("old content")) << "untouched while writing";
    EXPECT_EQ(names(), QStringList{"out.txt"}) << "the new file has no name while written";
    // Exactly one file without a name is expected, open to its owner only. It is the output in
    // progress, which names() cannot see.
    EXPECT_EQ(test_support::unnamed_file_modes(dir.path()), QList<mode_t>{0600});
    // commit takes the number of bytes the caller meant to write and compares it with what was
    // written before the target is replaced.
    ASSERT_TRUE(succeeded(out.commit(3)));
    EXPECT_EQ(ScratchDir::read(target), QByteArray("new"));
    EXPECT_EQ(names(), QStringList{"out.txt"});
}

TEST_F(AtomicOutputTest, FailureRemovesOnlyTheTemporaryFile)
{
    const QString target = dir.write("out.txt", "old content");
    {
        // The inner blocks end each output's life before the folder is examined, so whatever the
        // destructor has to clean up is gone by then.
        container::AtomicOutput out;
        ASSERT_TRUE(succeeded(out.open(native(target))));
        out.stream().Write("partial", 7);
        // 7 bytes were written and 100 are claimed. The error has to name the actual count,
        // because that is what tells the user how far the writing got.
        const platform::Status committed = out.commit(100);
        EXPECT_FALSE(committed) << "the length is checked";
        EXPECT_NE(committed.error().find("7 bytes"), std::string::npos) << committed.error();
    }
    {
        container::AtomicOutput out;
        ASSERT_TRUE(succeeded(out.open(native(target))));
        // Here no error occurs at all: going out of scope without a commit must be enough to drop
        // the new bytes.
        out.stream().Write("dropped", 7);
    }  // never committed
    EXPECT_EQ(ScratchDir::read(target), QByteArray("old content"));
    EXPECT_EQ(names(), QStringList{"out.txt"});
}

TEST_F(AtomicOutputTest, FolderTargetAndMissingFolderAreRefused)
{
    QDir().mkpath(dir.file("sub"));
    // One object serves both attempts, so a refused open must leave it fit for another one.
    container::AtomicOutput out;
    const platform::Status folder = out.open(native(dir.file("sub")));
    EXPECT_FALSE(folder);
    EXPECT_FALSE(folder.error().empty());
    const platform::Status missing = out.open(native(dir.file("nowhere/x.txt")));
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error().empty());
}

TEST_F(AtomicOutputTest, ASymbolicLinkTargetIsReplacedNotWrittenThrough)
{
    const QString real = dir.write("real.txt", "keep me");
    ASSERT_TRUE(QFile::link(real, dir.file("link.txt")));
    container::AtomicOutput out;
    ASSERT_TRUE(succeeded(out.open(native(dir.file("link.txt")))));
    out.stream().Write("new", 3);
    ASSERT_TRUE(succeeded(out.commit(3)));
    // The file behind the link keeps its content, and the link's own name becomes a regular file.
    // Writing through the link would change a file the caller never named.
    EXPECT_EQ(ScratchDir::read(real), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(dir.file("link.txt")).isSymLink());
    EXPECT_EQ(ScratchDir::read(dir.file("link.txt")), QByteArray("new"));
}

mode_t mode_of(const QString &path)
{
    struct stat st {};
    // lstat looks at the name itself and does not follow a link. A failed call gives 0, which
    // differs from the modes expected below, so a missing file fails the test. The mask drops the
    // file type bits and keeps the permissions.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(OutputNames, NumberGoesBeforeTheExtension)
{
    struct Case {
        const char *wanted;
        int n;
        const char *expected;
    };
    // The number 0 leaves the name alone. Only the last dot of the last path component splits off
    // an extension, and a dot at its very start does not: .profile gets its number at the end, and
    // the dot in the folder d.x is ignored.
    const Case cases[] = {
        {"/d/report.txt", 0, "/d/report.txt"},
        {"/d/report.txt", 1, "/d/report (1).txt"},
        {"/d/report.txt", 12, "/d/report (12).txt"},
        {"/d/notes", 2, "/d/notes (2)"},
        {"/d/.profile", 1, "/d/.profile (1)"},
        {"/d/a.tar.gz", 1, "/d/a.tar (1).gz"},
        {"/d.x/name", 1, "/d.x/name (1)"},
        {"plain.mvn", 3, "plain (3).mvn"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(container::numbered_name(c.wanted, c.n), c.expected) << c.wanted << " " << c.n;
}

TEST_F(AtomicOutputTest, FreeNameSkipsEveryKindOfTakenName)
{
    const std::string wanted = native(dir.file("out.txt"));
    EXPECT_EQ(container::free_output_name(wanted), wanted) << "a free name is used as it is";
    dir.write("out.txt", "a");
    EXPECT_EQ(container::free_output_name(wanted), native(dir.file("out (1).txt")));
    QDir().mkpath(dir.file("out (1).txt"));  // a folder takes the name too
    ASSERT_TRUE(QFile::link(dir.file("missing"), dir.file("out (2).txt")));  // so does a dangling link
    // With the plain name, (1) and (2) taken by a file, a folder and a link, 3 is the first free
    // number. A check that follows links would take the dangling one for a free name.
    EXPECT_EQ(container::free_output_name(wanted), native(dir.file("out (3).txt")));
}

TEST_F(AtomicOutputTest, KeepingOthersNeverReplacesAnExistingFile)
{
    const QString existing = dir.write("out.txt", "someone else's");
    container::AtomicOutput out;
    ASSERT_TRUE(succeeded(out.open(native(existing), container::Placement::keep_others)));
    // open already settles on a free name, but that name is only provisional: nothing with it
    // exists in the folder until the commit.
    EXPECT_EQ(out.target(), native(dir.file("out (1).txt")));
    // Another writer takes that name before this one finishes.
    const QString raced = dir.write("out (1).txt", "raced");
    out.stream().Write("new", 3);
    ASSERT_TRUE(succeeded(out.commit(3)));
    // The name (1) was taken in the meantime, so commit moves on to the next free one and does not
    // fail. A caller that reports the name must therefore ask for it after the commit.
    EXPECT_EQ(out.target(), native(dir.file("out (2).txt")));
    EXPECT_EQ(ScratchDir::read(existing), QByteArray("someone else's"));
    EXPECT_EQ(ScratchDir::read(raced), QByteArray("raced"));
    EXPECT_EQ(ScratchDir::read(dir.file("out (2).txt")), QByteArray("new"));
    // The two files of others and the new one, with no temporary file left behind.
    EXPECT_EQ(names().size(), 3);
}

TEST_F(AtomicOutputTest, PrivateWhileWrittenFinalModeAtTheRename)
{
    struct Case {
        bool with_mode;
        mode_t mode;
    };
    // Each round replaces the same m.bin. The last one, without a mode, finds a file with mode
    // 0755 and must still end with the mode of a new file, so the old file's permissions are not
    // carried over.
    for (const Case c : {Case{true, 0640}, Case{true, 0600}, Case{true, 0755}, Case{false, 0}}) {
        container::AtomicOutput out;
        ASSERT_TRUE(succeeded(out.open(native(dir.file("m.bin")))));
        out.stream().Write("plain", 5);
        out.stream().flush();
        struct stat st {};
        ASSERT_EQ(::fstat(out.fd(), &st), 0);
        // Before the commit the mode is 0600 in every round, even when the final one is wider, so
        // others cannot open the content while it is incomplete.
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600)) << "while written";
        ASSERT_TRUE(succeeded(c.with_mode ? out.commit(5, c.mode) : out.commit(5)));
        EXPECT_EQ(mode_of(dir.file("m.bin")), c.with_mode ? c.mode : container::new_file_mode());
    }
    // A new file gets 0666 less the mask: with a mask of 022 that is 0644.
    EXPECT_EQ(container::new_file_mode(), mode_t(0666 & ~container::creation_mask()));
    // The mask belongs to the whole process, so it is put back below. The check in between is an
    // EXPECT because a failing ASSERT would return early and leave 027 in force for later tests.
    const mode_t old_mask = ::umask(027);
    // creation_mask was already called above under the old mask, so this also shows that it does
    // not keep its first answer.
    EXPECT_EQ(container::creation_mask(), mode_t(027));
    ::umask(old_mask);
}

}  // namespace
