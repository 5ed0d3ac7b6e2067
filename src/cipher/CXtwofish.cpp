/*
 * Encrypts and decrypts 16-byte blocks with Twofish, singly or in CBC chains. Fixed tables,
 * computed once and shared, combine the last q permutation with the MDS matrix. ExpandKey runs the
 * key through them to fill 40 subkeys and four key-dependent tables, so that a round needs just
 * lookups, additions, rotations and XORs. The block methods read both arrays without checking that
 * a key is set, so ExpandKey must come first, and again after ClearKeyMaterial. SelfTest drives
 * the class through chained encryptions and compares the final blocks with stored results.
 */
#include "cipher/CXtwofish.h"

#include <array>
#include <cstring>

#include "cipher/byte_order.h"

namespace {

// ---------------------------------------------------------------- q permutations

constexpr std::uint8_t q_tables[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}},
};

// Rotates a 4-bit value right by one: 3 (0011) becomes 9 (1001).
constexpr std::uint8_t ror4(std::uint8_t x) { return static_cast<std::uint8_t>(((x >> 1) | (x << 3)) & 15); }

// Builds both byte permutations from the 4-bit tables by two rounds of mixing and lookup on the
// nibbles. For q0 and x = 0, the first lookups give a = 8, b = 14; mixing gives 6 and 15, whose
// lookups give 9 and 10, so q0[0] is 0xA9.
constexpr std::array<std::array<std::uint8_t, 256>, 2> make_q()
{
    std::array<std::array<std::uint8_t, 256>, 2> q{};
    for (int n = 0; n < 2; ++n) {
        const auto &t = q_tables[n];
        for (int x = 0; x < 256; ++x) {
            std::uint8_t a = static_cast<std::uint8_t>(x >> 4), b = static_cast<std::uint8_t>(x & 15);
            std::uint8_t a1 = a ^ b;
            // The mask leaves just the lowest bit of a from 8 * a, moved to bit 3.
            std::uint8_t b1 = static_cast<std::uint8_t>((a ^ ror4(b) ^ (8 * a)) & 15);
            a = t[0][a1];
            b = t[1][b1];
            a1 = a ^ b;
            b1 = static_cast<std::uint8_t>((a ^ ror4(b) ^ (8 * a)) & 15);
            a = t[2][a1];
            b = t[3][b1];
            q[n][x] = static_cast<std::uint8_t>((b << 4) | a);
        }
    }
    return q;
}
constexpr auto q = make_q();
constexpr const auto &q0 = q[0];
constexpr const auto &q1 = q[1];

// GF(2^8) multiplication modulo the polynomial Poly (with the x^8 bit).
constexpr std::uint8_t gf_mul(std::uint8_t a, std::uint8_t b, unsigned poly)
{
    // Shift-and-add: x holds a times successive powers of two and is added in for each set bit of
    // b.
    unsigned r = 0, x = a;
    while (b) {
        if (b & 1)
            r ^= x;
        x <<= 1;
        // Bit 8 of the polynomial cancels the overflow bit, so x fits in a byte again: 0xEF
        // doubled is 0x1DE, and XOR 0x169 gives 0xB7.
        if (x & 0x100)
            x ^= poly;
        b >>= 1;
    }
    return static_cast<std::uint8_t>(r);
}

// The two matrices work in different fields, so these polynomials must not be swapped.
constexpr unsigned mds_poly = 0x169;
constexpr unsigned rs_poly = 0x14D;

constexpr std::uint8_t mds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B},
    {0x5B, 0xEF, 0xEF, 0x01},
    {0xEF, 0x5B, 0x01, 0xEF},
    {0xEF, 0x01, 0xEF, 0x5B},
};

// Maps eight key bytes to four: one row for each result byte, one column for each key byte.
constexpr std::uint8_t rs[4][8] = {
    {0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03},
};

// Column j of the MDS matrix times the byte y, packed little-endian.
constexpr std::uint32_t mds_column(int j, std::uint8_t y)
{
    // Row i lands in byte i; column 1 with y = 1 gives 0x015BEFEF.
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= std::uint32_t{gf_mul(mds[i][j], y, mds_poly)} << (8 * i);
    return w;
}

