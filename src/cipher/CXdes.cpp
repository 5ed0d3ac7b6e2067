/*
 * Implements DES and triple DES, with one code path for single blocks and small groups and another
 * that decrypts 256 CBC blocks at a time. Tables built at compile time merge the S-boxes with the
 * permutations, and the half blocks stay in expanded form through all rounds. Key setup turns the
 * key into three schedules, then lays them out as two lists of 48 round keys, one per direction,
 * so that encryption and decryption run the same round code. The CBC functions carry the chain
 * value in Cv from call to call.
 */
#include "cipher/CXdes.h"

#include <array>
#include <cstring>

#include "cipher/byte_order.h"

#ifndef CX_DES_WAYS
// Number of blocks that CBC decryption interleaves in the table path. It can be set from the
// build; des_rounds asks for its block loops to be unrolled up to 4 times.
#define CX_DES_WAYS 3
#endif

namespace {

// ---------------------------------------------------------------- tables

constexpr std::uint8_t sbox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1, 8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0, 1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4, 13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7, 0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0, 11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5, 2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8,  11, 5, 6,  15,
     0,  3,  4,  7, 2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1, 3,  14,
     5,  2,  8,  4, 3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9, 10, 4,  5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0, 11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2, 12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8, 13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7, 4,  9,
     1,  10, 14, 3,  5,  12, 2, 15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0,  5,  9,  2,  6,  11, 13, 8, 1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// The permutation tables count bits from 1, with 1 as the most significant, and entry j names the
// source of output bit j + 1. Code that indexes with them therefore subtracts 1.
constexpr std::uint8_t perm_p[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                     2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr std::uint8_t perm_ip[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                      62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                      57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                      61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// No multiple of 8 appears here, so the lowest bit of each key byte, the parity bit, has no effect
// on the schedule.
constexpr std::uint8_t perm_pc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                       10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                       63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                       14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::uint8_t perm_pc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                       26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                       51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::uint8_t perm_e[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                     12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                     22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

// The shifts add up to 28, the length of each key half, so after round 16 both halves are back
// where they started.
constexpr std::uint8_t key_shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S-box i with the permutation P folded in, indexed by its 6 input bits.
constexpr std::array<std::array<std::uint32_t, 64>, 8> make_sp()
{
    std::array<std::array<std::uint32_t, 64>, 8> sp{};
    for (int i = 0; i < 8; ++i) {
        for (int v = 0; v < 64; ++v) {
            // The outer two input bits choose the row, the middle four the column. For i = 0 and v
            // = 27 (011011) the row is 1, the column 13 and the S-box value 5.
            const int row = ((v >> 4) & 2) | (v & 1);
            const int col = (v >> 1) & 15;
            // Puts the four output bits where S-box i belongs in the 32-bit word, S-box 0 at the
            // top. The 5 of the example becomes 0x50000000, and the permutation below turns that
            // into 0x00008002.
            const std::uint32_t s = static_cast<std::uint32_t>(sbox[i][row * 16 + col]) << (28 - 4 * i);
            std::uint32_t out = 0;
            for (int j = 0; j < 32; ++j) {
                if (s & (1u << (32 - perm_p[j])))
                    out |= 1u << (31 - j);
            }
            sp[i][v] = out;
        }
    }
    return sp;
}

constexpr std::uint32_t rotr_c(std::uint32_t x, int n)
{
    // The mask also maps negative counts: expand() passes -1 for its last group, which becomes 31.
    // Zero is handled apart because a shift by 32 is undefined.
    n &= 31;
    return n == 0 ? x : (x >> n) | (x << (32 - n));
}

// The expansion E of a half block, one 6-bit group per byte: byte i holds
// the input of S-box i. E is a copy of bits, so E(a xor b) = E(a) xor E(b)
// and the halves can stay expanded through all rounds.
constexpr std::uint64_t expand(std::uint32_t r)
{
    // Each group takes four bits of the half and one neighbour on either side, wrapping round at
    // the ends. For r = 1 the lowest bit lands in group 0 as 0x20 and in group 7 as 0x02, giving
    // 0x0200000000000020.
    std::uint64_t x = 0;
    for (int i = 0; i < 8; ++i)
        x |= std::uint64_t{rotr_c(r, 27 - 4 * i) & 0x3F} << (8 * i);
    return x;
}

// Back from the expanded form: the middle four bits of each group.
constexpr std::uint32_t compress(std::uint64_t x)
{
    // The outer bits of a group are copies of its neighbours' bits and can be dropped. From
    // 0x0200000000000020, group 7 gives 1 and group 0 gives 0, so the result is 1 again.
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        r |= static_cast<std::uint32_t>((x >> (8 * i + 1)) & 0xF) << (28 - 4 * i);
    return r;
}

// S-box i and P with the result expanded.
constexpr std::array<std::array<std::uint64_t, 64>, 8> make_sp_expanded()
{
    const auto sp = make_sp();
    std::array<std::array<std::uint64_t, 64>, 8> t{};
    for (int i = 0; i < 8; ++i)
        for (int v = 0; v < 64; ++v)
            t[i][v] = expand(sp[i][v]);
    return t;
}
// 8 x 64 entries of 8 bytes, 4 KiB in all. Each entry is already in the form of the other half, so
// a round needs lookups and xors but no bit permutation.
alignas(64) constexpr auto spx = make_sp_expanded();

// A 64-bit permutation (bit 1 = most significant) as sixteen nibble tables
// (4 KiB together, so they share the first-level cache with the S-boxes).
constexpr std::array<std::array<std::uint64_t, 16>, 16> make_perm_tables(const std::uint8_t *perm)
{
    std::array<std::array<std::uint64_t, 16>, 16> t{};
    for (int j = 0; j < 64; ++j) {
        // For the first entry of perm_ip, 58, src is 57, nibble 14 and bit 2: every v with bit 2
        // set in table 14 contributes the top output bit.
        const int src = perm[j] - 1;     // 0 = most significant bit
        const int nibble = src / 4;
        const int bit = 3 - src % 4;
        for (int v = 0; v < 16; ++v) {
            if (v & (1 << bit))
                t[nibble][v] |= std::uint64_t{1} << (63 - j);
        }
    }
    return t;
}

constexpr std::array<std::uint8_t, 64> inverse_ip()
{
    std::array<std::uint8_t, 64> fp{};
    // Inverts the table by swapping index and value. perm_ip[0] is 58, so fp[57] becomes 1 and bit
    // 1 returns to position 58.
    for (int j = 0; j < 64; ++j)
        fp[perm_ip[j] - 1] = static_cast<std::uint8_t>(j + 1);
    return fp;
}
constexpr auto perm_fp = inverse_ip();

alignas(64) constexpr auto ip_tab = make_perm_tables(perm_ip);
alignas(64) constexpr auto fp_tab = make_perm_tables(perm_fp.data());

inline std::uint64_t permute(const std::array<std::array<std::uint64_t, 16>, 16> &t, std::uint64_t x)
{
    // Each source bit lies in exactly one nibble, so the sixteen partial results never overlap and
    // can be joined with OR.
    std::uint64_t r = 0;
    _Pragma("GCC unroll 16") for (int n = 0; n < 16; ++n)
        r |= t[n][(x >> (60 - 4 * n)) & 15];
    return r;
}

using cipher::load_be64;
using cipher::store_be64;

// One round on expanded halves: L xor f(R); K points at the two words of
// one round key (the eight 6-bit subkeys, one per byte). L joins the xor
// tree early so that the round's latency ends three xors after the loads.
inline std::uint64_t des_round(std::uint64_t l, std::uint64_t r, const std::uint32_t *K)
{
    std::uint64_t k;
    // The schedule was written with memcpy from a 64-bit value, so reading it back the same way
    // gives that value on either byte order.
    std::memcpy(&k, K, 8);
    // Every byte of r and of k must stay below 64. The masks below keep 8 bits, so a larger byte
    // would index past the 64 entries of its table.
    const std::uint64_t w = r ^ k;
    const std::uint64_t a = spx[0][w & 255] ^ spx[1][(w >> 8) & 255];
    const std::uint64_t b = spx[2][(w >> 16) & 255] ^ spx[3][(w >> 24) & 255];
    const std::uint64_t c = spx[4][(w >> 32) & 255] ^ spx[5][(w >> 40) & 255];
    const std::uint64_t d = spx[6][(w >> 48) & 255] ^ spx[7][w >> 56];
    return ((l ^ a) ^ d) ^ (b ^ c);
}

// Sixteen rounds on NB blocks at once; leaves L, R unswapped.
template <int NB>
inline void des_rounds(std::uint64_t *L, std::uint64_t *R, const std::uint32_t *K)
{
    // Does two rounds per turn with L and R trading roles, which saves the swap after each round.
    // K moves on by 4 words, two per round, so one pass uses 32 words. Going through all blocks
    // within a round lets their independent lookups overlap.
    _Pragma("GCC unroll 8") for (int r = 0; r < 16; r += 2, K += 4) {
        _Pragma("GCC unroll 4") for (int b = 0; b < NB; ++b)
            L[b] = des_round(L[b], R[b], K);
        _Pragma("GCC unroll 4") for (int b = 0; b < NB; ++b)
            R[b] = des_round(R[b], L[b], K + 2);
    }
}

// Three DES passes (48 rounds) between one initial and one final permutation.
template <int NB>
inline void triple(const std::uint32_t *K, std::uint64_t *blocks)
{
    std::uint64_t L[NB], R[NB];
    for (int b = 0; b < NB; ++b) {
        const std::uint64_t x = permute(ip_tab, blocks[b]);
        L[b] = expand(static_cast<std::uint32_t>(x >> 32));
        R[b] = expand(static_cast<std::uint32_t>(x));
    }
    // The final permutation of one pass and the initial one of the next cancel out, so neither is
    // computed. What remains is the swap of halves at the end of DES, made by passing L and R in
    // exchanged order to the middle pass.
    des_rounds<NB>(L, R, K);
    des_rounds<NB>(R, L, K + 32);
    des_rounds<NB>(L, R, K + 64);
    // The last pass leaves its halves unswapped too, so R forms the high word.
    for (int b = 0; b < NB; ++b)
        blocks[b] = permute(fp_tab, (std::uint64_t{compress(R[b])} << 32) | compress(L[b]));
}

inline void single(const std::uint32_t *K, const std::uint8_t *In, std::uint8_t *Out)
{
    const std::uint64_t x = permute(ip_tab, load_be64(In));
    std::uint64_t L = expand(static_cast<std::uint32_t>(x >> 32)), R = expand(static_cast<std::uint32_t>(x));
    des_rounds<1>(&L, &R, K);
    store_be64(Out, permute(fp_tab, (std::uint64_t{compress(R)} << 32) | compress(L)));
}

// Round keys of one schedule in reverse order.
void reverse_rounds(const std::uint32_t *K, std::uint32_t *Out)
{
    // Reverses the rounds but keeps the two words of each round key in order: Out[0] and Out[1]
    // come from K[30] and K[31]. Out must not overlap K, since early writes would destroy keys
    // still to be read.
    for (int r = 0; r < 16; ++r) {
        Out[2 * r] = K[2 * (15 - r)];
        Out[2 * r + 1] = K[2 * (15 - r) + 1];
    }
}

// ---------------------------------------------------------------- bitslice

// CBC decryption of 256 blocks at once in bitslice form: every DES bit of
// the 256 blocks is one 256-bit register, the S-boxes are boolean formulas
// and the permutations are only a choice of registers.
#if defined(__x86_64__)
#define CX_DES_BITSLICE 1
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

#define CX_DES_INLINE __attribute__((always_inline)) inline

// Four lanes of 64 bits, each lane carrying one bit from each of 64 blocks. The code in this
// target region needs a processor with AVX2, so callers test for it first.
typedef unsigned long long v4q __attribute__((vector_size(32)));

#include "cipher/CXdes_sboxes.inc"

constexpr std::array<std::uint8_t, 32> inverse_p()
{
    std::array<std::uint8_t, 32> inv{};
    for (int j = 0; j < 32; ++j)
        inv[perm_p[j] - 1] = static_cast<std::uint8_t>(j);
    return inv;
}
// perm_p[0] is 16, so S-box output bit 15, counted from 0, goes to half bit 0.
constexpr auto p_target = inverse_p();  // S-box output bit m goes to half bit p_target[m]

CX_DES_INLINE v4q splat(unsigned long long x) { return v4q{x, x, x, x}; }

// One step of the 64 x 64 bit transpose in each of the four lanes.
template <int J>
CX_DES_INLINE void transpose_step(v4q *A, unsigned long long mask)
{
    const v4q m = splat(mask);
    // Visits just the indexes whose bit J is clear: 0 to 31 for J = 32, and 0, 2, 4 and so on for
    // J = 1. Each turn exchanges the low J bits of every group in A[k] with the high J bits of the
    // matching group in A[k + J].
    _Pragma("GCC unroll 64") for (int k = 0; k < 64; k = ((k | J) + 1) & ~J) {
        const v4q t = (A[k] ^ (A[k + J] >> J)) & m;
        A[k] ^= t;
        A[k + J] ^= t << J;
    }
}

// Afterwards A[i] bit (63 - r) is what A[r] bit (63 - i) was: with rows
// read big-endian, A[i] holds DES bit i + 1 of every block. Its own inverse.
CX_DES_INLINE void transpose64(v4q *A)
{
    transpose_step<32>(A, 0x00000000FFFFFFFFull);
    transpose_step<16>(A, 0x0000FFFF0000FFFFull);
    transpose_step<8>(A, 0x00FF00FF00FF00FFull);
    transpose_step<4>(A, 0x0F0F0F0F0F0F0F0Full);
    transpose_step<2>(A, 0x3333333333333333ull);
    transpose_step<1>(A, 0x5555555555555555ull);
}

// L ^= f(R) for one round; Keys holds the 48 key bits as all-zero or
// all-one masks.
CX_DES_INLINE void bitslice_round(v4q *L, const v4q *R, const unsigned long long *Keys)
{
    const v4q ones = splat(~0ull);
// The expansion costs nothing here, because it only selects registers: input 0 reads R[31] and
// input 47 reads R[0].
#define CX_IN(k) (R[perm_e[k] - 1] ^ splat(Keys[k]))
#define CX_SBOX(i)                                                                                       \
    des_sbox##i(CX_IN(6 * i), CX_IN(6 * i + 1), CX_IN(6 * i + 2), CX_IN(6 * i + 3), CX_IN(6 * i + 4),       \
                CX_IN(6 * i + 5), ones, L[p_target[4 * i]], L[p_target[4 * i + 1]], L[p_target[4 * i + 2]], \
                L[p_target[4 * i + 3]]);
    CX_SBOX(0) CX_SBOX(1) CX_SBOX(2) CX_SBOX(3) CX_SBOX(4) CX_SBOX(5) CX_SBOX(6) CX_SBOX(7)
#undef CX_SBOX
#undef CX_IN
}

// Decrypts the 256 blocks at In into Out (CBC); Cv is the previous
// ciphertext block and becomes the last one of In.
__attribute__((noinline)) void bitslice_cbc_decrypt256(const unsigned long long (*Keys)[48], const std::uint8_t *In,
                                                       std::uint8_t *Out, std::uint64_t &Cv)
{
    alignas(32) v4q S[64];
    alignas(32) v4q half[2][32];
    // Block n goes to row n % 64 of lane n / 64. Block 130, for example, is lane 2 of S[2].
    for (int r = 0; r < 64; ++r)
        S[r] = v4q{load_be64(In + 8 * r), load_be64(In + 8 * (64 + r)), load_be64(In + 8 * (128 + r)),
                   load_be64(In + 8 * (192 + r))};
    transpose64(S);
    // After the transpose a permutation of bits is a choice of registers, so the initial
    // permutation is plain copying.
    for (int j = 0; j < 32; ++j) {
        half[0][j] = S[perm_ip[j] - 1];
        half[1][j] = S[perm_ip[32 + j] - 1];
    }
    v4q *a = half[0], *b = half[1];
    for (int stage = 0; stage < 3; ++stage) {
        // Swapping the pointers stands in for swapping the halves. After 16 swaps a and b hold the
        // left and right halves of the last round.
        for (int r = 0; r < 16; ++r) {
            bitslice_round(a, b, Keys[16 * stage + r]);
            std::swap(a, b);
        }
        // The extra swap produces the pre-output order, right half first, which is what the next
        // stage takes as its input without any permutation between.
        std::swap(a, b);
    }
    // Pre-output (a, b), then the final permutation.
    for (int j = 0; j < 64; ++j) {
        const int src = perm_fp[j] - 1;
        S[j] = src < 32 ? a[src] : b[src - 32];
    }
    transpose64(S);
    // Saved before anything is written, since Out may be the same buffer as In and the last
    // ciphertext block would then be overwritten.
    const std::uint64_t next = load_be64(In + 8 * 255);
    // Runs from the last block down so that decryption in place works: block blk needs ciphertext
    // blk - 1, and up to then only blocks above blk have been overwritten.
    for (int blk = 255; blk >= 0; --blk) {
        const v4q &row = S[blk & 63];
        const std::uint64_t p = row[blk >> 6];
        const std::uint64_t prev = blk ? load_be64(In + 8 * (blk - 1)) : Cv;
        store_be64(Out + 8 * blk, p ^ prev);
    }
    Cv = next;
    // These arrays hold plaintext and intermediate cipher state in bit form, so they are wiped
    // before the stack is released.
    cipher::secure_zero(S, sizeof S);
    cipher::secure_zero(half, sizeof half);
}

#pragma GCC diagnostic pop
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

} // namespace

// ---------------------------------------------------------------- single DES

void des_key_schedule(const std::uint8_t *Key, des_schedule &Schedule) noexcept
{
    // One byte per key bit, most significant first, so that the tables can pick bits by index.
    std::uint8_t bits[64];
    for (int i = 0; i < 64; ++i)
        bits[i] = (Key[i / 8] >> (7 - i % 8)) & 1;
    std::uint8_t cd[56];
    for (int i = 0; i < 56; ++i)
        cd[i] = bits[perm_pc1[i] - 1];
    for (int round = 0; round < 16; ++round) {
        // Rotates both 28-bit halves left by one place per turn. They rotate separately, so the
        // first bit of each is saved and put back at its own end, 27 and 55.
        for (int s = 0; s < key_shifts[round]; ++s) {
            const std::uint8_t c0 = cd[0], d0 = cd[28];
            std::memmove(cd, cd + 1, 27);
            cd[27] = c0;
            std::memmove(cd + 28, cd + 29, 27);
            cd[55] = d0;
        }
        std::uint32_t six[8] = {};
        // Shifting left makes the first bit chosen for an S-box the highest of its six. The
        // expansion and the bitslice key masks rely on the same order.
        for (int i = 0; i < 48; ++i)
            six[i / 6] = (six[i / 6] << 1) | cd[perm_pc2[i] - 1];
        // Byte i of the round key's 64 bits is the subkey of S-box i.
        const std::uint64_t k = std::uint64_t{six[0]} | std::uint64_t{six[1]} << 8 | std::uint64_t{six[2]} << 16 |
                                std::uint64_t{six[3]} << 24 | std::uint64_t{six[4]} << 32 |
                                std::uint64_t{six[5]} << 40 | std::uint64_t{six[6]} << 48 |
                                std::uint64_t{six[7]} << 56;
        std::memcpy(&Schedule.k[2 * round], &k, 8);
        cipher::secure_zero(six, sizeof six);
    }
    cipher::secure_zero(bits, sizeof bits);
    cipher::secure_zero(cd, sizeof cd);
}

void des_encrypt_block(const des_schedule &Schedule, const std::uint8_t *In, std::uint8_t *Out) noexcept
{
    single(Schedule.k, In, Out);
}

void des_decrypt_block(const des_schedule &Schedule, const std::uint8_t *In, std::uint8_t *Out) noexcept
{
    // Decryption is the same sixteen rounds with the keys in reverse order. The reversed copy is
    // made anew on each call and wiped afterwards.
    std::uint32_t rev[32];
    reverse_rounds(Schedule.k, rev);
    single(rev, In, Out);
    cipher::secure_zero(rev, sizeof rev);
}

// ---------------------------------------------------------------- triple DES

template class cipher::blockcipher_impl<TCX_3des, TCX_customdes>;

TCX_3des::~TCX_3des()
{
    TCX_3des::ClearKeyMaterial();
}

void TCX_3des::ClearKeyMaterial()
{
    // The two round lists are copies of the same subkeys, so wiping the schedules alone would
    // leave the key recoverable from memory.
    cipher::secure_zero(&KeySchedule1, sizeof KeySchedule1);
    cipher::secure_zero(&KeySchedule2, sizeof KeySchedule2);
    cipher::secure_zero(&KeySchedule3, sizeof KeySchedule3);
    cipher::secure_zero(EncryptRounds, sizeof EncryptRounds);
    cipher::secure_zero(DecryptRounds, sizeof DecryptRounds);
    TCX_customdes::ClearKeyMaterial();
}

void TCX_3des::ExpandKey(const void *Key, std::uint32_t KeyBits)
{
    // Starts as zeros, so a short key is padded with zero bytes. A 160-bit key fills the first two
    // DES keys and four bytes of the third, whose other four stay zero. KeyBits must not exceed
    // 192, the size of buf.
    std::uint8_t buf[24] = {};
    cipher::scoped_wipe<decltype(buf)> wipe(buf);
    std::memcpy(buf, Key, KeyBits / 8);
    des_key_schedule(buf, KeySchedule1);
    des_key_schedule(buf + 8, KeySchedule2);
    // Up to 128 bits the third DES key repeats the first, which is two-key triple DES.
    if (KeyBits > 128)
        des_key_schedule(buf + 16, KeySchedule3);
    else
        KeySchedule3 = KeySchedule1;
    // Encryption runs key 1 forwards, key 2 backwards and key 3 forwards, the usual encrypt,
    // decrypt, encrypt order. Each schedule takes 32 words, or 128 bytes.
    std::memcpy(EncryptRounds, KeySchedule1.k, 128);
    reverse_rounds(KeySchedule2.k, EncryptRounds + 32);
    std::memcpy(EncryptRounds + 64, KeySchedule3.k, 128);
    // Decryption undoes the passes from the last to the first: key 3 backwards, key 2 forwards,
    // key 1 backwards.
    reverse_rounds(KeySchedule3.k, DecryptRounds);
    std::memcpy(DecryptRounds + 32, KeySchedule2.k, 128);
    reverse_rounds(KeySchedule1.k, DecryptRounds + 64);
}

void TCX_3des::encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
    // The whole block is loaded before anything is stored, so In and Out may be the same.
    std::uint64_t x = load_be64(In);
    triple<1>(EncryptRounds, &x);
    store_be64(Out, x);
}

void TCX_3des::decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
    std::uint64_t x = load_be64(In);
    triple<1>(DecryptRounds, &x);
    store_be64(Out, x);
}

