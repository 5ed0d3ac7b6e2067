// Keying, errors, stream chunking, the cipher table and secure clearing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cipher/CXblowfish.h"
#include "cipher/CXcipher_table.h"
#include "cipher/CXdes.h"
#include "cipher/CXrc4.h"
#include "cipher/CXrijndael.h"
#include "cipher/CXserpent.h"
#include "cipher/CXsha1.h"
#include "cipher/CXtwofish.h"
#include "cipher_test_support.h"
#include "reference.h"

using namespace cipher_test;

namespace {

const TCX_hashclass &sha1 = TCX_sha1::ClassRef();

// ---------------------------------------------------------------- the table

struct TableRow {
    // The code is what create_cipher takes, while the id is what the made object reports. The two
    // numbers differ, as in Blowfish with code 1 and id 5, and must not be swapped.
    int code;
    std::int32_t id;
    const char *name;
    std::int32_t max_bits;
    std::int32_t block_bits;  // 0 for the stream cipher
};

// These values are written out here instead of being read from cipher_table(), so a wrong entry in
// the program's table cannot confirm itself. A new cipher needs a row here too.
const TableRow table[] = {
    {1, 5, "Blowfish", 448, 64},  {2, 19, "RC4", 2048, 0},      {3, 24, "3DES", 192, 64},
    {4, 6, "Twofish", 256, 128},  {5, 26, "Serpent", 256, 128}, {6, 9, "Rijndael", 256, 128},
};

TEST(CipherTable, FactoryGivesTheClassOfEachCode)
{
    for (const TableRow &row : table) {
        SCOPED_TRACE(row.name);
        auto c = create_cipher(row.code);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Id(), row.id);
        EXPECT_EQ(c->Algorithm(), row.name);
        EXPECT_EQ(c->MaxKeySize(), row.max_bits);
        EXPECT_FALSE(c->IsInitialized());
        EXPECT_TRUE(c->RunSelfTest());
        // The cast gives null for RC4, which has no block size, and the comparison then uses 0,
        // the value its row holds.
        auto *block = dynamic_cast<TCX_blockcipher *>(c.get());
        EXPECT_EQ(block ? block->BlockSize() : 0, row.block_bits);
    }
    // Codes just outside 1 to 6, a negative one and a far one must give a null pointer, not an
    // exception.
    for (int code : {0, 7, -1, 55})
        EXPECT_EQ(create_cipher(code), nullptr) << code;
}

// The program's table: each row's code and id are its own, its code fits the
// one digit a container header stores, and its factory makes its class.
TEST(CipherTable, RowsAreUniqueAndMakeTheirClass)
{
    const std::span<const cipher::CipherRow> rows = cipher::cipher_table();
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const cipher::CipherRow &row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_GE(row.code, 1);
        EXPECT_LE(row.code, 9);
        // Comparing a row with the earlier ones alone still covers each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(rows[j].code, row.code) << rows[j].name;
            EXPECT_NE(rows[j].id, row.id) << rows[j].name;
            // This compares the text, so two equal strings at different addresses count as a
            // clash.
            EXPECT_STRNE(rows[j].control, row.control) << rows[j].name;
        }
        // The addresses are compared: the lookup must return the row inside the table, not an
        // equal copy.
        EXPECT_EQ(cipher::cipher_row(row.code), &row);
        auto c = row.make();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Id(), row.id);
        EXPECT_EQ(c->Algorithm(), row.name);
        EXPECT_FALSE(c->IsInitialized());
        EXPECT_EQ(create_cipher(row.code)->Id(), row.id);
        // The first character of each string is nonzero exactly when the string is not empty.
        EXPECT_TRUE(*row.caption && *row.control && *row.help_name);
    }
    for (int code : {0, -1, 10, 55})
        EXPECT_EQ(cipher::cipher_row(code), nullptr) << code;
}

TEST(CipherTable, Sha1Class)
{
    EXPECT_EQ(sha1.GetAlgorithmId(), 2);
    EXPECT_EQ(sha1.GetAlgorithmName(), "SHA1");
    EXPECT_EQ(sha1.GetDigestBits(), 160);
    EXPECT_TRUE(sha1.RunSelfTest());
    TCX_sha1 h;
    EXPECT_EQ(h.HashSize(), 160);
}

