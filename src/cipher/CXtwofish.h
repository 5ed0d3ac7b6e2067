#pragma once
// Twofish: 128-bit blocks, keys up to 256 bits (padded with zero bytes to
// 128, 192 or 256 bits).

#include <array>

#include "cipher/CXblockciphers.h"

// The key-independent tables shared by every Twofish object: column j of the
// MDS matrix times q(x).
using TwofishMDSTables = std::array<std::array<std::uint32_t, 256>, 4>;
TwofishMDSTables build_twofish_mds_tables();
// The shared tables: built once, by the first caller (others wait for it),
// and only read afterwards.
const TwofishMDSTables &TwofishMDS();

class TCX_twofish;
extern template class cipher::blockcipher_impl<TCX_twofish, TCX_blockcipher128>;

class TCX_twofish final : public cipher::blockcipher_impl<TCX_twofish, TCX_blockcipher128> {
public:
    static constexpr const char *algorithm_name = "Twofish";
    static constexpr std::int32_t algorithm_id = 6;
    static constexpr std::int32_t max_key_bits = 256;

    TCX_twofish();
    ~TCX_twofish() override;
    static bool SelfTest(const cipher::cpu_features &Features = cipher::detected_cpu_features());

    void ClearKeyMaterial() override;
    void ExpandKey(const void *Key, std::uint32_t KeyBits) override;

    void encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;
    void cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;

private:
    std::uint32_t SubKeys[40] = {};
    alignas(64) std::uint32_t KeySBoxes[4][256] = {};
};
