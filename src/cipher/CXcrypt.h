#pragma once
// Base classes of the cipher library: hashes, ciphers, block ciphers, their
// exceptions, keying from a password and stream encryption in chunks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cipher/CXconst.h"
#include "cipher/CXstream.h"
#include "cipher/secure_zero.h"

// ---------------------------------------------------------------- helpers

namespace cipher {

// Processor instructions the library can use.
struct cpu_features {
    bool aes = false;     // AES-NI with SSSE3 and SSE4.1
    bool sha = false;     // SHA extensions with SSSE3 and SSE4.1
    bool avx2 = false;    // AVX2 with operating-system support
    bool vaes = false;    // AES on 256-bit registers, with AVX2 and AES-NI
};
// What the processor offers.
const cpu_features &detected_cpu_features() noexcept;
// The instructions of Allowed that the processor offers (the 256-bit AES
// forms only with AES-NI and AVX2).
cpu_features offered_cpu_features(const cpu_features &Allowed) noexcept;

// The processor instructions one hash or cipher object may use: every one
// offered, or fewer when a test or a benchmark compares the code paths.
class cpu_choice {
public:
    void UseCpuFeatures(const cpu_features &Allowed) noexcept { Features = offered_cpu_features(Allowed); }
    const cpu_features &CpuFeatures() const noexcept { return Features; }

private:
    cpu_features Features = detected_cpu_features();
};

} // namespace cipher

void XorBuffer(void *Dest, const void *Src, std::size_t Size) noexcept;

// ---------------------------------------------------------------- exceptions

class ECX_hash : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ECX_cipher : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ECX_blockcipher : public ECX_cipher {
public:
    using ECX_cipher::ECX_cipher;
};

// ---------------------------------------------------------------- hashes

class TCX_hash;

// A hash class as a value: its class-level answers and a way to make one.
struct TCX_hashclass {
    std::int32_t (*GetAlgorithmId)();
    std::string (*GetAlgorithmName)();
    std::int32_t (*GetDigestBits)();
    bool (*RunSelfTest)();
    std::unique_ptr<TCX_hash> (*Create)();
};

class TCX_hash : public cipher::cpu_choice {
public:
    virtual ~TCX_hash() = default;

    virtual std::int32_t GetAlgorithmId() const { return -1; }
    virtual std::string GetAlgorithmName() const { return {}; }
    virtual std::int32_t GetDigestBits() const { return -1; }
    virtual bool RunSelfTest() const { return false; }
    virtual void Init() {}
    virtual void FinishDigest(void * /*Digest*/) {}
    virtual void ClearHashState() {}
    virtual void UpdateBuffer(const void * /*Buffer*/, std::size_t /*Size*/) {}

    // Reads Size bytes from the stream's position in 8192-byte chunks.
    void UpdateFromStream(TCX_stream &Stream, std::uint64_t Size);
    void UpdateFromString(std::string_view Text);

    std::int32_t Id() const { return GetAlgorithmId(); }
    std::string Algorithm() const { return GetAlgorithmName(); }
    std::int32_t HashSize() const { return GetDigestBits(); }
    bool IsInitialized() const { return Initialized; }

protected:
    TCX_hash() = default;
    TCX_hash(const TCX_hash &) = delete;
    TCX_hash &operator=(const TCX_hash &) = delete;

    bool Initialized = false;
};

// ---------------------------------------------------------------- ciphers

enum class TCX_ciphermode : std::uint8_t {
    cmCBC = 0,
    cmCFB8bit = 1,
    cmCFBblock = 2,
    cmOFB = 3,
    cmCTR = 4,
};

class TCX_cipher : public cipher::cpu_choice {
public:
    virtual ~TCX_cipher() = default;

    virtual std::int32_t GetAlgorithmId() const { return -1; }
    virtual std::string GetAlgorithmName() const { return {}; }
    virtual std::int32_t GetMaxKeyBits() const { return -1; }
    virtual bool RunSelfTest() const { return false; }
    // IV points at one block, or is nullptr.
    virtual void Init(const void *Key, std::uint32_t KeyBits, const void *IV);
    virtual void ClearKeyMaterial();
    virtual void ResetChain() {}
    // InData and OutData may be the same buffer.
    virtual void EncryptBuffer(const void * /*InData*/, void * /*OutData*/, std::size_t /*Size*/) {}
    virtual void DecryptBuffer(const void * /*InData*/, void * /*OutData*/, std::size_t /*Size*/) {}
    virtual std::string EncryptToBase64(std::string_view Text);
    virtual std::string DecryptFromBase64(std::string_view Text);