// ---------------------------------------------------------------- key sizes

class KeySizes : public ::testing::TestWithParam<TableRow> {};

TEST_P(KeySizes, RefusedSizesRaiseAndLeaveTheObjectUninitialised)
{
    const TableRow row = GetParam();
    auto c = create_cipher(row.code);
    // 256 bytes cover the longest accepted key, the 2048 bits of RC4.
    const bytes key = pattern(256, 2);
    const std::uint32_t max = static_cast<std::uint32_t>(row.max_bits);
    // 2, 161 and max + 1 are not multiples of four. max + 4 is one but lies past the limit.
    // 0xFFFFFFFC is also a multiple of four, and adding 7 to it in 32 bits wraps to 3, so a byte
    // count rounded up that way would look tiny.
    for (std::uint32_t bits : {0u, 2u, 161u, max + 4, max + 1, 0xFFFFFFFCu}) {
        SCOPED_TRACE(bits);
        // The object is keyed properly first, so that the check after the refusal shows that the
        // old key was dropped, not that there was none.
        c->Init(key.data(), 160, nullptr);
        ASSERT_TRUE(c->IsInitialized());
        try {
            c->Init(key.data(), bits, nullptr);
            FAIL() << "accepted";
        } catch (const ECX_cipher &e) {
            EXPECT_STREQ(e.what(), "Invalid key size");
        }
        EXPECT_FALSE(c->IsInitialized());
    }
    // 160 bits is the size that password keying uses with SHA-1, and the row's own maximum must
    // still be accepted.
    for (std::uint32_t bits : {8u, 64u, 160u, max}) {
        c->Init(key.data(), bits, nullptr);
        EXPECT_TRUE(c->IsInitialized()) << bits;
    }
}

TEST_P(KeySizes, FourBitKeysNeedAWholeKeyByteOnlyWhereTheScheduleCyclesBytes)
{
    const TableRow row = GetParam();
    auto c = create_cipher(row.code);
    const std::uint8_t key[1] = {0xAB};
    // Codes 1 and 2 are Blowfish and RC4. Four bits hold 4 / 8 = 0 whole bytes, which leaves these
    // two nothing to repeat. The other ciphers accept the same key.
    const bool cycles_bytes = row.code == 1 || row.code == 2;
    if (cycles_bytes) {
        EXPECT_THROW(c->Init(key, 4, nullptr), ECX_cipher);
        EXPECT_FALSE(c->IsInitialized());
    } else {
        c->Init(key, 4, nullptr);
        EXPECT_TRUE(c->IsInitialized());
    }
}

TEST_P(KeySizes, OperationsBeforeKeyingOrAfterClearingRaise)
{
    const TableRow row = GetParam();
    auto c = create_cipher(row.code);
    std::uint8_t buf[32] = {};
    // Checks the message and also the exception's type: block ciphers must raise ECX_blockcipher,
    // while RC4 must raise an ECX_cipher that is not one. Catching the base class lets one helper
    // serve both.
    auto expect_not_initialised = [&](auto &&op) {
        try {
            op();
            ADD_FAILURE() << "no exception";
        } catch (const ECX_cipher &e) {
            EXPECT_STREQ(e.what(), "Cipher not initialized");
            EXPECT_EQ(dynamic_cast<const ECX_blockcipher *>(&e) != nullptr, row.block_bits != 0);
        }
    };
    // The first round meets an object that was never keyed. The round ends by keying and clearing
    // it, so the second round runs the same calls on a cleared object.
    for (int round = 0; round < 2; ++round) {
        expect_not_initialised([&] { c->EncryptBuffer(buf, buf, 16); });
        expect_not_initialised([&] { c->DecryptBuffer(buf, buf, 16); });
        expect_not_initialised([&] { c->ResetChain(); });
        // RC4 gives null here and skips the calls that exist for block ciphers alone.
        if (auto *b = dynamic_cast<TCX_blockcipher *>(c.get())) {
            expect_not_initialised([&] { b->EncryptBlock(buf, buf); });
            expect_not_initialised([&] { b->DecryptBlock(buf, buf); });
            expect_not_initialised([&] { b->SetInitVector(buf); });
            expect_not_initialised([&] { b->GetInitVector(buf); });
            expect_not_initialised([&] { b->EncryptCTR(buf, buf, 0); });
            expect_not_initialised([&] { b->DecryptCFB8bit(buf, buf, 1); });
        }
        // The buffer started as zeros and must still be zeros, so the refusal has to come before
        // any output is written.
        for (std::uint8_t x : buf)
            ASSERT_EQ(x, 0);
        c->InitFromPassword("x", sha1);
        c->ClearKeyMaterial();
        EXPECT_FALSE(c->IsInitialized());
    }
}

