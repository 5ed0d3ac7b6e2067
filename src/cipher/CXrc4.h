#pragma once
// RC4 stream cipher, keys of 8 to 2048 bits. Every encrypt or decrypt call
// starts its indices at 0 on the permutation left by the previous call.

#include "cipher/CXcrypt.h"

class TCX_rc4 final : public cipher::cipher_impl<TCX_rc4, TCX_cipher> {
public:
    static constexpr const char *algorithm_name = "RC4";
    static constexpr std::int32_t algorithm_id = 19;
    static constexpr std::int32_t max_key_bits = 2048;

    TCX_rc4() = default;
    ~TCX_rc4() override;
    static bool SelfTest(const cipher::cpu_features &Features = cipher::detected_cpu_features());

    // The IV is ignored.
    void Init(const void *Key, std::uint32_t KeyBits, const void *IV) override;
    void ClearKeyMaterial() override;
    void ResetChain() override;
    void EncryptBuffer(const void *InData, void *OutData, std::size_t Size) override;
    void DecryptBuffer(const void *InData, void *OutData, std::size_t Size) override;

protected:
    bool needs_key_bytes() const override { return true; }

private:
    // One permutation entry per word: faster than bytes on this processor
    // family, the same values.
    alignas(64) std::uint32_t State[256] = {};
    std::uint32_t InitialState[256] = {};
};