    // Keys the cipher with the digest of the password's bytes, hashed with
    // the cipher's processor instructions.
    void InitFromPassword(std::string_view Password, const TCX_hashclass &HashClass);
    // Reads Size bytes from InStream's position in 8192-byte chunks and
    // writes the result at OutStream's position; returns the bytes read.
    std::uint64_t EncryptStream(TCX_stream &InStream, TCX_stream &OutStream, std::uint64_t Size);
    std::uint64_t DecryptStream(TCX_stream &InStream, TCX_stream &OutStream, std::uint64_t Size);

    std::int32_t Id() const { return GetAlgorithmId(); }
    std::string Algorithm() const { return GetAlgorithmName(); }
    std::int32_t MaxKeySize() const { return GetMaxKeyBits(); }
    bool IsInitialized() const { return Initialized; }

protected:
    TCX_cipher() = default;
    TCX_cipher(const TCX_cipher &) = delete;
    TCX_cipher &operator=(const TCX_cipher &) = delete;

    // True for key schedules that cycle through whole key bytes and so
    // need at least one of them.
    virtual bool needs_key_bytes() const { return false; }

    bool Initialized = false;

private:
    std::uint64_t run_stream(TCX_stream &InStream, TCX_stream &OutStream, std::uint64_t Size, bool Encrypt);
};

class TCX_blockcipher : public TCX_cipher {
public:
    TCX_ciphermode CipherMode = TCX_ciphermode::cmCBC;

    void EncryptBuffer(const void *InData, void *OutData, std::size_t Size) override;
    void DecryptBuffer(const void *InData, void *OutData, std::size_t Size) override;
    std::string EncryptToBase64(std::string_view Text) override;
    std::string DecryptFromBase64(std::string_view Text) override;

    virtual void ExpandKey(const void * /*Key*/, std::uint32_t /*KeyBits*/) {}
    virtual std::int32_t GetBlockBits() const { return -1; }
    virtual void SetInitVector(const void * /*Value*/) {}
    virtual void GetInitVector(void * /*Value*/) {}
    virtual void EncryptBlock(const void * /*InBlock*/, void * /*OutBlock*/) {}
    virtual void DecryptBlock(const void * /*InBlock*/, void * /*OutBlock*/) {}
    virtual void EncryptCBC(const void *, void *, std::size_t) {}
    virtual void DecryptCBC(const void *, void *, std::size_t) {}
    virtual void EncryptCFB8bit(const void *, void *, std::size_t) {}
    virtual void DecryptCFB8bit(const void *, void *, std::size_t) {}
    virtual void EncryptCFBblock(const void *, void *, std::size_t) {}
    virtual void DecryptCFBblock(const void *, void *, std::size_t) {}
    virtual void EncryptOFB(const void *, void *, std::size_t) {}
    virtual void DecryptOFB(const void *, void *, std::size_t) {}
    virtual void EncryptCTR(const void *, void *, std::size_t) {}
    virtual void DecryptCTR(const void *, void *, std::size_t) {}

    std::int32_t BlockSize() const { return GetBlockBits(); }

protected:
    TCX_blockcipher() = default;
};

namespace cipher {

// A concrete cipher's class-level answers, read from Derived's
// algorithm_id, algorithm_name, max_key_bits and SelfTest().
template <class Derived, class Base>
class cipher_impl : public Base {
public:
    std::int32_t GetAlgorithmId() const override { return Derived::algorithm_id; }
    std::string GetAlgorithmName() const override { return Derived::algorithm_name; }
    std::int32_t GetMaxKeyBits() const override { return Derived::max_key_bits; }
    bool RunSelfTest() const override { return Derived::SelfTest(this->CpuFeatures()); }

protected:
    cipher_impl() = default;
};

} // namespace cipher

// The cipher of a code of the cipher table (CXcipher_table.h), not keyed;
// nullptr for other codes.
std::unique_ptr<TCX_cipher> create_cipher(int CipherCode);
