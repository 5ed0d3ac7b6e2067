// The five chaining modes against libgcrypt, for 64-bit and 128-bit blocks,
// and the rules of the modes that a reference library does not show.

#include <gtest/gtest.h>

#include <gcrypt.h>
#include <functional>
#include <memory>

#include "cipher/CXbase64.h"
#include "cipher/CXblowfish.h"
#include "cipher/CXsha1.h"
#include "cipher/CXdes.h"
#include "cipher/CXrijndael.h"
#include "cipher/CXserpent.h"
#include "cipher/CXtwofish.h"
#include "cipher_test_support.h"

using namespace cipher_test;

namespace {

void init_gcrypt()
{
    // The initialiser of a local static runs once, however many handles call this function. The
    // version check has to be the first libgcrypt call, and secure memory has to be configured
    // before initialisation is declared finished.
    static const bool done = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)done;
}

struct BlockCipherKind {
    const char *name;
    // Makes a new, unkeyed cipher on each call, so no chain state passes from one use to the next.
    std::function<std::unique_ptr<TCX_blockcipher>()> make;
    int gcry_algo;
    // Has to fit the libgcrypt algorithm beside it: 16 bytes for the 128-bit variants and 24 for
    // 3DES.
    std::size_t key_bytes;
};

const BlockCipherKind kinds[] = {
    {"Blowfish", [] { return std::make_unique<TCX_blowfish>(); }, GCRY_CIPHER_BLOWFISH, 16},
    {"TripleDES", [] { return std::make_unique<TCX_3des>(); }, GCRY_CIPHER_3DES, 24},
    {"Twofish", [] { return std::make_unique<TCX_twofish>(); }, GCRY_CIPHER_TWOFISH128, 16},
    {"Serpent", [] { return std::make_unique<TCX_serpent>(); }, GCRY_CIPHER_SERPENT128, 16},
    {"Rijndael", [] { return std::make_unique<TCX_rijndael>(); }, GCRY_CIPHER_AES128, 16},
};

struct ModeKind {
    const char *name;
    TCX_ciphermode mode;
    int gcry_mode;
};

const ModeKind mode_kinds[] = {
    {"CBC", TCX_ciphermode::cmCBC, GCRY_CIPHER_MODE_CBC},
    {"CFB8bit", TCX_ciphermode::cmCFB8bit, GCRY_CIPHER_MODE_CFB8},
    {"CFBblock", TCX_ciphermode::cmCFBblock, GCRY_CIPHER_MODE_CFB},
    {"OFB", TCX_ciphermode::cmOFB, GCRY_CIPHER_MODE_OFB},
    {"CTR", TCX_ciphermode::cmCTR, GCRY_CIPHER_MODE_CTR},
};

class gcry_handle {
public:
    gcry_handle(int algo, int mode, const bytes &key)
    {
        init_gcrypt();
        // ASSERT macros return from the function and cannot be used in a constructor, so a failure
        // is recorded here and the constructor runs on.
        EXPECT_EQ(gcry_cipher_open(&h_, algo, mode, 0), 0u);
        const gcry_error_t e = gcry_cipher_setkey(h_, key.data(), key.size());
        // libgcrypt reports a weak key through an error code of its own. That answer is accepted
        // beside success, and any other fails the test.
        EXPECT_TRUE(e == 0 || gcry_err_code(e) == GPG_ERR_WEAK_KEY);
    }
    // The object owns the handle and closes it once. Use it in place or by reference, because a
    // copy would close the same handle again.
    ~gcry_handle() { gcry_cipher_close(h_); }
    gcry_cipher_hd_t get() const { return h_; }

private:
    gcry_cipher_hd_t h_ = nullptr;
};

