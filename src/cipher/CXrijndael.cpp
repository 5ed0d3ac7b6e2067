/*
 * Runs AES on 16-byte blocks, singly and in CBC chains, with 10, 12 or 14 rounds depending on key
 * length. ExpandKey must come first: it sets Rounds and fills two key schedules, one in encryption
 * order and one reversed and transformed for decryption. The block and CBC methods then choose at
 * run time between AES instructions and portable table lookups, which read the same schedules. The
 * lookup tables are computed at compile time from field arithmetic. The CBC methods leave the last
 * ciphertext block in Cv, so a following call continues the chain.
 */
#include "cipher/CXrijndael.h"

#include <array>
#include <cstring>

#include "cipher/byte_order.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define CX_HAVE_AES_NI 1
#endif

namespace {

// ---------------------------------------------------------------- tables

constexpr std::uint8_t xtime(std::uint8_t x) { return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Multiplies in the AES field by shift and add, where adding is xor: a doubles on each pass and is
// added in when the matching bit of b is set. For 3 times 3, r becomes 3, a becomes 6, and r ends
// as 3 ^ 6 = 5.
constexpr std::uint8_t gmul(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

// x^254: the multiplicative inverse of x (0 for 0).
constexpr std::uint8_t ginv(std::uint8_t x)
{
    // Square and multiply: bit 0 of 254 is clear and the other seven are set, so the result is the
    // product of x^2, x^4 and so on up to x^128, whose exponents add up to 254.
    std::uint8_t result = 1;
    std::uint8_t base = x;
    for (int e = 254; e > 0; e >>= 1) {
        if (e & 1)
            result = gmul(result, base);
        base = gmul(base, base);
    }
    return result;
}

constexpr std::array<std::uint8_t, 256> make_sbox()
{
    std::array<std::uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t inv = ginv(static_cast<std::uint8_t>(x));
        // The affine step xors the inverse with its own rotations by 1 to 4 bits, then with 0x63.
        // For x = 1 the inverse is 1, the xor of the rotations gives 0x1F, and the entry is 0x7C.
        std::uint8_t b = inv, r = inv;
        for (int i = 0; i < 4; ++i) {
            b = static_cast<std::uint8_t>((b << 1) | (b >> 7));
            r ^= b;
        }
        s[x] = static_cast<std::uint8_t>(r ^ 0x63);
    }
    return s;
}
constexpr auto sbox = make_sbox();

// The S-box is a permutation, so this loop fills every slot exactly once; sbox[0] is 0x63, hence
// inv_sbox[0x63] is 0.
constexpr std::array<std::uint8_t, 256> make_inv_sbox()
{
    std::array<std::uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x)
        s[sbox[x]] = static_cast<std::uint8_t>(x);
    return s;
}
constexpr auto inv_sbox = make_inv_sbox();

// Zero needs its own case, because shifting a 32-bit value by 32 is undefined and would not
// compile in a constant expression. The table builders do pass 0 for their first row.
constexpr std::uint32_t rotl_c(std::uint32_t x, int n) { return n == 0 ? x : (x << n) | (x >> (32 - n)); }

// Round tables for little-endian column words (byte 0 = row 0).
constexpr std::array<std::array<std::uint32_t, 256>, 4> make_te()
{
    std::array<std::array<std::uint32_t, 256>, 4> t{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = sbox[x];
        // One lookup does the byte substitution and the column mixing together, with factors 2, 1,
        // 1 and 3 for rows 0 to 3. For x = 0 the S-box gives 0x63 and the word is 0xA56363C6; the
        // table for row 1 holds it rotated by 8 bits, 0x6363C6A5.
        const std::uint32_t w = gmul(s, 2) | (std::uint32_t{s} << 8) | (std::uint32_t{s} << 16) |
                                (std::uint32_t{gmul(s, 3)} << 24);
        for (int r = 0; r < 4; ++r)
            t[r][x] = rotl_c(w, 8 * r);
    }
    return t;
}

// Same layout as the encryption tables, but with the inverse S-box and the inverse mixing factors
// 14, 9, 13 and 11.
constexpr std::array<std::array<std::uint32_t, 256>, 4> make_td()
{
    std::array<std::array<std::uint32_t, 256>, 4> t{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = inv_sbox[x];
        const std::uint32_t w = gmul(s, 14) | (std::uint32_t{gmul(s, 9)} << 8) | (std::uint32_t{gmul(s, 13)} << 16) |
                                (std::uint32_t{gmul(s, 11)} << 24);
        for (int r = 0; r < 4; ++r)
            t[r][x] = rotl_c(w, 8 * r);
    }
    return t;
}

// Each set is four tables of 1 KB, aligned so that entries do not straddle a 64-byte cache line.
alignas(64) constexpr auto te = make_te();
alignas(64) constexpr auto td = make_td();

using cipher::load_le;
using cipher::store_le;

// Substitutes the four bytes in place; ExpandKey uses it when deriving key words.
inline std::uint32_t sub_word(std::uint32_t w)
{
    return sbox[w & 255] | (std::uint32_t{sbox[(w >> 8) & 255]} << 8) | (std::uint32_t{sbox[(w >> 16) & 255]} << 16) |
           (std::uint32_t{sbox[w >> 24]} << 24);
}

// The td tables apply the inverse S-box before mixing, so each byte goes through sbox first. The
// two cancel and only the inverse column mixing remains, which is what the decryption round keys
// need.
inline std::uint32_t inv_mix_column(std::uint32_t w)
{
    return td[0][sbox[w & 255]] ^ td[1][sbox[(w >> 8) & 255]] ^ td[2][sbox[(w >> 16) & 255]] ^
           td[3][sbox[w >> 24]];
}

// Byte n of a column word is row n of the state. The top byte needs no mask because the words are
// unsigned 32-bit values.
#define CX_B0(x) ((x) & 255)
#define CX_B1(x) (((x) >> 8) & 255)
#define CX_B2(x) (((x) >> 16) & 255)
#define CX_B3(x) ((x) >> 24)

// Loads the whole block before storing anything, so in and out may be the same buffer, as the CBC
// code relies on.
void encrypt_portable(const std::uint32_t (*rk)[4], unsigned rounds, const std::uint8_t *in, std::uint8_t *out)
{
    std::uint32_t s0 = load_le(in) ^ rk[0][0], s1 = load_le(in + 4) ^ rk[0][1];
    std::uint32_t s2 = load_le(in + 8) ^ rk[0][2], s3 = load_le(in + 12) ^ rk[0][3];
    for (unsigned r = 1; r < rounds; ++r) {
        // The row shift is in the choice of words: row n of a new column comes from the column n
        // places to the right, wrapping after s3. All four results must be complete before s0 to
        // s3 are replaced.
        const std::uint32_t t0 = te[0][CX_B0(s0)] ^ te[1][CX_B1(s1)] ^ te[2][CX_B2(s2)] ^ te[3][CX_B3(s3)] ^ rk[r][0];
        const std::uint32_t t1 = te[0][CX_B0(s1)] ^ te[1][CX_B1(s2)] ^ te[2][CX_B2(s3)] ^ te[3][CX_B3(s0)] ^ rk[r][1];
        const std::uint32_t t2 = te[0][CX_B0(s2)] ^ te[1][CX_B1(s3)] ^ te[2][CX_B2(s0)] ^ te[3][CX_B3(s1)] ^ rk[r][2];
        const std::uint32_t t3 = te[0][CX_B0(s3)] ^ te[1][CX_B1(s0)] ^ te[2][CX_B2(s1)] ^ te[3][CX_B3(s2)] ^ rk[r][3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint32_t *k = rk[rounds];
    // The final round has no column mixing, so it uses the plain S-box instead of the round
    // tables.
    auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return std::uint32_t{sbox[CX_B0(a)]} | (std::uint32_t{sbox[CX_B1(b)]} << 8) |
               (std::uint32_t{sbox[CX_B2(c)]} << 16) | (std::uint32_t{sbox[CX_B3(d)]} << 24);
    };
    store_le(out, last(s0, s1, s2, s3) ^ k[0]);
    store_le(out + 4, last(s1, s2, s3, s0) ^ k[1]);
    store_le(out + 8, last(s2, s3, s0, s1) ^ k[2]);
    store_le(out + 12, last(s3, s0, s1, s2) ^ k[3]);
}

// Expects the decryption schedule, where rk[0] is the last encryption round key. The rounds can
// then have the same shape as in encryption, because the middle keys already went through the
// inverse column mixing.
void decrypt_portable(const std::uint32_t (*rk)[4], unsigned rounds, const std::uint8_t *in, std::uint8_t *out)
{
    std::uint32_t s0 = load_le(in) ^ rk[0][0], s1 = load_le(in + 4) ^ rk[0][1];
    std::uint32_t s2 = load_le(in + 8) ^ rk[0][2], s3 = load_le(in + 12) ^ rk[0][3];
    for (unsigned r = 1; r < rounds; ++r) {
        // Rows shift the opposite way from encryption, so row n comes from the column n places to
        // the left: s0, s3, s2, s1.
        const std::uint32_t t0 = td[0][CX_B0(s0)] ^ td[1][CX_B1(s3)] ^ td[2][CX_B2(s2)] ^ td[3][CX_B3(s1)] ^ rk[r][0];
        const std::uint32_t t1 = td[0][CX_B0(s1)] ^ td[1][CX_B1(s0)] ^ td[2][CX_B2(s3)] ^ td[3][CX_B3(s2)] ^ rk[r][1];
        const std::uint32_t t2 = td[0][CX_B0(s2)] ^ td[1][CX_B1(s1)] ^ td[2][CX_B2(s0)] ^ td[3][CX_B3(s3)] ^ rk[r][2];
        const std::uint32_t t3 = td[0][CX_B0(s3)] ^ td[1][CX_B1(s2)] ^ td[2][CX_B2(s1)] ^ td[3][CX_B3(s0)] ^ rk[r][3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint32_t *k = rk[rounds];
    auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return std::uint32_t{inv_sbox[CX_B0(a)]} | (std::uint32_t{inv_sbox[CX_B1(b)]} << 8) |
               (std::uint32_t{inv_sbox[CX_B2(c)]} << 16) | (std::uint32_t{inv_sbox[CX_B3(d)]} << 24);
    };
    store_le(out, last(s0, s3, s2, s1) ^ k[0]);
    store_le(out + 4, last(s1, s0, s3, s2) ^ k[1]);
    store_le(out + 8, last(s2, s1, s0, s3) ^ k[2]);
    store_le(out + 12, last(s3, s2, s1, s0) ^ k[3]);
}

#undef CX_B0
#undef CX_B1
#undef CX_B2
#undef CX_B3

// ---------------------------------------------------------------- AES instructions

#ifdef CX_HAVE_AES_NI

#define CX_AES_TARGET __attribute__((target("aes,sse4.1,ssse3")))

// Copies the R + 1 round keys into a local array. The aligned load requires each row of rk to
// start on a 16-byte boundary.
template <unsigned R>
CX_AES_TARGET inline void load_keys(const std::uint32_t (*rk)[4], __m128i *k)
{
    _Pragma("GCC unroll 16") for (unsigned i = 0; i <= R; ++i)
        k[i] = _mm_load_si128(reinterpret_cast<const __m128i *>(rk[i]));
}

template <unsigned R>
CX_AES_TARGET inline __m128i enc1(const __m128i *k, __m128i x)
{
    x = _mm_xor_si128(x, k[0]);
    _Pragma("GCC unroll 16") for (unsigned i = 1; i < R; ++i)
        x = _mm_aesenc_si128(x, k[i]);
    return _mm_aesenclast_si128(x, k[R]);
}

// Decrypts one block, for the blocks left after the eight-wide loop. The aesdec instruction
// expects middle round keys with the inverse column mixing applied, so k must come from the
// decryption schedule.
template <unsigned R>
CX_AES_TARGET inline __m128i dec1(const __m128i *k, __m128i x)
{
    x = _mm_xor_si128(x, k[0]);
    _Pragma("GCC unroll 16") for (unsigned i = 1; i < R; ++i)
        x = _mm_aesdec_si128(x, k[i]);
    return _mm_aesdeclast_si128(x, k[R]);
}

// CBC encryption is serial, since each block needs the ciphertext before it. At least one block is
// required: the first is read before the loop and the last is finished after it.
template <unsigned R>
CX_AES_TARGET void ni_cbc_encrypt(const std::uint32_t (*rk)[4], const std::uint8_t *in, std::uint8_t *out,
                                  std::size_t blocks, std::uint8_t *cv)
{
    __m128i k[R + 1];
    load_keys<R>(rk, k);
    // The next block's input xor the first round key is folded into the
    // last round key, so the chain holds only AES rounds.
    const __m128i last_first = _mm_xor_si128(k[R], k[0]);
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cv));
    __m128i x = _mm_xor_si128(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)), k[0]), c);
    for (; blocks > 1; --blocks, in += 16, out += 16) {
        _Pragma("GCC unroll 16") for (unsigned i = 1; i < R; ++i)
            x = _mm_aesenc_si128(x, k[i]);
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16));
        // The result is not ciphertext yet but ciphertext ^ next ^ k[0], which is exactly the
        // starting state of the next block. Xoring next and k[0] back out gives the ciphertext to
        // store.
        x = _mm_aesenclast_si128(x, _mm_xor_si128(last_first, next));
        c = _mm_xor_si128(x, _mm_xor_si128(next, k[0]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), c);
    }
    _Pragma("GCC unroll 16") for (unsigned i = 1; i < R; ++i)
        x = _mm_aesenc_si128(x, k[i]);
    c = _mm_aesenclast_si128(x, k[R]);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), c);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(cv), c);
}

