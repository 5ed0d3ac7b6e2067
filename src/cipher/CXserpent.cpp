/*
 * Encrypts and decrypts 16-byte blocks with Serpent in bitslice form, on four 32-bit words a, b, c
 * and d. ExpandKey fills SubKeys, which the block and CBC functions only read, so it has to run
 * first. The round code is written once as templates over the word type: a plain integer handles
 * one block, a vector one block per lane. cbc_decrypt_blocks uses this to work through runs of
 * sixteen, then four, then single blocks, handing the chaining value from stage to stage in a
 * local cv.
 */
#include "cipher/CXserpent.h"

#include <cstring>

#include "cipher/byte_order.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define CX_HAVE_AVX2 1
#endif

// Forced inlining compiles the shared templates with the target options of their caller, so
// decrypt_words becomes AVX2 code inside cbc_decrypt16_avx2.
#define CX_SERPENT_INLINE __attribute__((always_inline)) inline

// The lane types only pass through always-inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

#include "cipher/CXserpent_sboxes.inc"

// Four and eight 32-bit lanes: one block per lane in bitslice form.
typedef std::uint32_t v4u __attribute__((vector_size(16)));
typedef std::uint32_t v8u __attribute__((vector_size(32)));
// Two sets of eight lanes: the compiler interleaves their instructions.
typedef std::uint32_t v16u __attribute__((vector_size(64)));

// Rotates each lane on its own when W is a vector. n must stay within 1 to 31, since 0 would shift
// by 32, which is undefined.
template <class W>
CX_SERPENT_INLINE W rol(W x, int n)
{
    return (x << n) | (x >> (32 - n));
}

