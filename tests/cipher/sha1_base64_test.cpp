// SHA-1 and Base64 against OpenSSL, and their state rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cipher/CXbase64.h"
#include "cipher/CXsha1.h"
#include "cipher_test_support.h"
#include "reference.h"

using namespace cipher_test;

namespace {

// Each TEST_P of this class runs once for every value from all_paths(), and passes features() on
// so that the hash takes the path under test.
class Sha1 : public AccelerationTest {};

TEST_P(Sha1, PublishedDigests)
{
    struct Case {
        std::string message;
        const char *hex;
    };
    // The second message has 56 bytes, one too many for the marker byte and the 8-byte length to
    // fit in its first block. The last one is exactly 15,625 blocks of 64 bytes, so its padding
    // needs a block of its own.
    const Case cases[] = {
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const Case &c : cases) {
        const sha1_digest d = sha1_of_buffer(c.message.data(), c.message.size(), features());
        EXPECT_EQ(bytes(d.begin(), d.end()), from_hex(c.hex)) << c.message.size();
    }
    EXPECT_TRUE(TCX_sha1::SelfTest(features()));
}

TEST_P(Sha1, MatchesOpenSslAtEveryPaddingBoundary)
{
    const bytes data = pattern(5000, 21);
    // With 55 bytes, the marker byte and the 8-byte length just fill a 64-byte block; with 56 the
    // padding spills into a second one. 119 and 120 are the same edge one block later.
    for (std::size_t len : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 4095u, 5000u}) {
        const sha1_digest d = sha1_of_buffer(data.data(), len, features());
        EXPECT_EQ(bytes(d.begin(), d.end()), reference::sha1(data.data(), len)) << len;
    }
}

TEST_P(Sha1, SplitUpdatesGiveTheSameDigest)
{
    const bytes data = pattern(3000, 22);
    const bytes expect = reference::sha1(data.data(), data.size());
    // Steps of 63, 64 and 65 leave a block one byte short, exactly full and one byte over, so data
    // carried from one update to the next is tested at each edge.
    for (std::size_t step : {1u, 3u, 63u, 64u, 65u, 200u, 1024u}) {
        TCX_sha1 h;
        h.UseCpuFeatures(features());
        h.Init();
        std::size_t off = 0;
        while (off < data.size()) {
            const std::size_t n = std::min(step, data.size() - off);
            h.UpdateBuffer(data.data() + off, n);
            // An empty update in the middle of a message must leave the digest unchanged.
            h.UpdateBuffer(data.data(), 0);
            off += n;
        }
        std::uint8_t d[20];
        h.FinishDigest(d);
        EXPECT_EQ(bytes(d, d + 20), expect) << step;
    }
}

// The digest covers 19,000 bytes from position 100, not from the start, and must leave the stream
// at 19,100 although 900 bytes still follow.
TEST_P(Sha1, StreamDigestReadsFromThePosition)
{
    const bytes data = pattern(20000, 23);
    TCX_memorystream s;
    s.Write(data.data(), data.size());
    s.SetPosition(100);
    const sha1_digest d = sha1_of_stream(s, 19000, features());
    EXPECT_EQ(bytes(d.begin(), d.end()), reference::sha1(data.data() + 100, 19000));
    EXPECT_EQ(s.Position(), 19100u);
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha1, all_paths(), path_name);

TEST(Sha1State, FinishingEndsTheDigest)
{
    TCX_sha1 h;
    std::uint8_t d[20];
    // Even an update of no bytes is refused before Init.
    EXPECT_THROW(h.UpdateBuffer("", 0), ECX_hash);
    EXPECT_THROW(h.FinishDigest(d), ECX_hash);
    h.Init();
    h.UpdateFromString("abc");
    EXPECT_TRUE(h.IsInitialized());
    h.FinishDigest(d);
    EXPECT_FALSE(h.IsInitialized());
    // The finished digest cannot be fetched again; a new one needs another Init. The try block is
    // used here because the message of the exception is checked too.
    try {
        h.FinishDigest(d);
        FAIL() << "second digest accepted";
    } catch (const ECX_hash &e) {
        EXPECT_STREQ(e.what(), "Hash not initialized");
    }
}

TEST(Sha1State, ClearingWipesTheState)
{
    // After FinishDigest or ClearHashState nothing of the message or the
    // chaining words is left in the object.
    const std::string secret = "a secret message that fills part of a block";
    TCX_sha1 h;
    h.Init();
    h.UpdateFromString(secret);
    const auto *raw = reinterpret_cast<const std::uint8_t *>(&h);
    const auto *end = raw + sizeof h;
    // Proves that the search does find the text before clearing. Without this the check after
    // ClearHashState could pass for the wrong reason.
    ASSERT_NE(std::search(raw, end, secret.begin(), secret.end()), end);
    h.ClearHashState();
    EXPECT_FALSE(h.IsInitialized());
    EXPECT_EQ(std::search(raw, end, secret.begin(), secret.end()), end);
    EXPECT_THROW(h.UpdateFromString("x"), ECX_hash);
}

// ---------------------------------------------------------------- Base64

TEST(Base64, EncodingMatchesOpenSsl)
{
    const bytes data = pattern(300, 24);
    // Lengths 0 to 39 cover each remainder modulo 3 many times, so no padding, one "=" and two "="
    // all occur.
    for (std::size_t len = 0; len < 40; ++len) {
        const std::string s(data.begin(), data.begin() + static_cast<long>(len));
        const std::string enc = Base64EncodeString(s);
        EXPECT_EQ(enc, reference::base64(data.data(), len)) << len;
        EXPECT_EQ(enc.size(), (len + 2) / 3 * 4);
        EXPECT_EQ(Base64DecodeString(enc), s) << len;
    }
}

TEST(Base64, DecodingRules)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"QQ==", "A"},                // two letters and "==": one byte
        {"QUI=", "AB"},
        {"QUJD", "ABC"},
        {"QUJDR", "ABC"},             // a trailing part group is ignored
        {"QQ==QUI=", std::string("A") + "AB"},  // padding inside goes on
        {"QU", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Base64DecodeString(c.in), c.out) << c.in;
    std::uint8_t out[3];
    // The size passed in counts input characters, and the return value counts the bytes written: 4
    // in, 3 out.
    EXPECT_EQ(Base64DecodeBuffer("QUJD", out, 4), 3u);
    char enc[8];
    EXPECT_EQ(Base64EncodeBuffer("AB", enc, 2), 4u);
    // The string is built from a count of 4, so the check does not rely on a NUL after the encoded
    // text.
    EXPECT_EQ(std::string(enc, 4), "QUI=");
}

} // namespace