inline std::uint8_t byte_of(std::uint32_t w, int i) { return static_cast<std::uint8_t>(w >> (8 * i)); }
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

using cipher::load_le;
using cipher::store_le;

// The function h of the key schedule for k key words L[0..k-1], ending in
// the q of the MDS tables: returns the four bytes before that last q.
inline void h_bytes(std::uint8_t x, const std::uint32_t *L, int k, std::uint8_t *y)
{
    std::uint8_t y0 = x, y1 = x, y2 = x, y3 = x;
    // Key words are applied from the highest index down. A longer key adds stages in front, so k =
    // 2 skips both tests, k = 3 runs the second and k = 4 runs both.
    if (k == 4) {
        y0 = q1[y0] ^ byte_of(L[3], 0);
        y1 = q0[y1] ^ byte_of(L[3], 1);
        y2 = q0[y2] ^ byte_of(L[3], 2);
        y3 = q1[y3] ^ byte_of(L[3], 3);
    }
    if (k >= 3) {
        y0 = q1[y0] ^ byte_of(L[2], 0);
        y1 = q1[y1] ^ byte_of(L[2], 1);
        y2 = q0[y2] ^ byte_of(L[2], 2);
        y3 = q0[y3] ^ byte_of(L[2], 3);
    }
    // These stages are shared by all key sizes. The closing q is left out because the MDS tables
    // already contain it; applying it here would apply it twice.
    y[0] = q0[q0[y0] ^ byte_of(L[1], 0)] ^ byte_of(L[0], 0);
    y[1] = q0[q1[y1] ^ byte_of(L[1], 1)] ^ byte_of(L[0], 1);
    y[2] = q1[q0[y2] ^ byte_of(L[1], 2)] ^ byte_of(L[0], 2);
    y[3] = q1[q1[y3] ^ byte_of(L[1], 3)] ^ byte_of(L[0], 3);
}

inline std::uint32_t h_word(std::uint8_t x, const std::uint32_t *L, int k)
{
    std::uint8_t y[4];
    h_bytes(x, L, k, y);
    const TwofishMDSTables &mds = TwofishMDS();
    // XOR is addition in the field, so combining the four columns completes the matrix product.
    return mds[0][y[0]] ^ mds[1][y[1]] ^ mds[2][y[2]] ^ mds[3][y[3]];
}

} // namespace

TwofishMDSTables build_twofish_mds_tables()
{
    TwofishMDSTables tables{};
    for (int x = 0; x < 256; ++x) {
        // The q order 1, 0, 1, 0 supplies the step that h_bytes leaves out; the two must be
        // changed together.
        tables[0][x] = mds_column(0, q1[x]);
        tables[1][x] = mds_column(1, q0[x]);
        tables[2][x] = mds_column(2, q1[x]);
        tables[3][x] = mds_column(3, q0[x]);
    }
    return tables;
}

const TwofishMDSTables &TwofishMDS()
{
    // Initialisation of a local static is thread-safe in C++, so concurrent first callers all get
    // the finished tables.
    static const TwofishMDSTables tables = build_twofish_mds_tables();
    return tables;
}

// Pairs with the extern template declaration in the header, so the template's code is generated
// here once.
template class cipher::blockcipher_impl<TCX_twofish, TCX_blockcipher128>;

TCX_twofish::TCX_twofish()
{
    // Builds the shared tables now, so the first key setup does not bear that cost.
    TwofishMDS();
}

TCX_twofish::~TCX_twofish()
{
    TCX_twofish::ClearKeyMaterial();
}

void TCX_twofish::ClearKeyMaterial()
{
    cipher::secure_fill(KeySBoxes, 0xFF, sizeof KeySBoxes);
    cipher::secure_fill(SubKeys, 0xFF, sizeof SubKeys);
    TCX_blockcipher128::ClearKeyMaterial();
}

