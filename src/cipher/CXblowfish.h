/*
 * Declares the Blowfish cipher, whose keyed state is 18 subkeys and four S-boxes. ExpandKey has to
 * fill both before a block function gives meaningful output.
 */
#pragma once
// Blowfish: 64-bit blocks, keys of 8 to 448 bits.

#include "cipher/CXblockciphers.h"

class TCX_blowfish;
// Units that include this header use the one instantiation made elsewhere instead of building the
// template again.
extern template class cipher::blockcipher_impl<TCX_blowfish, TCX_blockcipher64>;

class TCX_blowfish final : public cipher::blockcipher_impl<TCX_blowfish, TCX_blockcipher64> {
public:
    static constexpr const char *algorithm_name = "Blowfish";
    static constexpr std::int32_t algorithm_id = 5;
    static constexpr std::int32_t max_key_bits = 448;

    TCX_blowfish() = default;
    ~TCX_blowfish() override;
    static bool SelfTest(const cipher::cpu_features &Features = cipher::detected_cpu_features());

    void ClearKeyMaterial() override;
    void ExpandKey(const void *Key, std::uint32_t KeyBits) override;

    // Block functions of the chaining modes; no checks.
    void encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;
    void cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;

protected:
    // Makes TCX_cipher::Init refuse a 4-bit key, which holds no whole byte to cycle through.
    bool needs_key_bytes() const override { return true; }

private:
    // One table for each byte of a 32-bit half block, hence 256 entries.
    alignas(64) std::uint32_t SBoxes[4][256] = {};
    std::uint32_t PArray[18] = {};
};