void TCX_3des::cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                  std::uint8_t *Cv) noexcept
{
    // IP(P xor C) = IP(P) xor IP(C), and IP(C) of the previous block is its
    // pre-output: the chain stays in expanded form from block to block, and
    // the permutations of each block run beside it.
    std::uint64_t c = load_be64(Cv);
    const std::uint64_t ipc = permute(ip_tab, c);
    std::uint64_t el = expand(static_cast<std::uint32_t>(ipc >> 32)), er = expand(static_cast<std::uint32_t>(ipc));
    // Each block needs the ciphertext before it, so encryption cannot interleave blocks as
    // decryption does. With Blocks at 0 the loop is skipped and Cv gets its own value back.
    for (; Blocks > 0; --Blocks, In += 8, Out += 8) {
        const std::uint64_t p = permute(ip_tab, load_be64(In));
        std::uint64_t L = el ^ expand(static_cast<std::uint32_t>(p >> 32));
        std::uint64_t R = er ^ expand(static_cast<std::uint32_t>(p));
        des_rounds<1>(&L, &R, EncryptRounds);
        des_rounds<1>(&R, &L, EncryptRounds + 32);
        des_rounds<1>(&L, &R, EncryptRounds + 64);
        // The swapped halves are the pre-output of this block, which is kept as the chain value
        // for the next one; only the stored ciphertext needs the final permutation.
        el = R;
        er = L;
        c = permute(fp_tab, (std::uint64_t{compress(el)} << 32) | compress(er));
        store_be64(Out, c);
    }
    store_be64(Cv, c);
}

