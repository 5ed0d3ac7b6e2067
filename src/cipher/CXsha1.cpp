/*
 * Computes SHA-1 digests of data that arrives in pieces. UpdateBuffer gathers bytes in
 * MessageBlock and passes full 64-byte blocks to sha1_compress, which picks the SHA instructions
 * or the portable code; FinishDigest adds the padding and writes 20 bytes. Init must come before
 * each message, because FinishDigest wipes the state and leaves the object uninitialized. The two
 * helper functions at the end run this whole sequence for a buffer or a stream.
 */
#include "cipher/CXsha1.h"

#include <cstring>

#include "cipher/byte_order.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define CX_HAVE_SHA_NI 1
#endif

namespace {

constexpr std::uint32_t initial_state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

inline std::uint32_t rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

using cipher::load_be;

// Works on local copies of the state and writes them back once after the last block, so blocks = 0
// leaves the state as it was.
void compress_portable(std::uint32_t *state, const std::uint8_t *data, std::size_t blocks)
{
    std::uint32_t w[16];
    std::uint32_t h0 = state[0], h1 = state[1], h2 = state[2], h3 = state[3], h4 = state[4];
    for (; blocks > 0; --blocks, data += 64) {
        for (int i = 0; i < 16; ++i)
            w[i] = load_be(data + 4 * i);
        std::uint32_t a = h0, b = h1, c = h2, d = h3, e = h4;

// The 80-word schedule lives in a ring of 16, where (i + 13) & 15 is the slot of word i - 3. For i
// = 16 it reads slots 13, 8, 2 and 0 and overwrites slot 0. Each index must be expanded once and
// in order.
#define CX_W(i) (w[(i) & 15] = rol(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
// Changes only e and b instead of moving all five variables. The next round is called with the
// names shifted by one, so the updated e acts as its a; after five rounds the names are back in
// place.
#define CX_R(a, b, c, d, e, f, k, x)                \
    e += rol(a, 5) + (f) + (k) + (x);               \
    b = rol(b, 30);
// Picks the bit of c where b is 1 and the bit of d where b is 0.
#define CX_F1(b, c, d) (d ^ (b & (c ^ d)))
#define CX_F2(b, c, d) (b ^ c ^ d)
// Majority: a bit is set when at least two of b, c and d have it set.
#define CX_F3(b, c, d) ((b & c) | (d & (b | c)))
#define CX_R0(a, b, c, d, e, i) CX_R(a, b, c, d, e, CX_F1(b, c, d), 0x5A827999u, w[i])
#define CX_R1(a, b, c, d, e, i) CX_R(a, b, c, d, e, CX_F1(b, c, d), 0x5A827999u, CX_W(i))
#define CX_R2(a, b, c, d, e, i) CX_R(a, b, c, d, e, CX_F2(b, c, d), 0x6ED9EBA1u, CX_W(i))
#define CX_R3(a, b, c, d, e, i) CX_R(a, b, c, d, e, CX_F3(b, c, d), 0x8F1BBCDCu, CX_W(i))
#define CX_R4(a, b, c, d, e, i) CX_R(a, b, c, d, e, CX_F2(b, c, d), 0xCA62C1D6u, CX_W(i))
#define CX_FIVE(R, i)            \
    R(a, b, c, d, e, (i) + 0)    \
    R(e, a, b, c, d, (i) + 1)    \
    R(d, e, a, b, c, (i) + 2)    \
    R(c, d, e, a, b, (i) + 3)    \
    R(b, c, d, e, a, (i) + 4)

        // Rounds 0 to 15 use the loaded words and later ones expand the schedule, so the group of
        // rounds 15 to 19 is written out to switch from CX_R0 to CX_R1.
        CX_FIVE(CX_R0, 0) CX_FIVE(CX_R0, 5) CX_FIVE(CX_R0, 10)
        CX_R0(a, b, c, d, e, 15) CX_R1(e, a, b, c, d, 16) CX_R1(d, e, a, b, c, 17)
        CX_R1(c, d, e, a, b, 18) CX_R1(b, c, d, e, a, 19)
        CX_FIVE(CX_R2, 20) CX_FIVE(CX_R2, 25) CX_FIVE(CX_R2, 30) CX_FIVE(CX_R2, 35)
        CX_FIVE(CX_R3, 40) CX_FIVE(CX_R3, 45) CX_FIVE(CX_R3, 50) CX_FIVE(CX_R3, 55)
        CX_FIVE(CX_R4, 60) CX_FIVE(CX_R4, 65) CX_FIVE(CX_R4, 70) CX_FIVE(CX_R4, 75)

#undef CX_FIVE
#undef CX_R4
#undef CX_R3
#undef CX_R2
#undef CX_R1
#undef CX_R0
#undef CX_F3
#undef CX_F2
#undef CX_F1
#undef CX_R
#undef CX_W
        h0 += a;
        h1 += b;
        h2 += c;
        h3 += d;
        h4 += e;
    }
    state[0] = h0;
    state[1] = h1;
    state[2] = h2;
    state[3] = h3;
    state[4] = h4;
    // The schedule is derived from the message, so it is wiped as well.
    cipher::secure_zero(w, sizeof w);
}

#ifdef CX_HAVE_SHA_NI
__attribute__((target("sha,sse4.1,ssse3"))) void compress_sha_ni(std::uint32_t *state, const std::uint8_t *data,
                                                                   std::size_t blocks)
{
    // Reverses all 16 bytes, which turns the big-endian words into native ones and puts the first
    // word in the top lane, where the SHA instructions expect it. The shuffle with 0x1B does the
    // same for the order of a to d.
    const __m128i bswap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abcd_save = abcd;
        // Kept for the end of the block, where sha1nexte adds it to the final e in one step.
        const __m128i e_save = e0;
        __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data)), bswap);
        __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16)), bswap);
        __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 32)), bswap);
        __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 48)), bswap);
        __m128i ea, prev;

        // Rounds 0-3.
        ea = _mm_add_epi32(e0, w0);
        // Four rounds later, e is the a of this moment rotated by 30. sha1nexte computes that from
        // prev, so prev has to be saved before abcd changes. The first group adds e0 directly
        // because it is already the finished e.
        prev = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, ea, 0);