template <class W>
CX_SERPENT_INLINE W ror(W x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Linear transformation between S-box layers. The order matters: b and d mix in a and c after
// their first rotation, then a and c mix in the rotated b and d. The terms a << 3 and b << 7 are
// shifts that drop the top bits, not rotations.
template <class W>
CX_SERPENT_INLINE void lt(W &a, W &b, W &c, W &d)
{
    a = rol(a, 13);
    c = rol(c, 3);
    b ^= a ^ c;
    d ^= c ^ (a << 3);
    b = rol(b, 1);
    d = rol(d, 7);
    a ^= b ^ d;
    c ^= d ^ (b << 7);
    a = rol(a, 5);
    c = rol(c, 22);
}

// Undoes lt by taking its steps backwards. An xor cancels only while the words it mixes in hold
// the values they had in lt, so c and a are restored before b and d are rotated back.
template <class W>
CX_SERPENT_INLINE void ilt(W &a, W &b, W &c, W &d)
{
    c = ror(c, 22);
    a = ror(a, 5);
    c ^= d ^ (b << 7);
    a ^= b ^ d;
    d = ror(d, 7);
    b = ror(b, 1);
    d ^= c ^ (a << 3);
    b ^= a ^ c;
    c = ror(c, 3);
    a = ror(a, 13);
}

// k points at the four words of one round key. With vector words each scalar applies to all lanes,
// so blocks processed together share one key.
template <class W>
CX_SERPENT_INLINE void kx(W &a, W &b, W &c, W &d, const std::uint32_t *k)
{
    a ^= k[0];
    b ^= k[1];
    c ^= k[2];
    d ^= k[3];
}

// Runs 32 rounds, eight per pass because the S-boxes repeat after s7. In the pass with g = 8, for
// example, s2 serves round 10 with the key at K + 40.
template <class W>
CX_SERPENT_INLINE void encrypt_words(const std::uint32_t *K, W &a, W &b, W &c, W &d)
{
#define CX_E(S, r)                 \
    kx(a, b, c, d, K + 4 * (r));   \
    S(a, b, c, d);                 \
    lt(a, b, c, d);
#define CX_E8(base)                \
    CX_E(s0, base + 0)             \
    CX_E(s1, base + 1)             \
    CX_E(s2, base + 2)             \
    CX_E(s3, base + 3)             \
    CX_E(s4, base + 4)             \
    CX_E(s5, base + 5)             \
    CX_E(s6, base + 6)
    _Pragma("GCC unroll 4") for (int g = 0; g < 32; g += 8) {
        CX_E8(g)
        kx(a, b, c, d, K + 4 * (g + 7));
        s7(a, b, c, d);
        // Round 31 has no lt; the 33rd round key at K + 128 is mixed in instead.
        if (g < 24)
            lt(a, b, c, d);
    }
    kx(a, b, c, d, K + 128);
#undef CX_E8
#undef CX_E
}

template <class W>
CX_SERPENT_INLINE void decrypt_words(const std::uint32_t *K, W &a, W &b, W &c, W &d)
{
#define CX_D(S, r)                 \
    ilt(a, b, c, d);               \
    S(a, b, c, d);                 \
    kx(a, b, c, d, K + 4 * (r));
    kx(a, b, c, d, K + 128);
    _Pragma("GCC unroll 4") for (int g = 24; g >= 0; g -= 8) {
        // Round 31 was encrypted without lt, so nothing is undone at g = 24. In the later passes
        // this reverses the lt that followed s7 in rounds 23, 15 and 7.
        if (g < 24)
            ilt(a, b, c, d);
        si7(a, b, c, d);
        kx(a, b, c, d, K + 4 * (g + 7));
        CX_D(si6, g + 6)
        CX_D(si5, g + 5)
        CX_D(si4, g + 4)
        CX_D(si3, g + 3)
        CX_D(si2, g + 2)
        CX_D(si1, g + 1)
        CX_D(si0, g + 0)
    }
#undef CX_D
}

using cipher::load_le;
using cipher::store_le;

// CBC decryption of four blocks in the lanes of one vector per word.
void cbc_decrypt4(const std::uint32_t *K, const std::uint8_t *In, std::uint8_t *Out, std::uint32_t *cv)
{
    std::uint32_t w[4][4];
    // The copy lets Out be the same buffer as In: the original ciphertext is still needed for the
    // xor after decryption.
    std::memcpy(w, In, 64);
    v4u a = {w[0][0], w[1][0], w[2][0], w[3][0]};
    v4u b = {w[0][1], w[1][1], w[2][1], w[3][1]};
    v4u c = {w[0][2], w[1][2], w[2][2], w[3][2]};
    v4u d = {w[0][3], w[1][3], w[2][3], w[3][3]};
    decrypt_words(K, a, b, c, d);
    std::uint32_t p[4][4];
    for (int i = 0; i < 4; ++i) {
        p[i][0] = a[i];
        p[i][1] = b[i];
        p[i][2] = c[i];
        p[i][3] = d[i];
    }
    // Block 0 chains to the ciphertext before this group, blocks 1 to 3 to their predecessors in
    // w. cv then takes w[3] for the next group.
    for (int k = 0; k < 4; ++k)
        p[0][k] ^= cv[k];
    for (int i = 1; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            p[i][k] ^= w[i - 1][k];
    std::memcpy(cv, w[3], 16);
    std::memcpy(Out, p, 64);
    cipher::secure_zero(p, sizeof p);
}

#ifdef CX_HAVE_AVX2
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// 4x4 transpose of 32-bit words inside each 128-bit half.
inline void transpose(__m256i &x0, __m256i &x1, __m256i &x2, __m256i &x3)
{
    // The first step interleaves x0 with x1 and x2 with x3, the second joins the pairs, so x0 ends
    // with word 0 of all four inputs. A second run restores the old layout, which is why store8
    // uses the same function.
    const __m256i t0 = _mm256_unpacklo_epi32(x0, x1);
    const __m256i t1 = _mm256_unpacklo_epi32(x2, x3);
    const __m256i t2 = _mm256_unpackhi_epi32(x0, x1);
    const __m256i t3 = _mm256_unpackhi_epi32(x2, x3);
    x0 = _mm256_unpacklo_epi64(t0, t1);
    x1 = _mm256_unpackhi_epi64(t0, t1);
    x2 = _mm256_unpacklo_epi64(t2, t3);
    x3 = _mm256_unpackhi_epi64(t2, t3);
}

// Loads eight blocks in bitslice form: after the transpose the low halves
// hold blocks 0, 2, 4, 6 and the high halves 1, 3, 5, 7.
inline void load8(const std::uint8_t *In, __m256i &x0, __m256i &x1, __m256i &x2, __m256i &x3)
{
    x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(In));
    x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(In + 32));
    x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(In + 64));
    x3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(In + 96));
    transpose(x0, x1, x2, x3);
}