// Decryption needs only ciphertext as chain input, so eight independent blocks go through the
// rounds together and overlap in the processor's pipeline.
template <unsigned R>
CX_AES_TARGET void ni_cbc_decrypt(const std::uint32_t (*rk)[4], const std::uint8_t *in, std::uint8_t *out,
                                  std::size_t blocks, std::uint8_t *cv)
{
    __m128i k[R + 1];
    load_keys<R>(rk, k);
    __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cv));
    constexpr int W = 8;
    for (; blocks >= W; blocks -= W, in += 16 * W, out += 16 * W) {
        // The ciphertext stays in c because it is the xor input for the following block, and
        // storing the output would overwrite it when in and out are the same buffer.
        __m128i c[W], x[W];
        _Pragma("GCC unroll 8") for (int b = 0; b < W; ++b) {
            c[b] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * b));
            x[b] = _mm_xor_si128(c[b], k[0]);
        }
        _Pragma("GCC unroll 16") for (unsigned i = 1; i < R; ++i)
            _Pragma("GCC unroll 8") for (int b = 0; b < W; ++b)
                x[b] = _mm_aesdec_si128(x[b], k[i]);
        _Pragma("GCC unroll 8") for (int b = 0; b < W; ++b)
            x[b] = _mm_aesdeclast_si128(x[b], k[R]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_xor_si128(x[0], prev));
        _Pragma("GCC unroll 8") for (int b = 1; b < W; ++b)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * b), _mm_xor_si128(x[b], c[b - 1]));
        // The last ciphertext of this group chains into the next group, or into the single-block
        // loop.
        prev = c[W - 1];
    }
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_xor_si128(dec1<R>(k, c), prev));
        prev = c;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(cv), prev);
}

