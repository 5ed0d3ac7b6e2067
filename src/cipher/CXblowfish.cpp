/*
 * Implements the Blowfish block cipher: 16 rounds over two 32-bit halves, driven by 18 subkeys and
 * four tables of 256 words. Key expansion fills both arrays by running the cipher on itself, and
 * the block functions then only read them. The CBC functions replace the general ones of the mode
 * layer and keep the chain in registers; decryption also works on four blocks at once.
 */
#include "cipher/CXblowfish.h"

#include <cstring>

#include "cipher/byte_order.h"

namespace {

#include "cipher/CXblowfish_tables.inc"

using cipher::load_be;
using cipher::store_be;

} // namespace

// Generates all members of the mode layer for this cipher in this source file.
template class cipher::blockcipher_impl<TCX_blowfish, TCX_blockcipher64>;

// The four bytes of x, highest first, each pick a word from one table. The macro takes S from the
// scope where it is used and evaluates x four times, so pass a plain variable.
#define CX_BF_F(x) (((S[0][(x) >> 24] + S[1][((x) >> 16) & 255]) ^ S[2][((x) >> 8) & 255]) + S[3][(x) & 255])

namespace {


// Each pass does two rounds with the halves in exchanged roles, which saves swapping them. The
// crossed assignment at the end puts them in output order.
inline void bf_encrypt(const std::uint32_t (*S)[256], const std::uint32_t *P, std::uint32_t &L, std::uint32_t &R)
{
    std::uint32_t l = L ^ P[0], r = R;
    _Pragma("GCC unroll 8") for (int i = 1; i <= 16; i += 2) {
        r ^= P[i];
        r ^= CX_BF_F(l);
        l ^= P[i + 1];
        l ^= CX_BF_F(r);
    }
    L = r ^ P[17];
    R = l;
}

// The same network with the subkeys taken backwards, from P[17] down to P[0].
inline void bf_decrypt(const std::uint32_t (*S)[256], const std::uint32_t *P, std::uint32_t &L, std::uint32_t &R)
{
    std::uint32_t l = L ^ P[17], r = R;
    _Pragma("GCC unroll 8") for (int i = 16; i >= 1; i -= 2) {
        r ^= P[i];
        r ^= CX_BF_F(l);
        l ^= P[i - 1];
        l ^= CX_BF_F(r);
    }
    L = r ^ P[0];
    R = l;
}

} // namespace

TCX_blowfish::~TCX_blowfish()
{
    TCX_blowfish::ClearKeyMaterial();
}

// The destructor calls this by its qualified name, so the tables and the chain are overwritten
// there too.
void TCX_blowfish::ClearKeyMaterial()
{
    cipher::secure_fill(SBoxes, 0xFF, sizeof SBoxes);
    cipher::secure_fill(PArray, 0xFF, sizeof PArray);
    TCX_blockcipher64::ClearKeyMaterial();
}

void TCX_blowfish::ExpandKey(const void *Key, std::uint32_t KeyBits)
{
    const auto *key = static_cast<const std::uint8_t *>(Key);
    const std::uint32_t len = KeyBits / 8;
    // Starting from the fixed tables removes what an earlier key left behind.
    std::memcpy(SBoxes, blowfish_init_s, sizeof SBoxes);
    std::memcpy(PArray, blowfish_init_p, sizeof PArray);
    std::uint32_t j = 0;
    // The key bytes repeat until all 18 words are covered, which takes 72 bytes. With an 8-byte
    // key, even words get bytes 0 to 3 and odd words bytes 4 to 7. KeyBits has to be at least 8,
    // since len is a divisor.
    for (int i = 0; i < 18; ++i) {
        std::uint32_t w = 0;
        for (int b = 0; b < 4; ++b) {
            w = (w << 8) | key[j];
            j = (j + 1) % len;
        }
        PArray[i] ^= w;
    }
    // A zero block is encrypted over and over, and each result replaces the next two words. Later
    // steps already use the replaced words, so the order, subkeys first and then the tables, is
    // part of the cipher. In all 9 + 512 = 521 encryptions run for each key.
    std::uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        bf_encrypt(SBoxes, PArray, l, r);
        PArray[i] = l;
        PArray[i + 1] = r;
    }
    for (auto &box : SBoxes) {
        for (int i = 0; i < 256; i += 2) {
            bf_encrypt(SBoxes, PArray, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
    l = r = 0;
}

// Both halves are loaded before anything is stored, so Out may be In.
void TCX_blowfish::encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
    std::uint32_t l = load_be(In), r = load_be(In + 4);
    bf_encrypt(SBoxes, PArray, l, r);
    store_be(Out, l);
    store_be(Out + 4, r);
}

void TCX_blowfish::decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept
{
    std::uint32_t l = load_be(In), r = load_be(In + 4);
    bf_decrypt(SBoxes, PArray, l, r);
    store_be(Out, l);
    store_be(Out + 4, r);
}

void TCX_blowfish::cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                      std::uint8_t *Cv) noexcept
{
    // The chain stays in l and r as words between blocks and goes back to Cv only at the end, as
    // the last ciphertext block. With no blocks, Cv gets its own value back.
    std::uint32_t l = load_be(Cv), r = load_be(Cv + 4);
    for (; Blocks > 0; --Blocks, In += 8, Out += 8) {
        l ^= load_be(In);
        r ^= load_be(In + 4);
        bf_encrypt(SBoxes, PArray, l, r);
        store_be(Out, l);
        store_be(Out + 4, r);
    }
    store_be(Cv, l);
    store_be(Cv + 4, r);
}

