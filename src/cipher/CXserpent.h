/*
 * Declares the Serpent cipher class, which supplies key expansion and block functions to the
 * shared block cipher template. ExpandKey must fill the round keys before data is processed.
 */
#pragma once
// Serpent: 128-bit blocks, keys up to 256 bits (shorter keys take the
// padding bit of the cipher's definition).

#include "cipher/CXblockciphers.h"

class TCX_serpent;
extern template class cipher::blockcipher_impl<TCX_serpent, TCX_blockcipher128>;

class TCX_serpent final : public cipher::blockcipher_impl<TCX_serpent, TCX_blockcipher128> {
public:
    static constexpr const char *algorithm_name = "Serpent";
    static constexpr std::int32_t algorithm_id = 26;
    static constexpr std::int32_t max_key_bits = 256;

    TCX_serpent() = default;
    ~TCX_serpent() override;
    static bool SelfTest(const cipher::cpu_features &Features = cipher::detected_cpu_features());

    void ClearKeyMaterial() override;
    void ExpandKey(const void *Key, std::uint32_t KeyBits) override;

    void encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;

private:
    // 33 round keys of four words: one for each of the 32 rounds and one mixed in after the last
    // S-box.
    alignas(32) std::uint32_t SubKeys[132] = {};
};