#define CX_VAES_TARGET __attribute__((target("vaes,avx2,aes,sse4.1,ssse3")))

// CBC decryption of runs of sixteen blocks, two per register; returns the
// blocks left over.
template <unsigned R>
CX_VAES_TARGET std::size_t vaes_cbc_decrypt(const std::uint32_t (*rk)[4], const std::uint8_t *in, std::uint8_t *out,
                                            std::size_t blocks, std::uint8_t *cv)
{
    __m256i k[R + 1];
    // Both 128-bit halves get the same round key, because each half of a register carries its own
    // block.
    _Pragma("GCC unroll 16") for (unsigned i = 0; i <= R; ++i)
        k[i] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(rk[i])));
    __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cv));
    constexpr int W = 8;
    for (; blocks >= 2 * W; blocks -= 2 * W, in += 32 * W, out += 32 * W) {
        __m256i x[W], p[W];
        _Pragma("GCC unroll 8") for (int b = 0; b < W; ++b)
            x[b] = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 32 * b)), k[0]);
        _Pragma("GCC unroll 16") for (unsigned i = 1; i < R; ++i)
            _Pragma("GCC unroll 8") for (int b = 0; b < W; ++b)
                x[b] = _mm256_aesdec_epi128(x[b], k[i]);
        _Pragma("GCC unroll 8") for (int b = 0; b < W; ++b)
            x[b] = _mm256_aesdeclast_epi128(x[b], k[R]);
        // Each block's previous ciphertext: the input shifted by one block.
        p[0] = _mm256_inserti128_si256(_mm256_castsi128_si256(prev),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(in)), 1);
        // These loads and the one for prev must stay ahead of the stores below, which would
        // destroy the ciphertext when decrypting in place.
        _Pragma("GCC unroll 8") for (int b = 1; b < W; ++b)
            p[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 32 * b - 16));
        prev = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 32 * W - 16));
        _Pragma("GCC unroll 8") for (int b = 0; b < W; ++b)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32 * b), _mm256_xor_si256(x[b], p[b]));
    }
    // Cv now holds the last ciphertext consumed, so the caller can pass the remaining blocks
    // straight to the 128-bit code.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(cv), prev);
    // Clears the upper register halves, which avoids slow transitions when SSE code runs next.
    _mm256_zeroupper();
    return blocks;
}

