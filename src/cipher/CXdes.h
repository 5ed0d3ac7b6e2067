#pragma once
// DES (FIPS 46-3) and triple DES in encrypt-decrypt-encrypt form.

#include "cipher/CXblockciphers.h"

// One DES key schedule: the 16 round keys, two words each.
struct des_schedule {
    std::uint32_t k[32];
};

// 8 key bytes (parity bits ignored) to one schedule.
void des_key_schedule(const std::uint8_t *Key, des_schedule &Schedule) noexcept;
void des_encrypt_block(const des_schedule &Schedule, const std::uint8_t *In, std::uint8_t *Out) noexcept;
void des_decrypt_block(const des_schedule &Schedule, const std::uint8_t *In, std::uint8_t *Out) noexcept;

class TCX_customdes : public TCX_blockcipher64 {
protected:
    TCX_customdes() = default;
};

class TCX_3des;
extern template class cipher::blockcipher_impl<TCX_3des, TCX_customdes>;

class TCX_3des final : public cipher::blockcipher_impl<TCX_3des, TCX_customdes> {
public:
    static constexpr const char *algorithm_name = "3DES";
    static constexpr std::int32_t algorithm_id = 24;
    static constexpr std::int32_t max_key_bits = 192;

    TCX_3des() = default;
    ~TCX_3des() override;
    static bool SelfTest(const cipher::cpu_features &Features = cipher::detected_cpu_features());

    void ClearKeyMaterial() override;
    // Keys of up to 128 bits run as two-key triple DES; missing bytes are 0.
    void ExpandKey(const void *Key, std::uint32_t KeyBits) override;

    void encrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void decrypt_block(const std::uint8_t *In, std::uint8_t *Out) const noexcept;
    void cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;
    void cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv) noexcept;

private:
    des_schedule KeySchedule1{}, KeySchedule2{}, KeySchedule3{};
    // The 48 round keys in the order each direction uses them.
    std::uint32_t EncryptRounds[96] = {};
    std::uint32_t DecryptRounds[96] = {};
};