// Wrapping the literal in std::string makes this a comparison of text. Comparing the two char
// pointers would test addresses.
INSTANTIATE_TEST_SUITE_P(AllCiphers, KeySizes, ::testing::ValuesIn(table),
                         [](const ::testing::TestParamInfo<TableRow> &info) { return std::string(info.param.name == std::string("3DES") ? "TripleDES" : info.param.name); });

// ---------------------------------------------------------------- password keying

TEST(InitFromPassword, KeysWithTheDigestOfThePasswordBytes)
{
    for (int code = 1; code <= 6; ++code) {
        SCOPED_TRACE(code);
        // 40 bytes are five whole 8-byte blocks, but two 16-byte blocks and a tail of 8, so both
        // whole blocks and a short tail are compared.
        const bytes p = pattern(40, 3);
        // Takes the keying step as a callback and runs it on a new cipher, so two results can
        // differ only through the way the key was set.
        auto encrypt = [&](auto &&key_it) {
            auto c = create_cipher(code);
            key_it(*c);
            bytes out(p.size());
            c->EncryptBuffer(p.data(), out.data(), p.size());
            return out;
        };
        for (std::string pw : {std::string(), std::string("abc")}) {
            const bytes digest = reference::sha1(reinterpret_cast<const std::uint8_t *>(pw.data()), pw.size());
            const bytes a = encrypt([&](TCX_cipher &c) { c.InitFromPassword(pw, sha1); });
            // The digest is passed as a 160-bit key with no IV. Equal output shows that password
            // keying adds nothing else, such as a salt or a different IV.
            const bytes b = encrypt([&](TCX_cipher &c) { c.Init(digest.data(), 160, nullptr); });
            EXPECT_EQ(a, b);
        }
        // One changed character must change the output. Without this check, a cipher that ignored
        // its key would pass the comparisons above.
        EXPECT_NE(encrypt([](TCX_cipher &c) { c.InitFromPassword("abc", sha1); }),
                  encrypt([](TCX_cipher &c) { c.InitFromPassword("abd", sha1); }));
    }
}

// Hash classes that fail in different ways.
class ThrowingHash : public TCX_hash {
public:
    void Init() override { Initialized = true; }
    // Raises a hash error with its own text, which the test expects to come out as the cipher's
    // digest message.
    void UpdateBuffer(const void *, std::size_t) override { throw ECX_hash("boom"); }
};

std::unique_ptr<TCX_hash> make_throwing() { return std::make_unique<ThrowingHash>(); }

class TinyHash : public TCX_hash {
public:
    // Writes one byte, which is what a 4-bit digest takes when rounded up, so it stays inside a
    // buffer of that size.
    void FinishDigest(void *d) override { std::memset(d, 0x42, 1); }
};

std::unique_ptr<TCX_hash> make_tiny() { return std::make_unique<TinyHash>(); }

TEST(InitFromPassword, AnyFailureBecomesTheDigestMessage)
{
    // The class announces 160 bits, a size Blowfish accepts, so the failure has to come from
    // hashing and not from the key size.
    const TCX_hashclass throwing{[] { return 1; }, [] { return std::string("T"); }, [] { return 160; },
                                 [] { return false; }, &make_throwing};
    // 4 bits of digest: a key size the ciphers refuse.
    const TCX_hashclass tiny{[] { return 1; }, [] { return std::string("S"); }, [] { return 4; },
                             [] { return false; }, &make_tiny};
    for (const TCX_hashclass *hc : {&throwing, &tiny}) {
        // Blowfish matters here: it refuses a 4-bit key, whereas codes 3 to 6 accept one and would
        // raise nothing for the tiny hash.
        auto c = create_cipher(1);
        // A good key comes first, so that the last check shows a failed rekeying leaves no earlier
        // key in use.
        c->InitFromPassword("first", sha1);
        try {
            c->InitFromPassword("pw", *hc);
            FAIL() << "no exception";
        } catch (const ECX_cipher &e) {
            EXPECT_STREQ(e.what(), "Unable to allocate sufficient memory for hash digest");
        }
        EXPECT_FALSE(c->IsInitialized());
    }
}

