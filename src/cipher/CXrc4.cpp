/*
 * Xors data with an RC4 keystream drawn from a 256-entry permutation, so encryption and decryption
 * are the same operation. Init builds the permutation from the key and keeps a second copy.
 * EncryptBuffer goes on scrambling the working copy, and ResetChain puts the saved one back, so
 * both sides must process pieces of the same sizes in the same order.
 */
#include "cipher/CXrc4.h"

#include <cstring>

namespace {

// One step of the generator: swaps two permutation entries and returns the
// next keystream byte. The indices wrap by their type.
[[gnu::always_inline]] inline std::uint32_t next_keystream_byte(std::uint32_t *s, std::uint8_t &i,
                                                                std::uint8_t &j) noexcept
{
    ++i;
    const std::uint32_t t = s[i];
    j = static_cast<std::uint8_t>(j + t);
    const std::uint32_t u = s[j];
    s[i] = u;
    s[j] = t;
    // The sum of two entries can reach 510 and wraps to an index: 200 + 100 selects entry 44.
    return s[static_cast<std::uint8_t>(t + u)];
}

} // namespace

TCX_rc4::~TCX_rc4()
{
    TCX_rc4::ClearKeyMaterial();
}

void TCX_rc4::Init(const void *Key, std::uint32_t KeyBits, const void * /*IV*/)
{
    if (Initialized)
        ClearKeyMaterial();
    TCX_cipher::Init(Key, KeyBits, nullptr);
    const auto *key = static_cast<const std::uint8_t *>(Key);
    const std::uint32_t len = KeyBits / 8;
    for (std::uint32_t i = 0; i < 256; ++i)
        State[i] = i;
    // Each entry is swapped with one picked by a running sum of entries and key bytes; a short key
    // repeats. With a first key byte of 0x61, the first pass swaps entries 0 and 97.
    std::uint32_t j = 0;
    for (std::uint32_t i = 0, k = 0; i < 256; ++i) {
        j = (j + State[i] + key[k]) & 255;
        if (++k == len)
            k = 0;
        const std::uint32_t t = State[i];
        State[i] = State[j];
        State[j] = t;
    }
    std::memcpy(InitialState, State, sizeof State);
}

void TCX_rc4::ClearKeyMaterial()
{
    cipher::secure_fill(InitialState, 0xFF, sizeof InitialState);
    cipher::secure_fill(State, 0xFF, sizeof State);
    TCX_cipher::ClearKeyMaterial();
}

void TCX_rc4::ResetChain()
{
    if (!Initialized)
        throw ECX_cipher(cx_msg_cipher_not_initialized);
    std::memcpy(State, InitialState, sizeof State);
}

void TCX_rc4::EncryptBuffer(const void *InData, void *OutData, std::size_t Size)
{
    if (!Initialized)
        throw ECX_cipher(cx_msg_cipher_not_initialized);
    const auto *in = static_cast<const std::uint8_t *>(InData);
    auto *out = static_cast<std::uint8_t *>(OutData);
    std::uint32_t *s = State;
    std::uint8_t i = 0, j = 0;
    std::size_t n = 0;
    // Eight bytes of keystream per step, xored as one word.
    for (; n + 8 <= Size; n += 8) {
        // The first keystream byte takes the low bits, the first byte in memory on a little-endian
        // processor, which matches the byte loop below.
        std::uint64_t ks = 0;
        _Pragma("GCC unroll 8") for (int b = 0; b < 8; ++b)
            ks |= static_cast<std::uint64_t>(next_keystream_byte(s, i, j)) << (8 * b);
        std::uint64_t v;
        std::memcpy(&v, in + n, 8);
        v ^= ks;
        std::memcpy(out + n, &v, 8);
    }
    for (; n < Size; ++n)
        out[n] = static_cast<std::uint8_t>(in[n] ^ next_keystream_byte(s, i, j));
}

void TCX_rc4::DecryptBuffer(const void *InData, void *OutData, std::size_t Size)
{
    EncryptBuffer(InData, OutData, Size);
}

bool TCX_rc4::SelfTest(const cipher::cpu_features &Features)
{
    static const std::uint8_t key[5] = {0x61, 0x8A, 0x63, 0xD2, 0xFB};
    static const std::uint8_t plain[5] = {0xDC, 0xEE, 0x4C, 0xF9, 0x2C};
    static const std::uint8_t cipher_text[5] = {0xF1, 0x38, 0x29, 0xC9, 0xDE};
    TCX_rc4 c;
    c.UseCpuFeatures(Features);
    std::uint8_t buf[5];
    c.Init(key, 40, nullptr);
    c.EncryptBuffer(plain, buf, 5);
    bool ok = std::memcmp(buf, cipher_text, 5) == 0;
    // Decryption needs the permutation encryption started from, and the call above has changed it.
    c.ResetChain();
    c.DecryptBuffer(buf, buf, 5);
    ok = ok && std::memcmp(buf, plain, 5) == 0;
    c.ClearKeyMaterial();
    return ok;
}