// Stores eight decrypted blocks xored with their previous ciphertexts (the
// input shifted by one block; Prev is the block before In).
inline void store8(const std::uint8_t *In, std::uint8_t *Out, __m128i Prev, __m256i x0, __m256i x1, __m256i x2,
                   __m256i x3)
{
    transpose(x0, x1, x2, x3);
    // After the transpose x0 holds blocks 0 and 1, so it needs Prev and ciphertext block 0; x1
    // holds blocks 2 and 3 and needs ciphertext blocks 1 and 2, found at In + 16. All four are
    // loaded before the first store because Out may be In.
    const __m256i p0 = _mm256_inserti128_si256(_mm256_castsi128_si256(Prev),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i *>(In)), 1);
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(In + 16));
    const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(In + 48));
    const __m256i p3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(In + 80));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(Out), _mm256_xor_si256(x0, p0));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(Out + 32), _mm256_xor_si256(x1, p1));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(Out + 64), _mm256_xor_si256(x2, p2));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(Out + 96), _mm256_xor_si256(x3, p3));
}

inline v16u join(__m256i lo, __m256i hi)
{
    v16u r;
    std::memcpy(&r, &lo, 32);
    std::memcpy(reinterpret_cast<char *>(&r) + 32, &hi, 32);
    return r;
}

inline void split(const v16u &v, __m256i &lo, __m256i &hi)
{
    std::memcpy(&lo, &v, 32);
    std::memcpy(&hi, reinterpret_cast<const char *>(&v) + 32, 32);
}

// CBC decryption of runs of sixteen blocks; returns the blocks left over.
std::size_t cbc_decrypt16_avx2(const std::uint32_t *K, const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                               std::uint32_t *cv)
{
    // prev carries the last ciphertext block from run to run. With fewer than sixteen blocks the
    // loop is skipped and cv keeps its value.
    __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cv));
    for (; Blocks >= 16; Blocks -= 16, In += 256, Out += 256) {
        __m256i a0, b0, c0, d0, a1, b1, c1, d1;
        load8(In, a0, b0, c0, d0);
        load8(In + 128, a1, b1, c1, d1);
        v16u a = join(a0, a1), b = join(b0, b1), c = join(c0, c1), d = join(d0, d1);
        decrypt_words(K, a, b, c, d);
        split(a, a0, a1);
        split(b, b0, b1);
        split(c, c0, c1);
        split(d, d0, d1);
        // Everything is read before anything is written (in place).
        const __m128i mid = _mm_loadu_si128(reinterpret_cast<const __m128i *>(In + 112));
        // When Out equals In, the first store8 overwrites bytes 128 to 255, including this block,
        // which the next run chains from.
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(In + 240));
        store8(In + 128, Out + 128, mid, a1, b1, c1, d1);
        store8(In, Out, prev, a0, b0, c0, d0);
        prev = next;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(cv), prev);
    // Clears the upper register halves so that SSE code running afterwards avoids a transition
    // penalty.
    _mm256_zeroupper();
    return Blocks;
}

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

} // namespace

// Emits the base template's members here; the extern declaration in the header stops other sources
// from instantiating them implicitly.
template class cipher::blockcipher_impl<TCX_serpent, TCX_blockcipher128>;

TCX_serpent::~TCX_serpent()
{
    TCX_serpent::ClearKeyMaterial();
}

void TCX_serpent::ClearKeyMaterial()
{
    cipher::secure_zero(SubKeys, sizeof SubKeys);
    TCX_blockcipher128::ClearKeyMaterial();
}

// KeyBits must not exceed 256, since buf holds 32 bytes; KeyBits / 8 bytes are read from Key.
void TCX_serpent::ExpandKey(const void *Key, std::uint32_t KeyBits)
{
    std::uint8_t buf[32] = {};
    cipher::scoped_wipe<decltype(buf)> wipe(buf);
    std::memcpy(buf, Key, KeyBits / 8);
    std::uint32_t w[140];
    cipher::scoped_wipe<decltype(w)> wipe_w(w);
    for (int i = 0; i < 8; ++i)
        w[i] = load_le(buf + 4 * i);
    // A single 1 bit follows a shorter key: bit 0 of w[4] for 128 bits, bit 0 of w[6] for 192. A
    // full key takes none, and w[8] is not yet set here.
    if (KeyBits < 256)
        w[KeyBits / 32] |= 1u << (KeyBits % 32);
    // Fills w[8] to w[139], each from four of the eight words before it. The first eight words are
    // just the padded key; the other 132 feed the round keys.
    for (int i = 0; i < 132; ++i) {
        const std::uint32_t t = w[i] ^ w[i + 3] ^ w[i + 5] ^ w[i + 7] ^ 0x9E3779B9u ^ static_cast<std::uint32_t>(i);
        w[i + 8] = (t << 11) | (t >> 21);
    }
    for (int i = 0; i < 33; ++i) {
        std::uint32_t a = w[8 + 4 * i], b = w[9 + 4 * i], c = w[10 + 4 * i], d = w[11 + 4 * i];
        // The S-boxes count down from s3: i = 0 gives 35 % 8 = 3, i = 3 gives 0, i = 4 gives 7 and
        // i = 32 gives 3 again. Starting at 35 keeps the operand positive up to the last i.
        switch ((35 - i) % 8) {
        case 0: s0(a, b, c, d); break;
        case 1: s1(a, b, c, d); break;
        case 2: s2(a, b, c, d); break;
        case 3: s3(a, b, c, d); break;
        case 4: s4(a, b, c, d); break;
        case 5: s5(a, b, c, d); break;
        case 6: s6(a, b, c, d); break;
        default: s7(a, b, c, d); break;
        }
        SubKeys[4 * i] = a;
        SubKeys[4 * i + 1] = b;
        SubKeys[4 * i + 2] = c;
        SubKeys[4 * i + 3] = d;
    }
}

