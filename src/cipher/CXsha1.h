#pragma once
// SHA-1 (FIPS 180-1).

#include <array>

#include "cipher/CXcrypt.h"

class TCX_sha1 : public TCX_hash {
public:
    static constexpr const char *algorithm_name = "SHA1";
    static constexpr std::int32_t algorithm_id = 2;
    static constexpr std::int32_t digest_bits = 160;
    static constexpr std::size_t digest_bytes = 20;

    TCX_sha1() = default;
    ~TCX_sha1() override;

    // The class as a value, for InitFromPassword.
    static const TCX_hashclass &ClassRef();
    static bool SelfTest(const cipher::cpu_features &Features = cipher::detected_cpu_features());

    std::int32_t GetAlgorithmId() const override { return algorithm_id; }
    std::string GetAlgorithmName() const override { return algorithm_name; }
    std::int32_t GetDigestBits() const override { return digest_bits; }
    bool RunSelfTest() const override { return SelfTest(CpuFeatures()); }
    void Init() override;
    // Writes 20 bytes (big-endian words) and leaves the object uninitialised.
    void FinishDigest(void *Digest) override;
    void ClearHashState() override;
    void UpdateBuffer(const void *Buffer, std::size_t Size) override;

private:
    std::uint64_t BitCount = 0;
    std::uint32_t BufferedBytes = 0;
    std::uint32_t HashState[5] = {};
    alignas(16) std::uint8_t MessageBlock[64] = {};
};

using sha1_digest = std::array<std::uint8_t, TCX_sha1::digest_bytes>;

// Digest of a buffer.
sha1_digest sha1_of_buffer(const void *Data, std::size_t Size,
                           const cipher::cpu_features &Features = cipher::detected_cpu_features());
// Digest of Size bytes read from the stream's position in 8192-byte chunks.
sha1_digest sha1_of_stream(TCX_stream &Stream, std::uint64_t Size,
                           const cipher::cpu_features &Features = cipher::detected_cpu_features());

// Reverses the byte order of a 32-bit word.
inline std::uint32_t sha1_swap_bytes(std::uint32_t X) { return __builtin_bswap32(X); }
// Runs the compression function over Blocks 64-byte blocks with the
// processor instructions of Features.
void sha1_compress(std::uint32_t *State, const std::uint8_t *Data, std::size_t Blocks,
                   const cipher::cpu_features &Features);
