// Rules of the individual ciphers: published vectors, how a key of a given
// length becomes the cipher's key, RC4's restarted indices, shared tables.

#include <gtest/gtest.h>

#include <nettle/arcfour.h>
#include <thread>

#include "cipher/CXblowfish.h"
#include "cipher/CXdes.h"
#include "cipher/CXrc4.h"
#include "cipher/CXrijndael.h"
#include "cipher/CXserpent.h"
#include "cipher/CXsha1.h"
#include "cipher/CXtwofish.h"
#include "cipher_test_support.h"

using namespace cipher_test;

namespace {

// Checks against known answers, run once for each processor path.
class Vectors : public AccelerationTest {};

TEST_P(Vectors, SelfTestsHold)
{
    EXPECT_TRUE(TCX_blowfish::SelfTest(features()));
    EXPECT_TRUE(TCX_rc4::SelfTest(features()));
    EXPECT_TRUE(TCX_3des::SelfTest(features()));
    EXPECT_TRUE(TCX_twofish::SelfTest(features()));
    EXPECT_TRUE(TCX_serpent::SelfTest(features()));
    EXPECT_TRUE(TCX_rijndael::SelfTest(features()));
}

TEST_P(Vectors, Fips197Examples)
{
    // FIPS 197 appendix C: plaintext 00112233..FF, key 000102..
    const bytes plain = from_hex("00112233445566778899aabbccddeeff");
    struct Case {
        unsigned bits;
        const char *cipher_hex;
    };
    const Case cases[] = {{128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
                          {192, "dda97ca4864cdfe06eaf70a0ec0d7191"},
                          {256, "8ea2b7ca516745bfeafc49904b496089"}};
    // One 32-byte key serves all three cases: 128 bits take bytes 00 to 0f, 192 bits go up to 17
    // and 256 bits up to 1f.
    bytes key(32);
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<std::uint8_t>(i);
    for (const Case &c : cases) {
        TCX_rijndael r;
        // The path is chosen before the key is set, so all work on the key and the block comes
        // after the choice.
        r.UseCpuFeatures(features());
        r.Init(key.data(), c.bits, nullptr);
        bytes out(16);
        r.EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(out, from_hex(c.cipher_hex)) << c.bits;
        // Input and output are the same buffer, so this also requires that a block can be
        // decrypted in place.
        r.DecryptBlock(out.data(), out.data());
        EXPECT_EQ(out, plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Vectors, all_paths(), path_name);

// ---------------------------------------------------------------- key lengths

bytes concat(bytes a, const bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bytes zeros(std::size_t n) { return bytes(n, 0); }

class KeyLengths : public AccelerationTest {
protected:
    // Output of one cipher over fixed data under a key of the given bits.
    template <class C>
    bytes encrypt_with(const bytes &key, std::uint32_t bits) const
    {
        // Two keys are taken as equivalent when they give the same 64 bytes of output from the
        // same fixed data. A fresh object per call keeps one key from influencing the next.
        C c;
        c.UseCpuFeatures(features());
        c.Init(key.data(), bits, nullptr);
        bytes data = pattern(64, 31);
        c.EncryptBuffer(data.data(), data.data(), data.size());
        return data;
    }
};

TEST_P(KeyLengths, HowShortKeysArePadded)
{
    const bytes k20 = pattern(20, 41);
    const bytes k17 = pattern(17, 42);
    const bytes k12 = pattern(12, 43);
    const bytes k25 = pattern(25, 44);

    // Blowfish cycles the key bytes.
    EXPECT_EQ(encrypt_with<TCX_blowfish>(k20, 160), encrypt_with<TCX_blowfish>(concat(k20, k20), 320));

    // Twofish pads with zero bytes to 128, 192 or 256 bits.
    EXPECT_EQ(encrypt_with<TCX_twofish>(k20, 160), encrypt_with<TCX_twofish>(concat(k20, zeros(4)), 192));
    // 17 bytes are just over 128 bits, so the key grows to the next size, 24 bytes, with 7 zeros.
    EXPECT_EQ(encrypt_with<TCX_twofish>(k17, 136), encrypt_with<TCX_twofish>(concat(k17, zeros(7)), 192));
    // 100 bits are 12 whole bytes and 4 bits over; the result equals the 12 bytes padded with
    // zeros, so the odd bits add nothing.
    EXPECT_EQ(encrypt_with<TCX_twofish>(k12, 100), encrypt_with<TCX_twofish>(concat(k12, zeros(4)), 128));

    // Serpent sets a padding bit after a short key.
    EXPECT_NE(encrypt_with<TCX_serpent>(k20, 160), encrypt_with<TCX_serpent>(concat(k20, zeros(4)), 192));
    // 20 key bytes and 12 more make the full 32. The padding bit is the lowest bit of byte 20, the
    // first after the key, so zeros alone give a different result, as the check above shows.
    bytes padded = concat(k20, zeros(12));
    padded[20] = 0x01;
    EXPECT_EQ(encrypt_with<TCX_serpent>(k20, 160), encrypt_with<TCX_serpent>(padded, 256));

    // Rijndael pads with zero bytes to 16, 24 or 32 bytes.
    EXPECT_EQ(encrypt_with<TCX_rijndael>(k20, 160), encrypt_with<TCX_rijndael>(concat(k20, zeros(4)), 192));
    EXPECT_EQ(encrypt_with<TCX_rijndael>(k25, 200), encrypt_with<TCX_rijndael>(concat(k25, zeros(7)), 256));
    EXPECT_EQ(encrypt_with<TCX_rijndael>(k12, 96), encrypt_with<TCX_rijndael>(concat(k12, zeros(4)), 128));

    // Triple DES: two-key form up to 128 bits, missing bytes are zero.
    const bytes k16(k20.begin(), k20.begin() + 16);
    // The two-key form uses its first 8 bytes again as the third key, so 16 bytes followed by
    // those 8 must match the 24-byte key.
    const bytes k8(k20.begin(), k20.begin() + 8);
    EXPECT_EQ(encrypt_with<TCX_3des>(k16, 128), encrypt_with<TCX_3des>(concat(k16, k8), 192));
    // 160 bits exceed the two-key limit, so the third key is the last 4 bytes of k20 followed by 4
    // zeros.
    EXPECT_EQ(encrypt_with<TCX_3des>(k20, 160), encrypt_with<TCX_3des>(concat(k20, zeros(4)), 192));
}

TEST_P(KeyLengths, TripleDesIgnoresParityBits)
{
    const bytes key = pattern(24, 45);
    // DES uses 56 of the 64 bits in a key and ignores the lowest bit of each byte. Flipping that
    // bit in all 24 bytes must not change the output.
    bytes flipped = key;
    for (auto &b : flipped)
        b ^= 1;
    EXPECT_EQ(encrypt_with<TCX_3des>(key, 192), encrypt_with<TCX_3des>(flipped, 192));
}

INSTANTIATE_TEST_SUITE_P(Paths, KeyLengths, all_paths(), path_name);

// ---------------------------------------------------------------- RC4

bytes textbook_rc4(const bytes &key, const bytes &data)
{
    // Nettle's RC4 serves as the reference: the whole data goes through in one call, so its
    // indices run on without a restart.
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    bytes out(data.size());
    arcfour_crypt(&ctx, data.size(), out.data(), data.data());
    return out;
}

TEST(Rc4, EveryCallRestartsItsIndicesOnTheCurrentPermutation)
{
    const bytes key = pattern(20, 51);
    const bytes data = pattern(10, 52);
    TCX_rc4 c;
    c.Init(key.data(), 160, nullptr);
    bytes two(10);
    // The first call matches the textbook stream. The second starts its indices again, but on the
    // permutation the first has already shuffled, so its 5 bytes differ from textbook bytes 5 to
    // 9.
    c.EncryptBuffer(data.data(), two.data(), 5);
    c.EncryptBuffer(data.data() + 5, two.data() + 5, 5);
    const bytes textbook = textbook_rc4(key, data);
    EXPECT_EQ(bytes(two.begin(), two.begin() + 5), bytes(textbook.begin(), textbook.begin() + 5));
    EXPECT_NE(bytes(two.begin() + 5, two.end()), bytes(textbook.begin() + 5, textbook.end()));

    // Brings back the state right after Init, so the same two calls give the same bytes.
    c.ResetChain();
    bytes again(10);
    c.EncryptBuffer(data.data(), again.data(), 5);
    c.EncryptBuffer(data.data() + 5, again.data() + 5, 5);
    EXPECT_EQ(again, two);

    // Decryption must split the data as encryption did, 5 and 5, because the key stream depends on
    // where the calls begin.
    c.ResetChain();
    bytes back = two;
    c.DecryptBuffer(back.data(), back.data(), 5);
    c.DecryptBuffer(back.data() + 5, back.data() + 5, 5);
    EXPECT_EQ(back, data);
}

TEST(Rc4, StreamEqualsTextbookOnlyForTheFirstChunk)
{
    // 16384 bytes are two chunks of 8192. The stream is encrypted chunk by chunk, so the restart
    // seen above shows up at byte 8192.
    const bytes data = pattern(16384, 53);
    TCX_rc4 c;
    c.InitFromPassword("pw", TCX_sha1::ClassRef());
    TCX_memorystream in, out;
    in.Write(data.data(), data.size());
    // Rewinds the stream so that encryption reads the data from its first byte.
    in.SetPosition(0);
    c.EncryptStream(in, out, data.size());
    // Rebuilds the key that the password gave: the 20-byte SHA-1 digest of its two characters.
    const sha1_digest key = sha1_of_buffer("pw", 2);
    const bytes textbook = textbook_rc4(bytes(key.begin(), key.end()), data);
    const bytes ours(out.Memory(), out.Memory() + out.Size());
    EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + 8192, textbook.begin()));
    EXPECT_FALSE(std::equal(ours.begin() + 8192, ours.end(), textbook.begin() + 8192));
}

// ---------------------------------------------------------------- Twofish tables

TEST(Twofish, TablesAreBuiltOnceForConcurrentConstructors)
{
    const bytes data = pattern(4096, 61);
    constexpr int threads = 8;
    // Sized before the threads start, and each thread writes to its own element, so no lock is
    // needed. Each of the 20 rounds overwrites the result of the one before.
    std::vector<bytes> results(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                TCX_twofish c;
                c.InitFromPassword("shared", TCX_sha1::ClassRef());
                bytes out(data.size());
                c.EncryptBuffer(data.data(), out.data(), out.size());
                results[t] = out;
            }
        });
    }
    // The results and the shared tables are read only after all threads have ended.
    for (auto &th : pool)
        th.join();
    // Compares the shared tables with a freshly built set, which would reveal entries damaged by
    // threads building them at the same time.
    EXPECT_EQ(TwofishMDS(), build_twofish_mds_tables());
    for (int t = 1; t < threads; ++t)
        EXPECT_EQ(results[t], results[0]);
    EXPECT_TRUE(TCX_twofish::SelfTest());
}

} // namespace