// The reference output of one mode: the library's own mode for everything
// but a short CBC tail, which is E(last ciphertext block) xor tail.
bytes reference_encrypt(const BlockCipherKind &k, const ModeKind &m, const bytes &key, const bytes &iv,
                        const bytes &plain)
{
    const std::size_t n = iv.size();
    bytes out(plain.size());
    std::size_t body = plain.size();
    // libgcrypt's CBC is given whole blocks. With 16-byte blocks, 37 bytes give a body of 37 / 16
    // * 16 = 32 and a tail of 5. In the other modes the body is the whole input.
    if (m.mode == TCX_ciphermode::cmCBC)
        body = plain.size() / n * n;
    gcry_handle h(k.gcry_algo, m.gcry_mode, key);
    // libgcrypt takes the starting counter through a call of its own, not as an IV.
    if (m.mode == TCX_ciphermode::cmCTR)
        gcry_cipher_setctr(h.get(), iv.data(), n);
    else
        gcry_cipher_setiv(h.get(), iv.data(), n);
    if (body) {
        EXPECT_EQ(gcry_cipher_encrypt(h.get(), out.data(), body, plain.data(), body), 0u);
    }
    if (body < plain.size()) {
        // The tail's keystream comes from the last ciphertext block, or from the IV when the input
        // is shorter than a block. For 37 bytes that is output bytes 16 to 31.
        bytes last = body ? bytes(out.begin() + static_cast<long>(body - n), out.begin() + static_cast<long>(body)) : iv;
        // The single block is encrypted through a second handle in ECB mode, so the CBC handle's
        // chaining does not mix into it.
        gcry_handle ecb(k.gcry_algo, GCRY_CIPHER_MODE_ECB, key);
        bytes ks(n);
        gcry_cipher_encrypt(ecb.get(), ks.data(), n, last.data(), n);
        for (std::size_t i = body; i < plain.size(); ++i)
            out[i] = plain[i] ^ ks[i - body];
    }
    return out;
}

// All three numbers are indexes: into kinds, into mode_kinds and into the list of processor paths.
struct ModeCase {
    int kind;
    int mode;
    int path;
};

class ModesAgainstGcrypt : public ::testing::TestWithParam<ModeCase> {
protected:
    // A cipher of the row's kind that uses the row's processor instructions.
    std::unique_ptr<TCX_blockcipher> make() const
    {
        auto c = kinds[GetParam().kind].make();
        c->UseCpuFeatures(path_features(GetParam().path));
        return c;
    }
};

TEST_P(ModesAgainstGcrypt, EncryptMatchesAndDecryptInverts)
{
    const BlockCipherKind &k = kinds[GetParam().kind];
    const ModeKind &m = mode_kinds[GetParam().mode];
    const bytes key = pattern(k.key_bytes, 11);
    // The lengths cover empty input, less than one block, exact blocks for both block sizes, and
    // tails. 4099 is 256 blocks of 16 bytes and 3 more, enough for code that handles several
    // blocks at once.
    for (std::size_t len : {0u, 1u, 5u, 8u, 15u, 16u, 17u, 37u, 128u, 1000u, 4099u}) {
        SCOPED_TRACE("length " + std::to_string(len));
        auto enc = make();
        // A counter near its wrap shows the carry.
        bytes iv = pattern(static_cast<std::size_t>(enc->GetBlockBits() / 8), 5);
        // With the last three bytes at 0xFF, the first step must carry into the fourth byte from
        // the end. Both sides get this value, since it is set before Init and before the reference
        // runs.
        if (m.mode == TCX_ciphermode::cmCTR)
            std::fill(iv.end() - 3, iv.end(), 0xFF);
        const bytes plain = pattern(len, static_cast<std::uint32_t>(len));
        enc->Init(key.data(), static_cast<std::uint32_t>(8 * key.size()), iv.data());
        enc->CipherMode = m.mode;
        // The output starts as a copy of the plaintext, so encryption runs in place and must not
        // overwrite input it still needs.
        bytes out = plain;
        enc->EncryptBuffer(out.data(), out.data(), out.size());
        ASSERT_EQ(out, reference_encrypt(k, m, key, iv, plain));

        // Decrypting in place and into another buffer.
        for (bool in_place : {true, false}) {
            // A new object is keyed from the original IV, because encryption has moved the chain
            // of enc onwards.
            auto dec = make();
            dec->Init(key.data(), static_cast<std::uint32_t>(8 * key.size()), iv.data());
            dec->CipherMode = m.mode;
            // In place, the buffer starts as the ciphertext and is overwritten. Otherwise it
            // starts as zeros and the source stays apart.
            bytes back = in_place ? out : bytes(out.size(), 0);
            const std::uint8_t *src = in_place ? back.data() : out.data();
            dec->DecryptBuffer(src, back.data(), out.size());
            ASSERT_EQ(back, plain) << (in_place ? "in place" : "separate buffers");
        }
    }
}