// Takes the round count at run time and loads each key as it is used, unlike the CBC loops, where
// the count is a template argument. The data pointers need no alignment, but the key rows do.
CX_AES_TARGET void ni_encrypt_block(const std::uint32_t (*rk)[4], unsigned rounds, const std::uint8_t *in,
                                    std::uint8_t *out)
{
    __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)),
                              _mm_load_si128(reinterpret_cast<const __m128i *>(rk[0])));
    for (unsigned i = 1; i < rounds; ++i)
        x = _mm_aesenc_si128(x, _mm_load_si128(reinterpret_cast<const __m128i *>(rk[i])));
    x = _mm_aesenclast_si128(x, _mm_load_si128(reinterpret_cast<const __m128i *>(rk[rounds])));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), x);
}

// Same structure as ni_encrypt_block, but rk must be the decryption schedule.
CX_AES_TARGET void ni_decrypt_block(const std::uint32_t (*rk)[4], unsigned rounds, const std::uint8_t *in,
                                    std::uint8_t *out)
{
    __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)),
                              _mm_load_si128(reinterpret_cast<const __m128i *>(rk[0])));
    for (unsigned i = 1; i < rounds; ++i)
        x = _mm_aesdec_si128(x, _mm_load_si128(reinterpret_cast<const __m128i *>(rk[i])));
    x = _mm_aesdeclast_si128(x, _mm_load_si128(reinterpret_cast<const __m128i *>(rk[rounds])));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), x);
}