// All four words are read before the first is stored, so Out may be the same buffer as In.
void TCX_serpent::encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
    std::uint32_t a = load_le(In), b = load_le(In + 4), c = load_le(In + 8), d = load_le(In + 12);
    encrypt_words(SubKeys, a, b, c, d);
    store_le(Out, a);
    store_le(Out + 4, b);
    store_le(Out + 8, c);
    store_le(Out + 12, d);
}

void TCX_serpent::decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
    std::uint32_t a = load_le(In), b = load_le(In + 4), c = load_le(In + 8), d = load_le(In + 12);
    decrypt_words(SubKeys, a, b, c, d);
    store_le(Out, a);
    store_le(Out + 4, b);
    store_le(Out + 8, c);
    store_le(Out + 12, d);
}

// With AVX2, 23 blocks split into one run of sixteen, one group of four and three single blocks.
// Parallel work is possible because each block needs only ciphertext that is already there, not
// the previous plaintext.
void TCX_serpent::cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                     std::uint8_t *Cv) noexcept
{
    std::uint32_t cv[4];
    std::memcpy(cv, Cv, 16);
#ifdef CX_HAVE_AVX2
    if (CpuFeatures().avx2) {
        const std::size_t left = cbc_decrypt16_avx2(SubKeys, In, Out, Blocks, cv);
        In += (Blocks - left) * 16;
        Out += (Blocks - left) * 16;
        Blocks = left;
    }
#endif
    for (; Blocks >= 4; Blocks -= 4, In += 64, Out += 64)
        cbc_decrypt4(SubKeys, In, Out, cv);
    for (; Blocks > 0; --Blocks, In += 16, Out += 16) {
        // c keeps the ciphertext, which is the next chaining value and may be overwritten through
        // Out.
        std::uint32_t c[4], p[4];
        std::memcpy(c, In, 16);
        std::uint32_t a = c[0], b = c[1], cc = c[2], d = c[3];
        decrypt_words(SubKeys, a, b, cc, d);
        p[0] = a ^ cv[0];
        p[1] = b ^ cv[1];
        p[2] = cc ^ cv[2];
        p[3] = d ^ cv[3];
        std::memcpy(Out, p, 16);
        std::memcpy(cv, c, 16);
    }
    std::memcpy(Cv, cv, 16);
}

// Encrypts the same plaintext under a key of each size. The 128-bit and 192-bit keys go through
// the padding step in ExpandKey, the 256-bit key skips it.
bool TCX_serpent::SelfTest(const cipher::cpu_features &Features)
{
    struct vec {
        unsigned bits;
        std::uint8_t key[32], plain[16], cipher[16];
    };
    static const vec vectors[3] = {
        {128,
         {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00},
         {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01},
         {0xD5, 0xBA, 0xA0, 0x0A, 0x4B, 0xB9, 0xD8, 0xA7, 0xC9, 0x81, 0xC8, 0xDC, 0x90, 0xD8, 0x9D, 0x92}},
        {192,
         {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0xFF, 0xEE, 0xDD, 0xCC,
          0xBB, 0xAA, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00},
         {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01},
         {0xDA, 0x86, 0x08, 0x42, 0xB7, 0x20, 0x80, 0x2B, 0xF4, 0x04, 0xA4, 0xC7, 0x10, 0x34, 0x87, 0x9A}},
        {256,
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
          0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00},
         {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01},
         {0x93, 0xDF, 0x9A, 0x3C, 0xAF, 0xE3, 0x87, 0xBD, 0x99, 0x9E, 0xEB, 0xE3, 0x93, 0xA1, 0x7F, 0xCA}},
    };
    return cipher::check_block_vectors<TCX_serpent>(vectors, Features);
}