// One group of four rounds with the message words W, function F.
#define CX_G(W, F)                               \
    ea = _mm_sha1nexte_epu32(prev, W);           \
    prev = abcd;                                 \
    abcd = _mm_sha1rnds4_epu32(abcd, ea, F);
// Next message words: W_new = msg2(msg1(W_{-4}, W_{-3}) ^ W_{-2}, W_{-1}),
// written into the register of W_{-4}.
#define CX_M(a, b, c, d) a = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(a, b), c), d);

        // With rounds 0-3 above, this makes 20 groups, five for each function number 0 to 3. From
        // the fifth group on, CX_M must first replace the oldest four message words.
        CX_G(w1, 0) CX_G(w2, 0) CX_G(w3, 0)
        CX_M(w0, w1, w2, w3) CX_G(w0, 0)
        CX_M(w1, w2, w3, w0) CX_G(w1, 1)
        CX_M(w2, w3, w0, w1) CX_G(w2, 1)
        CX_M(w3, w0, w1, w2) CX_G(w3, 1)
        CX_M(w0, w1, w2, w3) CX_G(w0, 1)
        CX_M(w1, w2, w3, w0) CX_G(w1, 1)
        CX_M(w2, w3, w0, w1) CX_G(w2, 2)
        CX_M(w3, w0, w1, w2) CX_G(w3, 2)
        CX_M(w0, w1, w2, w3) CX_G(w0, 2)
        CX_M(w1, w2, w3, w0) CX_G(w1, 2)
        CX_M(w2, w3, w0, w1) CX_G(w2, 2)
        CX_M(w3, w0, w1, w2) CX_G(w3, 3)
        CX_M(w0, w1, w2, w3) CX_G(w0, 3)
        CX_M(w1, w2, w3, w0) CX_G(w1, 3)
        CX_M(w2, w3, w0, w1) CX_G(w2, 3)
        CX_M(w3, w0, w1, w2) CX_G(w3, 3)
#undef CX_M
#undef CX_G

        e0 = _mm_sha1nexte_epu32(prev, e_save);
        abcd = _mm_add_epi32(abcd, abcd_save);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}
#endif

} // namespace

// Blocks counts 64-byte blocks. Features comes from the caller, so the portable code can be chosen
// even where the SHA instructions exist.
void sha1_compress(std::uint32_t *State, const std::uint8_t *Data, std::size_t Blocks,
                   [[maybe_unused]] const cipher::cpu_features &Features)
{
#ifdef CX_HAVE_SHA_NI
    if (Features.sha) {
        compress_sha_ni(State, Data, Blocks);
        return;
    }
#endif
    compress_portable(State, Data, Blocks);
}

TCX_sha1::~TCX_sha1()
{
    TCX_sha1::ClearHashState();
}

// Initialized is set last, since ClearHashState resets it to false.
void TCX_sha1::Init()
{
    ClearHashState();
    std::memcpy(HashState, initial_state, sizeof HashState);
    Initialized = true;
}

void TCX_sha1::ClearHashState()
{
    BitCount = 0;
    BufferedBytes = 0;
    cipher::secure_zero(MessageBlock, sizeof MessageBlock);
    cipher::secure_zero(HashState, sizeof HashState);
    Initialized = false;
}