// ---------------------------------------------------------------- processor instructions

bool same(const cipher::cpu_features &a, const cipher::cpu_features &b)
{
    return a.aes == b.aes && a.sha == b.sha && a.avx2 == b.avx2 && a.vaes == b.vaes;
}

TEST(CpuFeatures, EachObjectUsesWhatItWasGivenAndNeverMoreThanOffered)
{
    const cipher::cpu_features &detected = cipher::detected_cpu_features();
    const cipher::cpu_features none{};
    // Two objects of one class show that the setting belongs to the object: narrowing one must
    // leave the other at the detected set.
    TCX_rijndael narrowed, other;
    TCX_sha1 hash;
    EXPECT_TRUE(same(narrowed.CpuFeatures(), detected));
    EXPECT_TRUE(same(hash.CpuFeatures(), detected));
    narrowed.UseCpuFeatures(none);
    EXPECT_TRUE(same(narrowed.CpuFeatures(), none));
    EXPECT_TRUE(same(other.CpuFeatures(), detected));

    // Asking for everything must give back exactly what was detected, so a request is cut down to
    // what the processor has. It also shows that a narrowed object can be widened again.
    narrowed.UseCpuFeatures({true, true, true, true});
    EXPECT_TRUE(same(narrowed.CpuFeatures(), detected));
    // The 256-bit AES forms go only with AES-NI and AVX2.
    for (const cipher::cpu_features &without : {cipher::cpu_features{false, true, true, true},
                                                cipher::cpu_features{true, true, false, true}}) {
        // Both sets still ask for vaes but lack aes or avx2, so it is the missing partner that has
        // to switch vaes off.
        narrowed.UseCpuFeatures(without);
        EXPECT_FALSE(narrowed.CpuFeatures().vaes);
    }
}

// A digest that tells whether the hash was allowed the SHA instructions.
class FeatureHash : public TCX_hash {
public:
    std::int32_t GetDigestBits() const override { return 160; }
    // Fills the 20 bytes of a 160-bit digest with 0x11 or 0x22. The choice of instructions thus
    // ends up in the key, where the ciphertext makes it visible.
    void FinishDigest(void *d) override { std::memset(d, CpuFeatures().sha ? 0x11 : 0x22, 20); }
};

std::unique_ptr<TCX_hash> make_feature_hash() { return std::make_unique<FeatureHash>(); }

TEST(CpuFeatures, KeyingFromAPasswordHashesWithTheCiphersInstructions)
{
    const TCX_hashclass feature_hash{[] { return 1; }, [] { return std::string("F"); }, [] { return 160; },
                                     [] { return false; }, &make_feature_hash};
    const bytes p = pattern(32, 4);
    auto encrypt = [&](auto &&key_it) {
        TCX_rijndael c;
        // The features are switched off before keying, because the hash runs during keying and has
        // to take over the cipher's setting at that moment.
        c.UseCpuFeatures(cipher::cpu_features{});
        key_it(c);
        bytes out(p.size());
        c.EncryptBuffer(p.data(), out.data(), p.size());
        return out;
    };
    // This is the digest FeatureHash gives without SHA instructions. If the hash had used the
    // detected set on a processor that has them, its digest would be 0x11 bytes and the two
    // outputs would differ.
    const bytes portable_digest(20, 0x22);
    EXPECT_EQ(encrypt([&](TCX_cipher &c) { c.InitFromPassword("pw", feature_hash); }),
              encrypt([&](TCX_cipher &c) { c.Init(portable_digest.data(), 160, nullptr); }));
}

// ---------------------------------------------------------------- stream chunking

// A stream over a buffer that records the size of every read and can hand
// out fewer bytes than asked.
class RecordingStream : public TCX_memorystream {
public:
    std::vector<std::size_t> reads;
    std::size_t short_read_limit = 0;  // 0: no limit

