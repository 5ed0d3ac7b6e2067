/*
 * Implements what the ciphers and hashes share whatever their algorithm: processor detection, a
 * buffer xor, hashing of streams and strings, and the keying, Base64 and stream paths. The
 * concrete algorithm is reached through virtual calls. A password runs through a hash into Init,
 * and stream data goes chunk by chunk through EncryptBuffer or DecryptBuffer, which for block
 * ciphers choose a routine by CipherMode. Initialized records that a key is set, and setting
 * another key clears the old one first.
 */
#include "cipher/CXcrypt.h"

#include <cstring>

#include "cipher/CXbase64.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// ---------------------------------------------------------------- helpers

namespace cipher {

namespace {

cpu_features detect() noexcept
{
    cpu_features f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return f;
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    const bool aesni = c & (1u << 25);
    const bool osxsave = c & (1u << 27);
    const bool avx = c & (1u << 28);
    f.aes = aesni && ssse3 && sse41;
    unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    // Fails on processors whose highest CPUID leaf is below 7; sha, avx2 and vaes then stay false.
    if (__get_cpuid_count(7, 0, &a7, &b7, &c7, &d7)) {
        f.sha = (b7 & (1u << 29)) && ssse3 && sse41;
        bool ymm_state = false;
        // XGETBV is an illegal instruction unless the system has set OSXSAVE, so that bit is
        // tested first. Bits 1 and 2 of the result say that the system saves the XMM and YMM
        // registers; without both, AVX2 code could lose register contents on a task switch.
        if (osxsave && avx) {
            unsigned lo = 0, hi = 0;
            __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
            ymm_state = (lo & 6u) == 6u;
        }
        f.avx2 = ymm_state && (b7 & (1u << 5));
        f.vaes = f.avx2 && f.aes && (c7 & (1u << 9));
    }
#endif
    return f;
}

} // namespace

const cpu_features &detected_cpu_features() noexcept
{
    // The local static makes detection run once, on the first call, even when several threads
    // arrive together.
    static const cpu_features features = detect();
    return features;
}

cpu_features offered_cpu_features(const cpu_features &Allowed) noexcept
{
    const cpu_features &d = detected_cpu_features();
    cpu_features f;
    f.aes = d.aes && Allowed.aes;
    f.sha = d.sha && Allowed.sha;
    f.avx2 = d.avx2 && Allowed.avx2;
    // Tests the reduced f.aes and f.avx2, so a caller that switches off AES alone loses the
    // 256-bit forms too.
    f.vaes = d.vaes && f.aes && f.avx2 && Allowed.vaes;
    return f;
}

} // namespace cipher

void XorBuffer(void *Dest, const void *Src, std::size_t Size) noexcept
{
    auto *d = static_cast<std::uint8_t *>(Dest);
    const auto *s = static_cast<const std::uint8_t *>(Src);
    std::size_t i = 0;
    // memcpy lets the eight-byte steps work at any alignment. With Size 20 this loop covers bytes
    // 0 to 15 and the next one bytes 16 to 19.
    for (; i + 8 <= Size; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, d + i, 8);
        std::memcpy(&b, s + i, 8);
        a ^= b;
        std::memcpy(d + i, &a, 8);
    }
    for (; i < Size; ++i)
        d[i] ^= s[i];
}

// ---------------------------------------------------------------- hashes

void TCX_hash::UpdateFromStream(TCX_stream &Stream, std::uint64_t Size)
{
    std::uint8_t buffer[cx_stream_chunk];
    cipher::scoped_wipe<decltype(buffer)> wipe(buffer);
    // A Size of 20000 gives two chunks of 8192 and a rest of 3616. Only the n bytes really read
    // are hashed.
    for (std::uint64_t i = 0; i < Size / cx_stream_chunk; ++i) {
        const std::size_t n = Stream.Read(buffer, cx_stream_chunk);
        UpdateBuffer(buffer, n);
    }
    if (const std::size_t rest = Size % cx_stream_chunk) {
        const std::size_t n = Stream.Read(buffer, rest);
        UpdateBuffer(buffer, n);
    }
}

void TCX_hash::UpdateFromString(std::string_view Text)
{
    UpdateBuffer(Text.data(), Text.size());
}

// ---------------------------------------------------------------- ciphers

void TCX_cipher::Init(const void * /*Key*/, std::uint32_t KeyBits, const void * /*IV*/)
{
    // The old key goes before the new size is checked, so a rejected size does not leave the
    // earlier key in use.
    if (Initialized)
        ClearKeyMaterial();
    const auto max_bits = static_cast<std::uint32_t>(GetMaxKeyBits());
    // Sizes go in steps of 4 bits: 132 passes this test, 130 does not. A 4-bit key passes only
    // where needs_key_bytes() is false.
    if (KeyBits == 0 || KeyBits % 4 != 0 || KeyBits > max_bits || (needs_key_bytes() && KeyBits < 8))
        throw ECX_cipher(cx_msg_invalid_key_size);
    // This base version reads neither Key nor IV; using them is left to the overriding classes.
    Initialized = true;
}

void TCX_cipher::ClearKeyMaterial()
{
    Initialized = false;
}

std::string TCX_cipher::EncryptToBase64(std::string_view Text)
{
    std::string data(Text);
    EncryptBuffer(data.data(), data.data(), data.size());
    std::string out = Base64EncodeString(data);
    cipher::secure_zero(data.data(), data.size());
    return out;
}