// Between calls BufferedBytes stays below 64 and the rest of MessageBlock is zero, which
// FinishDigest relies on for its padding. With 60 bytes buffered and 200 new ones, 4 complete the
// block, 192 are compressed straight from the input and 4 are buffered.
void TCX_sha1::UpdateBuffer(const void *Buffer, std::size_t Size)
{
    if (!Initialized)
        throw ECX_hash(cx_msg_hash_not_initialized);
    const auto *p = static_cast<const std::uint8_t *>(Buffer);
    BitCount += static_cast<std::uint64_t>(Size) << 3;
    if (BufferedBytes > 0) {
        const std::size_t free_bytes = 64 - BufferedBytes;
        // An exact fit does not return here: the full block is compressed at once, so the buffer
        // is never left full.
        if (Size < free_bytes) {
            std::memcpy(MessageBlock + BufferedBytes, p, Size);
            BufferedBytes += static_cast<std::uint32_t>(Size);
            return;
        }
        std::memcpy(MessageBlock + BufferedBytes, p, free_bytes);
        sha1_compress(HashState, MessageBlock, 1, CpuFeatures());
        cipher::secure_zero(MessageBlock, sizeof MessageBlock);
        BufferedBytes = 0;
        p += free_bytes;
        Size -= free_bytes;
    }
    if (Size >= 64) {
        sha1_compress(HashState, p, Size / 64, CpuFeatures());
        p += Size / 64 * 64;
        Size %= 64;
    }
    if (Size > 0) {
        std::memcpy(MessageBlock, p, Size);
        BufferedBytes = static_cast<std::uint32_t>(Size);
    }
}

void TCX_sha1::FinishDigest(void *Digest)
{
    if (!Initialized)
        throw ECX_hash(cx_msg_hash_not_initialized);
    MessageBlock[BufferedBytes] = 0x80;
    // The length needs bytes 56 to 63. With 55 bytes buffered the 0x80 marker lands at 55 and one
    // block is enough; from 56 on, the marker's block is compressed first and the length goes into
    // a zeroed second block.
    if (BufferedBytes >= 56) {
        sha1_compress(HashState, MessageBlock, 1, CpuFeatures());
        cipher::secure_zero(MessageBlock, sizeof MessageBlock);
    }
    // SHA-1 stores the message length in bits, most significant byte first; three bytes of input
    // give 24.
    const std::uint64_t be = __builtin_bswap64(BitCount);
    std::memcpy(MessageBlock + 56, &be, 8);
    sha1_compress(HashState, MessageBlock, 1, CpuFeatures());
    auto *out = static_cast<std::uint8_t *>(Digest);
    for (int i = 0; i < 5; ++i) {
        const std::uint32_t v = __builtin_bswap32(HashState[i]);
        std::memcpy(out + 4 * i, &v, 4);
    }
    ClearHashState();
}

// The table is built on the first call and shared afterwards; its last entry creates a new hash
// object owned by the caller.
const TCX_hashclass &TCX_sha1::ClassRef()
{
    static const TCX_hashclass ref{
        [] { return algorithm_id; },
        [] { return std::string(algorithm_name); },
        [] { return digest_bits; },
        [] { return SelfTest(); },
        []() -> std::unique_ptr<TCX_hash> { return std::make_unique<TCX_sha1>(); },
    };
    return ref;
}

// The 56-byte message reaches the two-block padding in FinishDigest, while "abc" fits in one
// block. Features selects the compression code under test.
bool TCX_sha1::SelfTest(const cipher::cpu_features &Features)
{
    static const std::uint8_t abc[20] = {0xA9, 0x99, 0x3E, 0x36, 0x47, 0x06, 0x81, 0x6A, 0xBA, 0x3E,
                                         0x25, 0x71, 0x78, 0x50, 0xC2, 0x6C, 0x9C, 0xD0, 0xD8, 0x9D};
    static const std::uint8_t two_block[20] = {0x84, 0x98, 0x3E, 0x44, 0x1C, 0x3B, 0xD2, 0x6E, 0xBA, 0xAE,
                                               0x4A, 0xA1, 0xF9, 0x51, 0x29, 0xE5, 0xE5, 0x46, 0x70, 0xF1};
    TCX_sha1 h;
    h.UseCpuFeatures(Features);
    std::uint8_t d[20];
    h.Init();
    h.UpdateFromString("abc");
    h.FinishDigest(d);
    bool ok = std::memcmp(d, abc, 20) == 0;
    h.Init();
    h.UpdateFromString("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    h.FinishDigest(d);
    ok = ok && std::memcmp(d, two_block, 20) == 0;
    return ok;
}

sha1_digest sha1_of_buffer(const void *Data, std::size_t Size, const cipher::cpu_features &Features)
{
    sha1_digest d{};
    TCX_sha1 h;
    h.UseCpuFeatures(Features);
    h.Init();
    h.UpdateBuffer(Data, Size);
    h.FinishDigest(d.data());
    return d;
}

// Same order of calls as for a buffer, but Size is 64 bits wide whatever the width of size_t.
sha1_digest sha1_of_stream(TCX_stream &Stream, std::uint64_t Size, const cipher::cpu_features &Features)
{
    sha1_digest d{};
    TCX_sha1 h;
    h.UseCpuFeatures(Features);
    h.Init();
    h.UpdateFromStream(Stream, Size);
    h.FinishDigest(d.data());
    return d;
}