void TCX_twofish::ExpandKey(const void *Key, std::uint32_t KeyBits)
{
    std::uint8_t buf[32] = {};
    cipher::scoped_wipe<decltype(buf)> wipe(buf);
    // KeyBits must not exceed 256, as buf holds 32 bytes. Bytes not supplied stay zero.
    std::memcpy(buf, Key, KeyBits / 8);
    // Rounds the key up to whole 8-byte pairs: a 160-bit key copies 20 bytes, takes k = 3 and has
    // zeros in bytes 20 to 23.
    const int k = KeyBits <= 128 ? 2 : KeyBits <= 192 ? 3 : 4;

    std::uint32_t me[4] = {}, mo[4] = {}, s[4] = {};
    cipher::scoped_wipe<decltype(me)> wipe_me(me);
    cipher::scoped_wipe<decltype(mo)> wipe_mo(mo);
    cipher::scoped_wipe<decltype(s)> wipe_s(s);
    for (int i = 0; i < k; ++i) {
        // Each 8-byte pair is split: its first word feeds the even inputs of h, its second the odd
        // ones.
        me[i] = load_le(buf + 8 * i);
        mo[i] = load_le(buf + 8 * i + 4);
        // RS code over the eight key bytes of this pair; listed in reverse.
        std::uint32_t w = 0;
        for (int r = 0; r < 4; ++r) {
            std::uint8_t acc = 0;
            for (int c = 0; c < 8; ++c)
                acc ^= gf_mul(rs[r][c], buf[8 * i + c], rs_poly);
            w |= std::uint32_t{acc} << (8 * r);
        }
        // Reversed because h_bytes starts at the highest index: with k = 2, the first pair goes to
        // s[1] and the second to s[0].
        s[k - 1 - i] = w;
    }

    // Each pass makes two subkeys, 40 in all: 0 to 3 whiten the input, 4 to 7 the output, and 8 to
    // 39 serve the 16 rounds. The additions are meant to wrap modulo 2^32.
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t a = h_word(static_cast<std::uint8_t>(2 * i), me, k);
        const std::uint32_t b = rotl(h_word(static_cast<std::uint8_t>(2 * i + 1), mo, k), 8);
        SubKeys[2 * i] = a + b;
        SubKeys[2 * i + 1] = rotl(a + 2 * b, 9);
    }

    const TwofishMDSTables &mds = TwofishMDS();
    // Runs each byte value through the key-dependent stages and the MDS column in advance, with s
    // in place of me or mo. The cost is paid per key, not per block.
    for (int x = 0; x < 256; ++x) {
        std::uint8_t y[4];
        h_bytes(static_cast<std::uint8_t>(x), s, k, y);
        for (int j = 0; j < 4; ++j)
            KeySBoxes[j][x] = mds[j][y[j]];
    }
}

// Both macros expect a table pointer named S in scope and evaluate x several times, so pass a
// plain variable. CX_G1(x) equals CX_G0 of x rotated left by 8, with the rotation folded into the
// byte selection.
#define CX_G0(x) (S[0][(x) & 255] ^ S[1][((x) >> 8) & 255] ^ S[2][((x) >> 16) & 255] ^ S[3][(x) >> 24])
#define CX_G1(x) (S[0][(x) >> 24] ^ S[1][(x) & 255] ^ S[2][((x) >> 8) & 255] ^ S[3][((x) >> 16) & 255])