#endif

// Gives false on builds for other processors, where the parameter is not read and the portable
// code is used.
inline bool use_aes_ni([[maybe_unused]] const cipher::cpu_features &Features)
{
#ifdef CX_HAVE_AES_NI
    return Features.aes;
#else
    return false;
#endif
}

} // namespace

template class cipher::blockcipher_impl<TCX_rijndael, TCX_blockcipher128>;

TCX_rijndael::~TCX_rijndael()
{
    TCX_rijndael::ClearKeyMaterial();
}

// Both schedules have to go, since the key can be worked out from either. ExpandKey must run again
// before further use.
void TCX_rijndael::ClearKeyMaterial()
{
    Rounds = 0;
    cipher::secure_zero(EncryptionKeys, sizeof EncryptionKeys);
    cipher::secure_zero(DecryptionKeys, sizeof DecryptionKeys);
    TCX_blockcipher128::ClearKeyMaterial();
}

// Accepts at most 256 bits, the size of buf. Shorter keys are padded with zero bytes to the next
// AES size.
void TCX_rijndael::ExpandKey(const void *Key, std::uint32_t KeyBits)
{
    const std::uint32_t len = KeyBits / 8;
    std::uint8_t buf[32] = {};
    cipher::scoped_wipe<decltype(buf)> wipe(buf);
    std::memcpy(buf, Key, len);
    // Up to 16 bytes give 4 key words, 17 to 24 give 6, and 25 or more give 8. A 136-bit key has
    // 17 bytes, so it gets seven zero bytes and runs as a 192-bit key with 12 rounds.
    const unsigned nk = len <= 16 ? 4 : len >= 25 ? 8 : 6;
    Rounds = nk + 6;
    // Sized for the longest schedule: 14 rounds need 15 keys of four words.
    std::uint32_t w[60];
    cipher::scoped_wipe<decltype(w)> wipe_w(w);
    for (unsigned i = 0; i < nk; ++i)
        w[i] = load_le(buf + 4 * i);
    std::uint32_t rcon = 1;
    const unsigned total = 4 * (Rounds + 1);
    for (unsigned i = nk; i < total; ++i) {
        std::uint32_t t = w[i - 1];
        if (i % nk == 0) {
            // In a little-endian word, rotating right by 8 bits moves byte 1 into the row 0
            // position, and the round constant is xored into that row.
            t = sub_word((t >> 8) | (t << 24)) ^ rcon;
            // The constant doubles in the AES field, so 0x80 is followed by 0x1B. A 128-bit key
            // uses ten constants.
            rcon = xtime(static_cast<std::uint8_t>(rcon));
        } else if (nk > 6 && i % nk == 4) {
            // Only 256-bit keys get here, at words 12, 20 and so on: an extra substitution with no
            // rotation or constant.
            t = sub_word(t);
        }
        w[i] = w[i - nk] ^ t;
    }
    std::memcpy(EncryptionKeys, w, 4 * total);
    for (unsigned r = 0; r <= Rounds; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            // Decryption takes the keys in reverse. With 10 rounds, row 1 is encryption row 9
            // after inverse mixing; rows 0 and 10 are copied unchanged, because those two keys are
            // not involved in a round with column mixing.
            const std::uint32_t k = EncryptionKeys[Rounds - r][c];
            DecryptionKeys[r][c] = (r == 0 || r == Rounds) ? k : inv_mix_column(k);
        }
    }
}