// Each plaintext block needs only its own ciphertext and the one before it, both known in advance,
// so decryption can interleave blocks where encryption has to wait for the previous result.
void TCX_blowfish::cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                                      std::uint8_t *Cv) noexcept
{
    const auto S = SBoxes;
    const std::uint32_t *P = PArray;
    std::uint32_t cvl = load_be(Cv), cvr = load_be(Cv + 4);
    // Four blocks at a time: their rounds are independent.
    for (; Blocks >= 4; Blocks -= 4, In += 32, Out += 32) {
        std::uint32_t c[8];
        // All 32 bytes are read before the first store, which keeps in-place use correct and saves
        // the ciphertext for chaining.
        for (int b = 0; b < 8; ++b)
            c[b] = load_be(In + 4 * b);
        std::uint32_t l0 = c[0] ^ P[17], r0 = c[1], l1 = c[2] ^ P[17], r1 = c[3];
        std::uint32_t l2 = c[4] ^ P[17], r2 = c[5], l3 = c[6] ^ P[17], r3 = c[7];
        _Pragma("GCC unroll 8") for (int i = 16; i >= 1; i -= 2) {
            r0 ^= P[i];
        r0 ^= CX_BF_F(l0);
            r1 ^= P[i];
        r1 ^= CX_BF_F(l1);
            r2 ^= P[i];
        r2 ^= CX_BF_F(l2);
            r3 ^= P[i];
        r3 ^= CX_BF_F(l3);
            l0 ^= P[i - 1];
        l0 ^= CX_BF_F(r0);
            l1 ^= P[i - 1];
        l1 ^= CX_BF_F(r1);
            l2 ^= P[i - 1];
        l2 ^= CX_BF_F(r2);
            l3 ^= P[i - 1];
        l3 ^= CX_BF_F(r3);
        }
        // The halves end up crossed, so r0 gives the left word and l0 the right. The first block
        // is XORed with the incoming chain, the others with the ciphertext block before them.
        store_be(Out, r0 ^ P[0] ^ cvl);
        store_be(Out + 4, l0 ^ cvr);
        store_be(Out + 8, r1 ^ P[0] ^ c[0]);
        store_be(Out + 12, l1 ^ c[1]);
        store_be(Out + 16, r2 ^ P[0] ^ c[2]);
        store_be(Out + 20, l2 ^ c[3]);
        store_be(Out + 24, r3 ^ P[0] ^ c[4]);
        store_be(Out + 28, l3 ^ c[5]);
        cvl = c[6];
        cvr = c[7];
    }
    // Takes the 0 to 3 blocks left over: of 11 blocks, two passes above handle 8 and this loop 3.
    for (; Blocks > 0; --Blocks, In += 8, Out += 8) {
        const std::uint32_t cl = load_be(In), cr = load_be(In + 4);
        std::uint32_t l = cl, r = cr;
        bf_decrypt(S, P, l, r);
        store_be(Out, l ^ cvl);
        store_be(Out + 4, r ^ cvr);
        cvl = cl;
        cvr = cr;
    }
    store_be(Cv, cvl);
    store_be(Cv + 4, cvr);
}

bool TCX_blowfish::SelfTest(const cipher::cpu_features &Features)
{
    struct vec {
        unsigned bits;
        std::uint8_t key[8], plain[8], cipher[8];
    };
    // Both keys have 64 bits. The check covers key expansion and the single-block functions, not
    // the CBC runs.
    static const vec vectors[2] = {
        {64, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0x4E, 0xF9, 0x97, 0x45, 0x61, 0x98, 0xDD, 0x78}},
        {64,
         {0x7C, 0xA1, 0x10, 0x45, 0x4A, 0x1A, 0x6E, 0x57},
         {0x01, 0xA1, 0xD6, 0xD0, 0x39, 0x77, 0x67, 0x42},
         {0x59, 0xC6, 0x82, 0x45, 0xEB, 0x05, 0x28, 0x2B}},
    };
    return cipher::check_block_vectors<TCX_blowfish>(vectors, Features);
}