std::vector<ModeCase> mode_cases()
{
    std::vector<ModeCase> v;
    // Three paths, five ciphers and five modes give 75 cases. The two fives are the sizes of kinds
    // and mode_kinds and must grow with them.
    for (int path = 0; path < 3; ++path)
        for (int k = 0; k < 5; ++k)
            for (int m = 0; m < 5; ++m)
                v.push_back({k, m, path});
    return v;
}

INSTANTIATE_TEST_SUITE_P(AllModes, ModesAgainstGcrypt, ::testing::ValuesIn(mode_cases()),
                         [](const ::testing::TestParamInfo<ModeCase> &info) {
                             return std::string(kinds[info.param.kind].name) + "_" +
                                    mode_kinds[info.param.mode].name +
                                    "_" + cpu_paths[info.param.path].name;
                         });

// ---------------------------------------------------------------- mode rules

// One 64-bit and one 128-bit cipher, keyed from a password.
std::unique_ptr<TCX_blockcipher> keyed(int block_bits)
{
    std::unique_ptr<TCX_blockcipher> c;
    if (block_bits == 64)
        c = std::make_unique<TCX_blowfish>();
    else
        c = std::make_unique<TCX_rijndael>();
    // The password is fixed, so two objects of the same block size start with the same key and IV.
    // The tests below rely on this when they check one object against another.
    c->InitFromPassword("secret", TCX_sha1::ClassRef());
    return c;
}

class ModeRules : public ::testing::TestWithParam<int> {};

TEST_P(ModeRules, InitVectorIsTheEncryptedZeroBlockAndFollowsTheChain)
{
    const std::size_t n = static_cast<std::size_t>(GetParam() / 8);
    auto c = keyed(GetParam());
    bytes iv(n), zero(n, 0), e0(n);
    c->GetInitVector(iv.data());
    // EncryptBlock works on a bare block and leaves the chain alone, so the CBC call below still
    // starts from the IV fetched above.
    c->EncryptBlock(zero.data(), e0.data());
    EXPECT_EQ(iv, e0);

    const bytes p = pattern(n, 3);
    bytes ct(n), expect(n), x(n);
    c->EncryptCBC(p.data(), ct.data(), n);
    // CBC makes the first block as E(P xor IV), worked out here by hand. Afterwards the chain
    // value must be that ciphertext block.
    for (std::size_t i = 0; i < n; ++i)
        x[i] = p[i] ^ iv[i];
    c->EncryptBlock(x.data(), expect.data());
    EXPECT_EQ(ct, expect);
    bytes cv(n);
    c->GetInitVector(cv.data());
    EXPECT_EQ(cv, ct);
}