void TCX_rijndael::encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
#ifdef CX_HAVE_AES_NI
    if (use_aes_ni(CpuFeatures())) {
        ni_encrypt_block(EncryptionKeys, Rounds, In, Out);
        return;
    }
#endif
    encrypt_portable(EncryptionKeys, Rounds, In, Out);
}

void TCX_rijndael::decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
#ifdef CX_HAVE_AES_NI
    if (use_aes_ni(CpuFeatures())) {
        ni_decrypt_block(DecryptionKeys, Rounds, In, Out);
        return;
    }
#endif
    decrypt_portable(DecryptionKeys, Rounds, In, Out);
}

void TCX_rijndael::cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                      std::uint8_t *Cv) noexcept
{
#ifdef CX_HAVE_AES_NI
    if (use_aes_ni(CpuFeatures())) {
        // Turns the run-time round count into a template argument, so that the round loops can be
        // unrolled.
        switch (Rounds) {
        case 10: ni_cbc_encrypt<10>(EncryptionKeys, In, Out, Blocks, Cv); return;
        case 12: ni_cbc_encrypt<12>(EncryptionKeys, In, Out, Blocks, Cv); return;
        default: ni_cbc_encrypt<14>(EncryptionKeys, In, Out, Blocks, Cv); return;
        }
    }
#endif
    for (; Blocks > 0; --Blocks, In += 16, Out += 16) {
        // Cv doubles as the working block: it takes in the plaintext, is encrypted in place, and
        // is then both the output and the next chain value.
        cipher::modes::xor_block<16>(Cv, Cv, In);
        encrypt_portable(EncryptionKeys, Rounds, Cv, Cv);
        std::memcpy(Out, Cv, 16);
    }
}