namespace {

inline void tf_encrypt_words(const std::uint32_t (*S)[256], const std::uint32_t *K, std::uint32_t &x0,
                             std::uint32_t &x1, std::uint32_t &x2, std::uint32_t &x3)
{
    x0 ^= K[0];
    x1 ^= K[1];
    x2 ^= K[2];
    x3 ^= K[3];
    // Each pass does two rounds with the word pairs in exchanged roles, which saves swapping them.
    // Pass r = 0 uses K[8] to K[11], and r = 14 uses K[36] to K[39].
    _Pragma("GCC unroll 8") for (int r = 0; r < 16; r += 2) {
        std::uint32_t t0 = CX_G0(x0), t1 = CX_G1(x1);
        x2 = rotr(x2 ^ (t0 + t1 + K[2 * r + 8]), 1);
        x3 = rotl(x3, 1) ^ (t0 + 2 * t1 + K[2 * r + 9]);
        t0 = CX_G0(x2);
        t1 = CX_G1(x3);
        x0 = rotr(x0 ^ (t0 + t1 + K[2 * r + 10]), 1);
        x1 = rotl(x1, 1) ^ (t0 + 2 * t1 + K[2 * r + 11]);
    }
    // Undo the last swap and whiten.
    const std::uint32_t y0 = x2 ^ K[4], y1 = x3 ^ K[5], y2 = x0 ^ K[6], y3 = x1 ^ K[7];
    x0 = y0;
    x1 = y1;
    x2 = y2;
    x3 = y3;
}

inline void tf_encrypt(const std::uint32_t (*S)[256], const std::uint32_t *K, const std::uint8_t *In,
                       std::uint8_t *Out)
{
    // The whole block is loaded before anything is stored, so In and Out may be the same.
    std::uint32_t x0 = load_le(In), x1 = load_le(In + 4), x2 = load_le(In + 8), x3 = load_le(In + 12);
    tf_encrypt_words(S, K, x0, x1, x2, x3);
    store_le(Out, x0);
    store_le(Out + 4, x1);
    store_le(Out + 8, x2);
    store_le(Out + 12, x3);
}

// Decrypts NB blocks at once (their rounds are independent).
template <int NB>
inline void tf_decrypt(const std::uint32_t (*S)[256], const std::uint32_t *K, const std::uint8_t *In,
                       std::uint32_t (*x)[4])
{
    for (int b = 0; b < NB; ++b) {
        // The first two ciphertext words go to x[b][2] and x[b][3], because encryption ends by
        // exchanging the pairs.
        x[b][2] = load_le(In + 16 * b) ^ K[4];
        x[b][3] = load_le(In + 16 * b + 4) ^ K[5];
        x[b][0] = load_le(In + 16 * b + 8) ^ K[6];
        x[b][1] = load_le(In + 16 * b + 12) ^ K[7];
    }
    // Runs the rounds backwards with the subkeys of encryption. Where encryption did XOR then
    // rotate right, this rotates left then XORs, and the other word is undone likewise.
    _Pragma("GCC unroll 8") for (int r = 14; r >= 0; r -= 2) {
        _Pragma("GCC unroll 4") for (int b = 0; b < NB; ++b) {
            const std::uint32_t t0 = CX_G0(x[b][2]), t1 = CX_G1(x[b][3]);
            x[b][0] = rotl(x[b][0], 1) ^ (t0 + t1 + K[2 * r + 10]);
            x[b][1] = rotr(x[b][1] ^ (t0 + 2 * t1 + K[2 * r + 11]), 1);
        }
        // Must follow the loop above: this round's inputs are the words 0 and 1 just restored
        // there.
        _Pragma("GCC unroll 4") for (int b = 0; b < NB; ++b) {
            const std::uint32_t t0 = CX_G0(x[b][0]), t1 = CX_G1(x[b][1]);
            x[b][2] = rotl(x[b][2], 1) ^ (t0 + t1 + K[2 * r + 8]);
            x[b][3] = rotr(x[b][3] ^ (t0 + 2 * t1 + K[2 * r + 9]), 1);
        }
    }
    for (int b = 0; b < NB; ++b) {
        x[b][0] ^= K[0];
        x[b][1] ^= K[1];
        x[b][2] ^= K[2];
        x[b][3] ^= K[3];
    }
}

} // namespace

#undef CX_G0
#undef CX_G1

void TCX_twofish::encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
    tf_encrypt(KeySBoxes, SubKeys, In, Out);
}

void TCX_twofish::decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
    std::uint32_t x[1][4];
    tf_decrypt<1>(KeySBoxes, SubKeys, In, x);
    for (int i = 0; i < 4; ++i)
        store_le(Out + 4 * i, x[0][i]);
    // The words are plaintext, so they are wiped once written out.
    cipher::secure_zero(x, sizeof x);
}

void TCX_twofish::cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                     std::uint8_t *Cv) noexcept
{
    // x0 to x3 carry the chain: after each block they hold its ciphertext, ready for the next XOR.
    // With zero blocks, Cv is written back unchanged.
    std::uint32_t x0 = load_le(Cv), x1 = load_le(Cv + 4), x2 = load_le(Cv + 8), x3 = load_le(Cv + 12);
    for (; Blocks > 0; --Blocks, In += 16, Out += 16) {
        x0 ^= load_le(In);
        x1 ^= load_le(In + 4);
        x2 ^= load_le(In + 8);
        x3 ^= load_le(In + 12);
        tf_encrypt_words(KeySBoxes, SubKeys, x0, x1, x2, x3);
        store_le(Out, x0);
        store_le(Out + 4, x1);
        store_le(Out + 8, x2);
        store_le(Out + 12, x3);
    }
    store_le(Cv, x0);
    store_le(Cv + 4, x1);
    store_le(Cv + 8, x2);
    store_le(Cv + 12, x3);
}