std::string TCX_cipher::DecryptFromBase64(std::string_view Text)
{
    std::string data = Base64DecodeString(Text);
    DecryptBuffer(data.data(), data.data(), data.size());
    return data;
}

void TCX_cipher::InitFromPassword(std::string_view Password, const TCX_hashclass &HashClass)
{
    if (Initialized)
        ClearKeyMaterial();
    std::unique_ptr<std::uint8_t[]> digest;
    std::size_t digest_size = 0;
    // Any failure inside this block, a key size refused by Init included, reaches the caller as
    // the one digest allocation message.
    try {
        const std::int32_t digest_bits = HashClass.GetDigestBits();
        if (digest_bits <= 0)
            throw ECX_cipher(cx_msg_digest_alloc);
        digest_size = static_cast<std::size_t>(digest_bits) / 8;
        digest = std::make_unique<std::uint8_t[]>(digest_size);
        {
            std::unique_ptr<TCX_hash> hash = HashClass.Create();
            hash->UseCpuFeatures(CpuFeatures());
            hash->Init();
            hash->UpdateFromString(Password);
            hash->FinishDigest(digest.get());
        }
        const std::int32_t max_bits = GetMaxKeyBits();
        // The smaller limit decides. A 160-bit digest gives Blowfish, whose maximum is 448, a
        // 160-bit key; a cipher limited to 128 bits would use only the first 16 digest bytes.
        const std::uint32_t key_bits = static_cast<std::uint32_t>(max_bits < digest_bits ? max_bits : digest_bits);
        Init(digest.get(), key_bits, nullptr);
    } catch (...) {
        // The digest is still null when the failure came before its allocation.
        if (digest)
            cipher::secure_fill(digest.get(), 0xFF, digest_size);
        throw ECX_cipher(cx_msg_digest_alloc);
    }
    cipher::secure_fill(digest.get(), 0xFF, digest_size);
}

std::uint64_t TCX_cipher::EncryptStream(TCX_stream &InStream, TCX_stream &OutStream, std::uint64_t Size)
{
    return run_stream(InStream, OutStream, Size, true);
}

std::uint64_t TCX_cipher::DecryptStream(TCX_stream &InStream, TCX_stream &OutStream, std::uint64_t Size)
{
    return run_stream(InStream, OutStream, Size, false);
}

std::uint64_t TCX_cipher::run_stream(TCX_stream &InStream, TCX_stream &OutStream, std::uint64_t Size, bool Encrypt)
{
    alignas(64) std::uint8_t buffer[cx_stream_chunk];
    cipher::scoped_wipe<decltype(buffer)> wipe(buffer);
    std::uint64_t total = 0;
    // Works in place on the bytes really read. 8192 is a multiple of 8 and of 16, so with full
    // reads only the last step can end inside a cipher block.
    auto step = [&](std::size_t want) {
        const std::size_t n = InStream.Read(buffer, want);
        total += n;
        if (Encrypt)
            EncryptBuffer(buffer, buffer, n);
        else
            DecryptBuffer(buffer, buffer, n);
        OutStream.Write(buffer, n);
    };
    for (std::uint64_t i = 0; i < Size / cx_stream_chunk; ++i)
        step(cx_stream_chunk);
    if (const std::size_t rest = Size % cx_stream_chunk)
        step(rest);
    return total;
}

// ---------------------------------------------------------------- block ciphers

void TCX_blockcipher::EncryptBuffer(const void *InData, void *OutData, std::size_t Size)
{
    // There is no default case: a CipherMode outside these five leaves OutData untouched.
    switch (CipherMode) {
    case TCX_ciphermode::cmCBC: EncryptCBC(InData, OutData, Size); break;
    case TCX_ciphermode::cmCFB8bit: EncryptCFB8bit(InData, OutData, Size); break;
    case TCX_ciphermode::cmCFBblock: EncryptCFBblock(InData, OutData, Size); break;
    case TCX_ciphermode::cmOFB: EncryptOFB(InData, OutData, Size); break;
    case TCX_ciphermode::cmCTR: EncryptCTR(InData, OutData, Size); break;
    }
}

void TCX_blockcipher::DecryptBuffer(const void *InData, void *OutData, std::size_t Size)
{
    switch (CipherMode) {
    case TCX_ciphermode::cmCBC: DecryptCBC(InData, OutData, Size); break;
    case TCX_ciphermode::cmCFB8bit: DecryptCFB8bit(InData, OutData, Size); break;
    case TCX_ciphermode::cmCFBblock: DecryptCFBblock(InData, OutData, Size); break;
    case TCX_ciphermode::cmOFB: DecryptOFB(InData, OutData, Size); break;
    case TCX_ciphermode::cmCTR: DecryptCTR(InData, OutData, Size); break;
    }
}

std::string TCX_blockcipher::EncryptToBase64(std::string_view Text)
{
    std::string data(Text);
    // Uses 8-bit CFB whatever CipherMode says. That mode goes byte by byte, so text of any length
    // needs no padding; DecryptFromBase64 has to use the same mode.
    EncryptCFB8bit(data.data(), data.data(), data.size());
    std::string out = Base64EncodeString(data);
    cipher::secure_zero(data.data(), data.size());
    return out;
}

std::string TCX_blockcipher::DecryptFromBase64(std::string_view Text)
{
    std::string data = Base64DecodeString(Text);
    DecryptCFB8bit(data.data(), data.data(), data.size());
    return data;
}
