#pragma once
// Rijndael with 128-bit blocks (AES), keys up to 256 bits (padded with zero
// bytes to 128, 192 or 256 bits).

#include "cipher/CXblockciphers.h"

class TCX_rijndael;
extern template class cipher::blockcipher_impl<TCX_rijndael, TCX_blockcipher128>;

class TCX_rijndael final : public cipher::blockcipher_impl<TCX_rijndael, TCX_blockcipher128> {
public:
    static constexpr const char *algorithm_name = "Rijndael";
    static constexpr std::int32_t algorithm_id = 9;
    static constexpr std::int32_t max_key_bits = 256;

    TCX_rijndael() = default;
    ~TCX_rijndael() override;
    static bool SelfTest(const cipher::cpu_features &Features = cipher::detected_cpu_features());

    void ClearKeyMaterial() override;
    void ExpandKey(const void *Key, std::uint32_t KeyBits) override;

    void encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;
    void cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;

private:
    std::uint32_t Rounds = 0;
    // Round keys as the bytes of FIPS 197 (read as little-endian words);
    // the decryption keys run from the last round to the first.
    alignas(16) std::uint32_t EncryptionKeys[15][4] = {};
    alignas(16) std::uint32_t DecryptionKeys[15][4] = {};
};