void TCX_3des::cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                  std::uint8_t *Cv) noexcept
{
    // Holds the last ciphertext block across all three loops below, each of which leaves it ready
    // for the next. With 1000 blocks, AVX2 and the default of three ways, the bitslice loop takes
    // 768, the interleaved loop 231 and the last loop 1.
    std::uint64_t cv = load_be64(Cv);
#ifdef CX_DES_BITSLICE
    // The bitslice code handles only full batches of 256, and expanding the keys into masks pays
    // off only when at least one batch follows.
    if (Blocks >= 256 && CpuFeatures().avx2) {
        // The 48 round keys as bit masks, in the order of decryption.
        unsigned long long keys[48][48];
        for (int q = 0; q < 48; ++q) {
            std::uint64_t k;
            std::memcpy(&k, DecryptRounds + 2 * q, 8);
            // Index t = 0 is the highest of the six subkey bits, matching the order of the
            // expansion. Subtracting the bit from 0 gives all zeros for 0 and all ones for 1,
            // ready to xor into a whole register.
            for (int i = 0; i < 8; ++i)
                for (int t = 0; t < 6; ++t)
                    keys[q][6 * i + t] = 0ull - ((k >> (8 * i + 5 - t)) & 1);
        }
        for (; Blocks >= 256; Blocks -= 256, In += 2048, Out += 2048)
            bitslice_cbc_decrypt256(keys, In, Out, cv);
        // The masks spell out every round key, so they are wiped as soon as the last batch is
        // done.
        cipher::secure_zero(keys, sizeof keys);
    }
#endif
    constexpr int W = CX_DES_WAYS;
    for (; Blocks >= W; Blocks -= W, In += 8 * W, Out += 8 * W) {
        // c keeps the ciphertexts because the stores may overwrite In when both buffers are the
        // same. Block 0 is xored with cv, each later one with the ciphertext before it.
        std::uint64_t c[W], p[W];
        for (int b = 0; b < W; ++b)
            p[b] = c[b] = load_be64(In + 8 * b);
        triple<W>(DecryptRounds, p);
        store_be64(Out, p[0] ^ cv);
        for (int b = 1; b < W; ++b)
            store_be64(Out + 8 * b, p[b] ^ c[b - 1]);
        cv = c[W - 1];
    }
    for (; Blocks > 0; --Blocks, In += 8, Out += 8) {
        const std::uint64_t c = load_be64(In);
        std::uint64_t p = c;
        triple<1>(DecryptRounds, &p);
        store_be64(Out, p ^ cv);
        cv = c;
    }
    store_be64(Cv, cv);
}

// Checks one known 192-bit key, plaintext and ciphertext triple, with Features naming the
// processor instructions the check may use.
bool TCX_3des::SelfTest(const cipher::cpu_features &Features)
{
    struct vec {
        unsigned bits;
        std::uint8_t key[24], plain[8], cipher[8];
    };
    static const vec vectors[1] = {
        {192,
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98,
          0x76, 0x54, 0x32, 0x10, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67},
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xE7},
         {0xDE, 0x0B, 0x7C, 0x06, 0xAE, 0x5E, 0x0E, 0xD5}},
    };
    return cipher::check_block_vectors<TCX_3des>(vectors, Features);
}