void TCX_rijndael::cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                      std::uint8_t *Cv) noexcept
{
#ifdef CX_HAVE_AES_NI
    if (use_aes_ni(CpuFeatures())) {
        // The wide code handles only full groups of sixteen, so shorter runs go directly to the
        // 128-bit code.
        if (CpuFeatures().vaes && Blocks >= 16) {
            std::size_t left;
            switch (Rounds) {
            case 10: left = vaes_cbc_decrypt<10>(DecryptionKeys, In, Out, Blocks, Cv); break;
            case 12: left = vaes_cbc_decrypt<12>(DecryptionKeys, In, Out, Blocks, Cv); break;
            default: left = vaes_cbc_decrypt<14>(DecryptionKeys, In, Out, Blocks, Cv); break;
            }
            // Skips what the wide code finished. With 37 blocks it handles 32 and returns 5, so
            // both pointers move on by 512 bytes.
            In += (Blocks - left) * 16;
            Out += (Blocks - left) * 16;
            Blocks = left;
            if (Blocks == 0)
                return;
        }
        switch (Rounds) {
        case 10: ni_cbc_decrypt<10>(DecryptionKeys, In, Out, Blocks, Cv); return;
        case 12: ni_cbc_decrypt<12>(DecryptionKeys, In, Out, Blocks, Cv); return;
        default: ni_cbc_decrypt<14>(DecryptionKeys, In, Out, Blocks, Cv); return;
        }
    }
#endif
    alignas(16) std::uint8_t ct[16], pt[16];
    for (; Blocks > 0; --Blocks, In += 16, Out += 16) {
        // The ciphertext is copied first, because it becomes the next chain value and writing Out
        // may overwrite In.
        std::memcpy(ct, In, 16);
        decrypt_portable(DecryptionKeys, Rounds, ct, pt);
        cipher::modes::xor_block<16>(Out, pt, Cv);
        std::memcpy(Cv, ct, 16);
    }
    // Wipes the last block's decrypted state from the stack; ct held only ciphertext.
    cipher::secure_zero(pt, sizeof pt);
}

bool TCX_rijndael::SelfTest(const cipher::cpu_features &Features)
{
    struct vec {
        unsigned bits;
        std::uint8_t key[32], plain[16], cipher[16];
    };
    // One vector per key size, so the 10, 12 and 14 round paths are all covered. Key bytes not
    // listed for the two shorter sizes are zero.
    static const vec vectors[3] = {
        {128,
         {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x0A, 0x0B, 0x0C, 0x0D, 0x0F, 0x10, 0x11, 0x12},
         {0x50, 0x68, 0x12, 0xA4, 0x5F, 0x08, 0xC8, 0x89, 0xB9, 0x7F, 0x59, 0x80, 0x03, 0x8B, 0x83, 0x59},
         {0xD8, 0xF5, 0x32, 0x53, 0x82, 0x89, 0xEF, 0x7D, 0x06, 0xB5, 0x06, 0xA4, 0xFD, 0x5B, 0xE9, 0xC9}},
        {192,
         {0xA0, 0xA1, 0xA2, 0xA3, 0xA5, 0xA6, 0xA7, 0xA8, 0xAA, 0xAB, 0xAC, 0xAD,
          0xAF, 0xB0, 0xB1, 0xB2, 0xB4, 0xB5, 0xB6, 0xB7, 0xB9, 0xBA, 0xBB, 0xBC},
         {0x4F, 0x1C, 0x76, 0x9D, 0x1E, 0x5B, 0x05, 0x52, 0xC7, 0xEC, 0xA8, 0x4D, 0xEA, 0x26, 0xA5, 0x49},
         {0xF3, 0x84, 0x72, 0x10, 0xD5, 0x39, 0x1E, 0x23, 0x60, 0x60, 0x8E, 0x5A, 0xCB, 0x56, 0x05, 0x81}},
        {256,
         {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x0A, 0x0B, 0x0C, 0x0D, 0x0F, 0x10, 0x11, 0x12,
          0x14, 0x15, 0x16, 0x17, 0x19, 0x1A, 0x1B, 0x1C, 0x1E, 0x1F, 0x20, 0x21, 0x23, 0x24, 0x25, 0x26},
         {0x5E, 0x25, 0xCA, 0x78, 0xF0, 0xDE, 0x55, 0x80, 0x25, 0x24, 0xD3, 0x8D, 0xA3, 0xFE, 0x44, 0x56},
         {0xE8, 0xB7, 0x2B, 0x4E, 0x8B, 0xE2, 0x43, 0x43, 0x8C, 0x9F, 0xFF, 0x1F, 0x0E, 0x20, 0x58, 0x72}},
    };
    return cipher::check_block_vectors<TCX_rijndael>(vectors, Features);
}