    std::size_t Read(void *Buffer, std::size_t Count) override
    {
        // The size is recorded before the limit cuts it, so the list shows what the caller asked
        // for, not what it got.
        reads.push_back(Count);
        if (short_read_limit && Count > short_read_limit)
            Count = short_read_limit;
        return TCX_memorystream::Read(Buffer, Count);
    }
};

TEST(EncryptStream, ReadsInChunksOf8192AndReturnsTheBytesRead)
{
    struct Case {
        std::uint64_t size;
        std::vector<std::size_t> reads;
    };
    // An empty stream must cause no read at all, and an exact 8192 must not cause a second read to
    // look for the end. 20000 leaves 20000 - 2 * 8192 = 3616 for the last read.
    const Case cases[] = {{0, {}}, {8192, {8192}}, {8193, {8192, 1}}, {20000, {8192, 8192, 3616}}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.size);
        auto c = create_cipher(6);
        c->InitFromPassword("pw", sha1);
        RecordingStream in;
        TCX_memorystream out;
        const bytes data = pattern(static_cast<std::size_t>(cs.size), 4);
        in.Write(data.data(), data.size());
        in.SetPosition(0);
        EXPECT_EQ(c->EncryptStream(in, out, cs.size), cs.size);
        EXPECT_EQ(in.reads, cs.reads);
        EXPECT_EQ(out.Size(), cs.size);
    }
}

TEST(EncryptStream, EqualsOneBufferCallOverTheWholeData)
{
    // 8195 is one chunk plus 3 bytes. 8192 is a multiple of both 8 and 16, so the chunk border
    // falls between blocks and the short tail comes at the very end, as in a single call.
    const bytes data = pattern(8195, 5);
    for (int code = 1; code <= 6; ++code) {
        if (code == 2)
            continue;  // RC4 restarts its indices per call by design
        auto a = create_cipher(code);
        auto b = create_cipher(code);
        a->InitFromPassword("pw", sha1);
        b->InitFromPassword("pw", sha1);
        TCX_memorystream in, out;
        in.Write(data.data(), data.size());
        in.SetPosition(0);
        a->EncryptStream(in, out, data.size());
        bytes whole(data.size());
        b->EncryptBuffer(data.data(), whole.data(), data.size());
        EXPECT_EQ(bytes(out.Memory(), out.Memory() + out.Size()), whole) << code;
    }
}

TEST(EncryptStream, ShortReadsProcessWhatWasReadAndGoOn)
{
    // Each call sees at most 100 bytes; a block cipher's short tails then
    // fall inside the data, and decryption with the same reads restores it.
    const bytes data = pattern(300, 6);
    auto run = [&](bool encrypt, const bytes &input) {
        auto c = create_cipher(4);
        c->InitFromPassword("pw", sha1);
        RecordingStream in;
        in.short_read_limit = 100;
        in.Write(input.data(), input.size());
        in.SetPosition(0);
        TCX_memorystream out;
        // The loop counts what it asked for, not what arrived: 16384 makes two requests of 8192,
        // each of which yields 100 bytes. The last 100 of the 300 bytes stay unread.
        const std::uint64_t n = encrypt ? c->EncryptStream(in, out, 16384) : c->DecryptStream(in, out, 16384);
        EXPECT_EQ(n, 200u);  // two reads of 100 bytes
        return bytes(out.Memory(), out.Memory() + out.Size());
    };
    const bytes enc = run(true, data);
    ASSERT_EQ(enc.size(), 200u);
    // With 16-byte blocks, 100 bytes are six blocks and a tail of 4. Decryption must meet its
    // tails at the same places, so it reads with the same limit.
    EXPECT_EQ(run(false, enc), bytes(data.begin(), data.begin() + 200));
}

TEST(EncryptStream, WriteFailureRaises)
{
    auto c = create_cipher(1);
    c->InitFromPassword("pw", sha1);
    TCX_memorystream in;
    const bytes data = pattern(10000, 7);
    in.Write(data.data(), data.size());
    in.SetPosition(0);
    // This Linux device can be opened for writing but fails writes as if the disk were full, so
    // the error arises inside EncryptStream.
    TCX_filestream full("/dev/full", TCX_filemode::OpenReadWrite);
    EXPECT_THROW(c->EncryptStream(in, full, data.size()), ECX_stream);
}