void TCX_twofish::cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                     std::uint8_t *Cv) noexcept
{
    std::uint32_t cv[4];
    for (int i = 0; i < 4; ++i)
        cv[i] = load_le(Cv + 4 * i);
    constexpr int W = 3;
    std::uint32_t x[W][4];
    // Decryption, unlike encryption, needs no earlier result, so three blocks go at once and the
    // rest singly: 7 blocks take two triple passes and one single.
    for (; Blocks >= W; Blocks -= W, In += 16 * W, Out += 16 * W) {
        tf_decrypt<W>(KeySBoxes, SubKeys, In, x);
        std::uint32_t next[4];
        // The last ciphertext block starts the next chain, so it is saved before an in-place call
        // overwrites it.
        for (int i = 0; i < 4; ++i)
            next[i] = load_le(In + 16 * (W - 1) + 4 * i);
        // Goes from the last block down because block b needs ciphertext b - 1, which must still
        // be intact when In equals Out.
        for (int b = W - 1; b >= 1; --b)
            for (int i = 0; i < 4; ++i)
                store_le(Out + 16 * b + 4 * i, x[b][i] ^ load_le(In + 16 * (b - 1) + 4 * i));
        for (int i = 0; i < 4; ++i) {
            store_le(Out + 4 * i, x[0][i] ^ cv[i]);
            cv[i] = next[i];
        }
    }
    for (; Blocks > 0; --Blocks, In += 16, Out += 16) {
        tf_decrypt<1>(KeySBoxes, SubKeys, In, x);
        for (int i = 0; i < 4; ++i) {
            // Kept before the store for the same in-place reason.
            const std::uint32_t c = load_le(In + 4 * i);
            store_le(Out + 4 * i, x[0][i] ^ cv[i]);
            cv[i] = c;
        }
    }
    for (int i = 0; i < 4; ++i)
        store_le(Cv + 4 * i, cv[i]);
    cipher::secure_zero(x, sizeof x);
}

bool TCX_twofish::SelfTest(const cipher::cpu_features &Features)
{
    struct vec {
        unsigned bits;
        std::uint8_t result[16];
    };
    static const vec vectors[3] = {
        {128, {0x5D, 0x9D, 0x4E, 0xEF, 0xFA, 0x91, 0x51, 0x57, 0x55, 0x24, 0xF1, 0x15, 0x81, 0x5A, 0x12, 0xE0}},
        {192, {0xE7, 0x54, 0x49, 0x21, 0x2B, 0xEE, 0xF9, 0xF4, 0xA3, 0x90, 0xBD, 0x86, 0x0A, 0x64, 0x09, 0x41}},
        {256, {0x37, 0xFE, 0x26, 0xFF, 0x1C, 0xF6, 0x61, 0x75, 0xF5, 0xDD, 0xF4, 0xC3, 0x3B, 0x97, 0xA2, 0x05}},
    };
    bool ok = true;
    TCX_twofish c;
    c.UseCpuFeatures(Features);
    for (const vec &v : vectors) {
        std::uint8_t key[32] = {}, block[16] = {};
        // Each pass encrypts the previous result under a key made from earlier blocks, so an error
        // in one pass carries into the final comparison. The first pass uses an all-zero key and
        // block.
        for (int i = 0; i < 49; ++i) {
            c.Init(key, v.bits, nullptr);
            // Moves the low key bytes up before they are replaced below; a 192-bit key has room
            // for just 8 of them.
            if (v.bits == 192)
                std::memcpy(key + 16, key, 8);
            else if (v.bits == 256)
                std::memcpy(key + 16, key, 16);
            // Must precede the encryption, which overwrites block: the next key takes this pass's
            // plaintext.
            std::memcpy(key, block, 16);
            c.EncryptBlock(block, block);
            c.ClearKeyMaterial();
        }
        // A mismatch keeps ok false, while the remaining key sizes still run.
        ok = ok && std::memcmp(block, v.result, 16) == 0;
    }
    return ok;
}