TEST_P(ModeRules, ShortCbcTailIsKeystreamOfTheLastBlock)
{
    const std::size_t n = static_cast<std::size_t>(GetParam() / 8);
    // Shorter than one block: input xor E(IV).
    {
        auto c = keyed(GetParam());
        bytes iv(n), eiv(n);
        c->GetInitVector(iv.data());
        c->EncryptBlock(iv.data(), eiv.data());
        // One byte less than a block, so 7 or 15 bytes, and no whole block comes before the tail.
        const bytes p = pattern(n - 1, 4);
        bytes out(p.size());
        c->EncryptCBC(p.data(), out.data(), p.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_EQ(out[i], p[i] ^ eiv[i]);
        // Decryption needs the starting IV again, so it uses a new object and not the one that has
        // just encrypted.
        auto d = keyed(GetParam());
        d->DecryptCBC(out.data(), out.data(), out.size());
        EXPECT_EQ(out, p);
    }
    // One block and one byte: the byte is xored with E(C1).
    {
        auto c = keyed(GetParam());
        const bytes p = pattern(n + 1, 6);
        bytes out(p.size()), ec1(n);
        c->EncryptCBC(p.data(), out.data(), p.size());
        auto ref = keyed(GetParam());
        // Reads just the first n bytes of out, which are the block C1. The extra byte behind them
        // is the one being checked.
        ref->EncryptBlock(out.data(), ec1.data());
        EXPECT_EQ(out[n], p[n] ^ ec1[0]);
    }
}

TEST_P(ModeRules, SplittingCallsKeepsOutputOnlyAtBlockBoundaries)
{
    const std::size_t n = static_cast<std::size_t>(GetParam() / 8);
    const bytes p = pattern(4 * n, 8);
    auto whole = [&](TCX_ciphermode mode, std::size_t len) {
        auto c = keyed(GetParam());
        c->CipherMode = mode;
        bytes out(len);
        c->EncryptBuffer(p.data(), out.data(), len);
        return out;
    };
    auto split = [&](TCX_ciphermode mode, std::size_t first, std::size_t len) {
        auto c = keyed(GetParam());
        c->CipherMode = mode;
        bytes out(len);
        c->EncryptBuffer(p.data(), out.data(), first);
        c->EncryptBuffer(p.data() + first, out.data() + first, len - first);
        return out;
    };
    // One call of 6 bytes uses keystream bytes 0 to 5 of one block. After a first call of 3, the
    // second does not go on at byte 3, so the outputs differ.
    EXPECT_NE(split(TCX_ciphermode::cmCBC, 3, 6), whole(TCX_ciphermode::cmCBC, 6));
    EXPECT_EQ(split(TCX_ciphermode::cmCBC, n, 2 * n), whole(TCX_ciphermode::cmCBC, 2 * n));
    // CFB8 moves its chain after each byte, so a split at 3, inside a block, changes nothing.
    EXPECT_EQ(split(TCX_ciphermode::cmCFB8bit, 3, 3 * n + 1), whole(TCX_ciphermode::cmCFB8bit, 3 * n + 1));
}

TEST_P(ModeRules, ResetChainLetsTheSameObjectDecrypt)
{
    const std::size_t n = static_cast<std::size_t>(GetParam() / 8);
    auto c = keyed(GetParam());
    // Five blocks and 3 bytes, so the reset has to serve whole blocks and the short tail alike.
    const bytes p = pattern(5 * n + 3, 9);
    bytes buf = p;
    c->EncryptCBC(buf.data(), buf.data(), buf.size());
    EXPECT_NE(buf, p);
    // Encryption has left the chain at a later value. Without going back to the starting IV,
    // decryption would not restore the text.
    c->ResetChain();
    c->DecryptCBC(buf.data(), buf.data(), buf.size());
    EXPECT_EQ(buf, p);
}

TEST_P(ModeRules, CounterCarriesAndWrapsToZero)
{
    const std::size_t n = static_cast<std::size_t>(GetParam() / 8);
    auto c = keyed(GetParam());
    bytes all_ff(n, 0xFF), cv(n);
    c->SetInitVector(all_ff.data());
    bytes block(n, 0);
    // One block steps the counter once, and from all 0xFF bytes it must wrap to all zeros with no
    // carry left over.
    c->EncryptCTR(block.data(), block.data(), n);
    c->GetInitVector(cv.data());
    EXPECT_EQ(cv, bytes(n, 0));

    bytes carry(n, 0x11);
    // Stepping 11 ... 11 FF must give 11 ... 12 00: the last byte wraps and the carry stops at the
    // byte before it.
    carry[n - 1] = 0xFF;
    c->SetInitVector(carry.data());
    c->EncryptCTR(block.data(), block.data(), 1);  // a short tail steps the counter too
    c->GetInitVector(cv.data());
    bytes expect(n, 0x11);
    expect[n - 2] = 0x12;
    expect[n - 1] = 0x00;
    EXPECT_EQ(cv, expect);
}

TEST_P(ModeRules, OfbAndCtrDecryptAsTheyEncrypt)
{
    const bytes p = pattern(77, 10);
    for (TCX_ciphermode mode : {TCX_ciphermode::cmOFB, TCX_ciphermode::cmCTR}) {
        auto a = keyed(GetParam());
        auto b = keyed(GetParam());
        a->CipherMode = b->CipherMode = mode;
        bytes x(p.size()), y(p.size());
        a->EncryptBuffer(p.data(), x.data(), p.size());
        // Decryption gets the plaintext here, not the ciphertext. Equal results show that both
        // directions xor the same keystream.
        b->DecryptBuffer(p.data(), y.data(), p.size());
        EXPECT_EQ(x, y);
    }
}

TEST_P(ModeRules, UnknownModeLeavesOutputUntouched)
{
    auto c = keyed(GetParam());
    // The modes have the values 0 to 4, so 5 matches none of them. The call must return without
    // raising and without writing, which the 0xAB filler would reveal.
    c->CipherMode = static_cast<TCX_ciphermode>(5);
    const bytes p = pattern(32, 12);
    bytes out(32, 0xAB);
    c->EncryptBuffer(p.data(), out.data(), p.size());
    EXPECT_EQ(out, bytes(32, 0xAB));
    c->DecryptBuffer(p.data(), out.data(), p.size());
    EXPECT_EQ(out, bytes(32, 0xAB));
}

TEST_P(ModeRules, ZeroLengthChangesNothing)
{
    const std::size_t n = static_cast<std::size_t>(GetParam() / 8);
    auto c = keyed(GetParam());
    bytes before(n), after(n);
    c->GetInitVector(before.data());
    std::uint8_t dummy = 0x5A;
    // One object goes through all five modes in both directions, so a chain step in any of the ten
    // empty calls would show in the IV compared at the end.
    for (int m = 0; m <= 4; ++m) {
        c->CipherMode = static_cast<TCX_ciphermode>(m);
        c->EncryptBuffer(&dummy, &dummy, 0);
        c->DecryptBuffer(&dummy, &dummy, 0);
    }
    c->GetInitVector(after.data());
    EXPECT_EQ(before, after);
    EXPECT_EQ(dummy, 0x5A);
}

TEST_P(ModeRules, Base64TextsUseCfb8WhateverTheMode)
{
    auto c = keyed(GetParam());
    // The mode must not already be CFB8, or the comparison below would not show that the Base64
    // calls ignore it.
    ASSERT_EQ(c->CipherMode, TCX_ciphermode::cmCBC);
    const std::string text = "The quick brown fox";
    const std::string b64 = c->EncryptToBase64(text);

    auto ref = keyed(GetParam());
    std::string raw = text;
    // The reference object starts from the same key and IV, and its CFB8 output in Base64 must be
    // the same text.
    ref->EncryptCFB8bit(raw.data(), raw.data(), raw.size());
    EXPECT_EQ(b64, Base64EncodeString(raw));

    // Encrypting the text has moved the chain, so the same object must go back to its starting IV
    // before it can decrypt.
    c->ResetChain();
    EXPECT_EQ(c->DecryptFromBase64(b64), text);
}

// The parameter is the block size in bits: 64 makes keyed() choose Blowfish, and 128 Rijndael.
INSTANTIATE_TEST_SUITE_P(BlockSizes, ModeRules, ::testing::Values(64, 128),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "block" + std::to_string(info.param);
                         });

} // namespace