TEST(EncryptStream, ReadFailureRaises)
{
    auto c = create_cipher(6);
    c->InitFromPassword("pw", sha1);
    // On Linux a folder can be opened for reading, so the constructor succeeds and the error comes
    // from the first read in DecryptStream.
    TCX_filestream dir("/", TCX_filemode::OpenRead);  // reading a folder fails
    TCX_memorystream out;
    EXPECT_THROW(c->DecryptStream(dir, out, 100), ECX_stream);
}

TEST(EncryptStream, StartsAtTheCurrentPositions)
{
    auto a = create_cipher(5);
    auto b = create_cipher(5);
    a->InitFromPassword("pw", sha1);
    b->InitFromPassword("pw", sha1);
    const bytes data = pattern(100, 8);
    TCX_memorystream in, out;
    in.Write(data.data(), data.size());
    // Skipping 10 of the 100 bytes leaves exactly the 90 that are asked for below.
    in.SetPosition(10);
    const char head[] = "HEAD";
    // Leaves the output position at 4, so the ciphertext must follow the header and the total must
    // be 4 + 90 = 94 bytes.
    out.Write(head, 4);
    a->EncryptStream(in, out, 90);
    bytes expect(90);
    b->EncryptBuffer(data.data() + 10, expect.data(), 90);
    ASSERT_EQ(out.Size(), 94u);
    EXPECT_EQ(std::memcmp(out.Memory(), head, 4), 0);
    EXPECT_EQ(bytes(out.Memory() + 4, out.Memory() + 94), expect);
}

// ---------------------------------------------------------------- clearing

TEST(SecureClearing, ClearKeyMaterialOverwritesKeyAndChain)
{
    // The first Rijndael round key is the key itself, and the IV sits in
    // the object: neither may survive clearing.
    const bytes key = pattern(24, 9);
    TCX_rijndael c;
    c.Init(key.data(), 192, nullptr);
    std::uint8_t iv[16];
    // The IV is copied out while the cipher is keyed, because it cannot be fetched after clearing.
    c.GetInitVector(iv);
    // Looking at the object as plain bytes finds a value wherever it lies among the members,
    // without naming private fields.
    const auto *raw = reinterpret_cast<const std::uint8_t *>(&c);
    const auto *end = raw + sizeof c;
    // Key and IV must be found before clearing. Otherwise their absence afterwards would prove
    // nothing.
    ASSERT_NE(std::search(raw, end, key.begin(), key.end()), end);
    ASSERT_NE(std::search(raw, end, iv, iv + 16), end);
    c.ClearKeyMaterial();
    // Searching for the first 16 of the 24 key bytes is stricter than searching for all of them:
    // it also catches a key that was overwritten only at its end.
    EXPECT_EQ(std::search(raw, end, key.begin(), key.begin() + 16), end);
    EXPECT_EQ(std::search(raw, end, iv, iv + 16), end);
    EXPECT_FALSE(c.IsInitialized());
}

TEST(SecureClearing, FillHelperWrites)
{
    std::uint8_t buf[64];
    std::memset(buf, 0x33, sizeof buf);
    // The buffer goes from 0x33 to 0xFF and then to 0, so each helper has to change every byte to
    // pass.
    cipher::secure_fill(buf, 0xFF, sizeof buf);
    for (std::uint8_t b : buf)
        EXPECT_EQ(b, 0xFF);
    cipher::secure_zero(buf, sizeof buf);
    for (std::uint8_t b : buf)
        EXPECT_EQ(b, 0);
}

// ---------------------------------------------------------------- buffers

TEST(XorBuffer, XorsEveryByte)
{
    // The lengths lie around an 8-byte word, and 33 is four words and one byte, so whole words and
    // leftover bytes are both covered.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 33u}) {
        bytes a = pattern(n, 1), b = pattern(n, 2), expect(n);
        // The expected bytes must be worked out first, because XorBuffer puts its result into a.
        for (std::size_t i = 0; i < n; ++i)
            expect[i] = a[i] ^ b[i];
        XorBuffer(a.data(), b.data(), n);
        EXPECT_EQ(a, expect) << n;
    }
}

} // namespace
