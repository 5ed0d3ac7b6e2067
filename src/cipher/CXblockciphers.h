/*
 * Turns a cipher that handles one block into one that handles data of any length. The mode code is
 * written once against a small ops interface; one class feeds it the virtual block functions, and
 * the layer for concrete ciphers feeds it direct calls. All modes work on the chaining value kept
 * in the object, so successive calls continue one stream until the chain is reset or a new vector
 * is set. Init has to come first, because the mode, block and vector functions throw on an object
 * that is not initialised.
 */
#pragma once
// The 64-bit and 128-bit block cipher bases: initialisation vector, chaining
// value and the five chaining modes with their rule for a short last block.

#include <cstring>

#include "cipher/CXcrypt.h"

// Adds 1 to a big-endian counter of N bytes; the carry stops at byte 0.
template <std::size_t N>
inline void IncrementCounter(std::uint8_t *Cv) noexcept
{
    // The last byte is the lowest. 00 FF becomes 01 00: FF wraps to 0, so the loop goes on to the
    // byte before it. A counter of all FF wraps to all zero.
    for (std::size_t i = N; i-- > 0;) {
        if (++Cv[i] != 0)
            break;
    }
}

namespace cipher {

namespace modes {

// Works in steps of 8 bytes, so N has to be a multiple of 8. The copies through memcpy allow
// unaligned pointers, and both words are read before the result is written, so Dest may be the
// same buffer as A or B.
template <std::size_t N>
inline void xor_block(std::uint8_t *Dest, const std::uint8_t *A, const std::uint8_t *B) noexcept
{
    for (std::size_t i = 0; i < N; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, A + i, 8);
        std::memcpy(&b, B + i, 8);
        a ^= b;
        std::memcpy(Dest + i, &a, 8);
    }
}

// CBC over whole blocks, one block at a time through ops.enc / ops.dec.
template <std::size_t N, class Ops>
inline void cbc_encrypt_each(Ops &ops, const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                             std::uint8_t *Cv)
{
    for (std::size_t b = 0; b < Blocks; ++b, In += N, Out += N) {
        // Cv holds the previous ciphertext block here. It takes in the plaintext, is encrypted
        // where it stands and is then both the output and the next chaining value, so blocks have
        // to run in order.
        xor_block<N>(Cv, Cv, In);
        ops.enc(Cv, Cv);
        std::memcpy(Out, Cv, N);
    }
}

template <std::size_t N, class Ops>
inline void cbc_decrypt_each(Ops &ops, const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks,
                             std::uint8_t *Cv)
{
    alignas(16) std::uint8_t ct[N], pt[N];
    for (std::size_t b = 0; b < Blocks; ++b, In += N, Out += N) {
        // When Out is In, writing the plaintext destroys the ciphertext, which is still needed as
        // the next chaining value.
        std::memcpy(ct, In, N);
        ops.dec(ct, pt);
        xor_block<N>(Out, pt, Cv);
        std::memcpy(Cv, ct, N);
    }
    // The last decrypted block would otherwise stay on the stack.
    secure_zero(pt, N);
}

// Runs the modes for one cipher. Ops supplies enc(in, out), dec(in, out)
// for one block, and cbc_enc(in, out, blocks, cv) / cbc_dec(...) for runs
// of whole blocks in CBC. Every function works in place.
template <std::size_t N, class Ops>
struct engine {
    // Handles the last R bytes, fewer than a block, by encrypting the chaining value and XORing
    // its first R bytes with the data. Output is as long as input, with no padding. Decryption
    // uses the same step, again with enc and not dec, since a second XOR with the same bytes
    // undoes the first. Cv keeps the encrypted value, which does not depend on the short data.
    static void keystream_tail(Ops &ops, std::uint8_t *Cv, const std::uint8_t *In, std::uint8_t *Out, std::size_t R)
    {
        ops.enc(Cv, Cv);
        for (std::size_t i = 0; i < R; ++i)
            Out[i] = In[i] ^ Cv[i];
    }

    // With N = 8 and 20 bytes, k is 2: 16 bytes go through CBC and the last 4 through
    // keystream_tail. Below 8 bytes the tail alone runs, on the chaining value as it stood before
    // the call.
    static void encrypt_cbc(Ops &ops, std::uint8_t *Cv, const std::uint8_t *In, std::uint8_t *Out, std::size_t Size)
    {
        const std::size_t k = Size / N;
        if (k)
            ops.cbc_enc(In, Out, k, Cv);
        if (Size % N)
            keystream_tail(ops, Cv, In + k * N, Out + k * N, Size % N);
    }

    static void decrypt_cbc(Ops &ops, std::uint8_t *Cv, const std::uint8_t *In, std::uint8_t *Out, std::size_t Size)
    {
        const std::size_t k = Size / N;
        if (k)
            ops.cbc_dec(In, Out, k, Cv);
        // cbc_dec has to leave the last ciphertext block in Cv, as encryption does; otherwise the
        // tail would be XORed with different bytes.
        if (Size % N)
            keystream_tail(ops, Cv, In + k * N, Out + k * N, Size % N);
    }

    // Serves both directions, as the mode uses the forward cipher either way. Each byte costs one
    // block encryption, of which only the first byte is used.
    static void encrypt_cfb8(Ops &ops, std::uint8_t *Cv, const std::uint8_t *In, std::uint8_t *Out, std::size_t Size,
                             bool Decrypt)
    {
        alignas(16) std::uint8_t t[N];
        for (std::size_t i = 0; i < Size; ++i) {
            ops.enc(Cv, t);
            // Taken before Out[i] is written, because in place that write replaces the input byte
            // which decryption feeds back below.
            const std::uint8_t in = In[i];
            const std::uint8_t out = in ^ t[0];
            Out[i] = out;
            // Cv acts as a shift register: the oldest byte falls out at the front and the
            // ciphertext byte enters at the end. That byte is the output when encrypting and the
            // input when decrypting, so both sides keep the same register.
            std::memmove(Cv, Cv + 1, N - 1);
            Cv[N - 1] = Decrypt ? in : out;
        }
        secure_zero(t, N);
    }

    static void cfb_block(Ops &ops, std::uint8_t *Cv, const std::uint8_t *In, std::uint8_t *Out, std::size_t Size,
                          bool Decrypt)
    {
        const std::size_t k = Size / N;
        for (std::size_t b = 0; b < k; ++b, In += N, Out += N) {
            ops.enc(Cv, Cv);
            if (Decrypt) {
                alignas(16) std::uint8_t c[N];
                // The ciphertext block is the next chaining value, so it is saved before an
                // in-place write to Out can replace it.
                std::memcpy(c, In, N);
                xor_block<N>(Out, c, Cv);
                std::memcpy(Cv, c, N);
            } else {
                xor_block<N>(Out, In, Cv);
                std::memcpy(Cv, Out, N);
            }
        }
        if (Size % N)
            keystream_tail(ops, Cv, In, Out, Size % N);
    }

    // The chaining value is encrypted again and again and never takes in data, so the same
    // function encrypts and decrypts.
    static void ofb(Ops &ops, std::uint8_t *Cv, const std::uint8_t *In, std::uint8_t *Out, std::size_t Size)
    {
        const std::size_t k = Size / N;
        for (std::size_t b = 0; b < k; ++b, In += N, Out += N) {
            ops.enc(Cv, Cv);
            xor_block<N>(Out, In, Cv);
        }
        if (Size % N)
            keystream_tail(ops, Cv, In, Out, Size % N);
    }

    static void ctr(Ops &ops, std::uint8_t *Cv, const std::uint8_t *In, std::uint8_t *Out, std::size_t Size)
    {
        // The keystream goes to a separate block because Cv has to survive as the counter.
        alignas(16) std::uint8_t t[N];
        const std::size_t k = Size / N;
        for (std::size_t b = 0; b < k; ++b, In += N, Out += N) {
            ops.enc(Cv, t);
            // Counting comes after use, so the first block is made from the starting chaining
            // value itself.
            IncrementCounter<N>(Cv);
            xor_block<N>(Out, In, t);
        }
        // A short block uses up a whole counter value, and its unused keystream is dropped. With N
        // = 16, one call of 20 bytes therefore differs from two calls of 10: the second call
        // starts on a new counter value. Split data at multiples of N to get the same result as
        // one call.
        if (Size % N) {
            ops.enc(Cv, t);
            IncrementCounter<N>(Cv);
            for (std::size_t i = 0; i < Size % N; ++i)
                Out[i] = In[i] ^ t[i];
        }
        secure_zero(t, N);
    }
};

} // namespace modes

// Common part of the two block bases.
template <std::size_t N>
class blockcipher_n : public TCX_blockcipher {
public:
    // The derived layer and the self-test helper read the block size from here.
    static constexpr std::size_t block_bytes = N;

    ~blockcipher_n() override { wipe_chain(); }

    void Init(const void *Key, std::uint32_t KeyBits, const void *IV) override;
    void ClearKeyMaterial() override;
    void ResetChain() override;
    std::int32_t GetBlockBits() const override { return static_cast<std::int32_t>(N * 8); }
    void SetInitVector(const void *Value) override;
    void GetInitVector(void *Value) override;

    void EncryptCBC(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::encrypt_cbc); }
    void DecryptCBC(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::decrypt_cbc); }
    void EncryptCFB8bit(const void *In, void *Out, std::size_t Size) override { run_cfb8(In, Out, Size, false); }
    void DecryptCFB8bit(const void *In, void *Out, std::size_t Size) override { run_cfb8(In, Out, Size, true); }
    void EncryptCFBblock(const void *In, void *Out, std::size_t Size) override { run_cfb(In, Out, Size, false); }
    void DecryptCFBblock(const void *In, void *Out, std::size_t Size) override { run_cfb(In, Out, Size, true); }
    // OFB and CTR only XOR a keystream onto the data, so both directions share one function.
    void EncryptOFB(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::ofb); }
    void DecryptOFB(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::ofb); }
    void EncryptCTR(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::ctr); }
    void DecryptCTR(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::ctr); }

protected:
    blockcipher_n() = default;

    // Guards the functions that would otherwise work with a missing key or an overwritten chain.
    void require_init() const
    {
        if (!Initialized)
            throw ECX_blockcipher(cx_msg_cipher_not_initialized);
    }
    // Not virtual and does not throw, so the destructor can call it as well as ClearKeyMaterial.
    void wipe_chain() noexcept
    {
        secure_fill(InitVector, 0xFF, N);
        secure_fill(ChainValue, 0xFF, N);
    }

    // InitVector is the starting point that ResetChain returns to; ChainValue moves on with the
    // data. Init and SetInitVector set both to the same value.
    alignas(16) std::uint8_t InitVector[N] = {};
    alignas(16) std::uint8_t ChainValue[N] = {};

private:
    // One block at a time through the virtual block operations.
    struct virtual_ops {
        TCX_blockcipher &c;
        void enc(const std::uint8_t *In, std::uint8_t *Out) { c.EncryptBlock(In, Out); }
        void dec(const std::uint8_t *In, std::uint8_t *Out) { c.DecryptBlock(In, Out); }
        void cbc_enc(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv)
        {
            modes::cbc_encrypt_each<N>(*this, In, Out, Blocks, Cv);
        }
        void cbc_dec(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv)
        {
            modes::cbc_decrypt_each<N>(*this, In, Out, Blocks, Cv);
        }
    };
    using E = modes::engine<N, virtual_ops>;
    using mode_fn = void (*)(virtual_ops &, std::uint8_t *, const std::uint8_t *, std::uint8_t *, std::size_t);

    // The check comes before the test for empty data, so even a call with Size 0 throws on an
    // object without a key. With a key, such a call leaves the chain as it is.
    void run(const void *In, void *Out, std::size_t Size, mode_fn Fn)
    {
        require_init();
        if (Size == 0)
            return;
        virtual_ops ops{*this};
        Fn(ops, ChainValue, static_cast<const std::uint8_t *>(In), static_cast<std::uint8_t *>(Out), Size);
    }
    // Size 0 needs no early return, since the byte loop then runs zero times.
    void run_cfb8(const void *In, void *Out, std::size_t Size, bool Decrypt)
    {
        require_init();
        virtual_ops ops{*this};
        E::encrypt_cfb8(ops, ChainValue, static_cast<const std::uint8_t *>(In), static_cast<std::uint8_t *>(Out), Size,
                        Decrypt);
    }
    void run_cfb(const void *In, void *Out, std::size_t Size, bool Decrypt)
    {
        require_init();
        virtual_ops ops{*this};
        E::cfb_block(ops, ChainValue, static_cast<const std::uint8_t *>(In), static_cast<std::uint8_t *>(Out), Size,
                     Decrypt);
    }
};

// A concrete block cipher's layer: the modes call the cipher's own inline
// block functions instead of the virtual ones. Derived supplies
// encrypt_block(in, out) and decrypt_block(in, out), and may supply
// cbc_encrypt_blocks / cbc_decrypt_blocks (in, out, blocks, cv) for speed;
// its class-level answers come from cipher_impl.
template <class Derived, class Base>
class blockcipher_impl : public cipher_impl<Derived, Base> {
    static constexpr std::size_t N = Base::block_bytes;

public:
    // Checks on every call. The modes check once in run or run_flag and then call encrypt_block
    // directly, which saves both the check and the virtual call per block.
    void EncryptBlock(const void *In, void *Out) override
    {
        this->require_init();
        self().encrypt_block(static_cast<const std::uint8_t *>(In), static_cast<std::uint8_t *>(Out));
    }
    void DecryptBlock(const void *In, void *Out) override
    {
        this->require_init();
        self().decrypt_block(static_cast<const std::uint8_t *>(In), static_cast<std::uint8_t *>(Out));
    }

    // These overrides replace the ones in Base that go through virtual calls; the mode code is the
    // same, only the ops type differs.
    void EncryptCBC(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::encrypt_cbc); }
    void DecryptCBC(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::decrypt_cbc); }
    void EncryptCFB8bit(const void *In, void *Out, std::size_t Size) override { run_flag(In, Out, Size, false, &E::encrypt_cfb8); }
    void DecryptCFB8bit(const void *In, void *Out, std::size_t Size) override { run_flag(In, Out, Size, true, &E::encrypt_cfb8); }
    void EncryptCFBblock(const void *In, void *Out, std::size_t Size) override { run_flag(In, Out, Size, false, &E::cfb_block); }
    void DecryptCFBblock(const void *In, void *Out, std::size_t Size) override { run_flag(In, Out, Size, true, &E::cfb_block); }
    void EncryptOFB(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::ofb); }
    void DecryptOFB(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::ofb); }
    void EncryptCTR(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::ctr); }
    void DecryptCTR(const void *In, void *Out, std::size_t Size) override { run(In, Out, Size, &E::ctr); }

    // Defaults for runs of whole CBC blocks.
    void cbc_encrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv)
    {
        // A Derived function of the same name hides this default. ops calls through a Derived
        // reference, so the faster one is chosen at compile time. A replacement must also leave
        // the last ciphertext block in Cv.
        ops o{self()};
        modes::cbc_encrypt_each<N>(o, In, Out, Blocks, Cv);
    }
    void cbc_decrypt_blocks(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv)
    {
        ops o{self()};
        modes::cbc_decrypt_each<N>(o, In, Out, Blocks, Cv);
    }

protected:
    blockcipher_impl() = default;

private:
    // Valid only while Derived is the class that really inherits from this layer, as the cast is
    // not checked.
    Derived &self() { return static_cast<Derived &>(*this); }

    struct ops {
        Derived &d;
        void enc(const std::uint8_t *In, std::uint8_t *Out) { d.encrypt_block(In, Out); }
        void dec(const std::uint8_t *In, std::uint8_t *Out) { d.decrypt_block(In, Out); }
        void cbc_enc(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv)
        {
            d.cbc_encrypt_blocks(In, Out, Blocks, Cv);
        }
        void cbc_dec(const std::uint8_t *In, std::uint8_t *Out, std::size_t Blocks, std::uint8_t *Cv)
        {
            d.cbc_decrypt_blocks(In, Out, Blocks, Cv);
        }
    };
    using E = modes::engine<N, ops>;

    // Any state the mode changes lands in ChainValue, which is how the next call picks up the
    // stream.
    void run(const void *In, void *Out, std::size_t Size,
             void (*Fn)(ops &, std::uint8_t *, const std::uint8_t *, std::uint8_t *, std::size_t))
    {
        this->require_init();
        if (Size == 0)
            return;
        ops o{self()};
        Fn(o, this->ChainValue, static_cast<const std::uint8_t *>(In), static_cast<std::uint8_t *>(Out), Size);
    }
    void run_flag(const void *In, void *Out, std::size_t Size, bool Decrypt,
                  void (*Fn)(ops &, std::uint8_t *, const std::uint8_t *, std::uint8_t *, std::size_t, bool))
    {
        this->require_init();
        if (Size == 0)
            return;
        ops o{self()};
        Fn(o, this->ChainValue, static_cast<const std::uint8_t *>(In), static_cast<std::uint8_t *>(Out), Size, Decrypt);
    }
};

// Known-answer check of a block cipher: for each vector (bits, key, plain,
// cipher) keys one Cipher object that uses Features, encrypts the plain
// block, decrypts the result and clears the key. True when every block came
// out as expected.
template <class Cipher, class Vector, std::size_t Count>
bool check_block_vectors(const Vector (&Vectors)[Count], const cpu_features &Features)
{
    constexpr std::size_t N = Cipher::block_bytes;
    bool ok = true;
    Cipher c;
    c.UseCpuFeatures(Features);
    // One object serves all vectors, so keying again after ClearKeyMaterial is exercised too.
    for (const Vector &v : Vectors) {
        std::uint8_t buf[N];
        c.Init(v.key, v.bits, nullptr);
        c.EncryptBlock(v.plain, buf);
        // After a mismatch ok stays false and later comparisons are skipped, but the remaining
        // vectors still run.
        ok = ok && std::memcmp(buf, v.cipher, N) == 0;
        // Decrypts in place, so a cipher whose block function writes output before reading all its
        // input fails here.
        c.DecryptBlock(buf, buf);
        ok = ok && std::memcmp(buf, v.plain, N) == 0;
        c.ClearKeyMaterial();
    }
    return ok;
}

// ------------------------------------------------------------- definitions

template <std::size_t N>
void blockcipher_n<N>::Init(const void *Key, std::uint32_t KeyBits, const void *IV)
{
    // The order matters: ExpandKey has to finish before the vector is made, because a null IV
    // calls EncryptBlock. In blockcipher_impl that function also checks Initialized, which
    // therefore has to be set by then.
    TCX_cipher::Init(Key, KeyBits, IV);
    ExpandKey(Key, KeyBits);
    // Without an IV the vector is a zero block encrypted under the key, so the same key gives the
    // same vector each time. Otherwise N bytes are read from IV.
    if (IV == nullptr) {
        std::memset(InitVector, 0, N);
        EncryptBlock(InitVector, InitVector);
    } else {
        std::memcpy(InitVector, IV, N);
    }
    std::memcpy(ChainValue, InitVector, N);
}

template <std::size_t N>
void blockcipher_n<N>::ClearKeyMaterial()
{
    wipe_chain();
    TCX_cipher::ClearKeyMaterial();
}

// Starts the stream over from the stored vector without expanding the key again, for example to
// decrypt with the same object what it has just encrypted.
template <std::size_t N>
void blockcipher_n<N>::ResetChain()
{
    require_init();
    std::memcpy(ChainValue, InitVector, N);
}

// Reads N bytes and drops the current chain, so the next mode call starts from Value. The key
// stays as it is.
template <std::size_t N>
void blockcipher_n<N>::SetInitVector(const void *Value)
{
    require_init();
    std::memcpy(InitVector, Value, N);
    std::memcpy(ChainValue, InitVector, N);
}

// Gives the current chaining value, not the stored vector: after a mode call it is where the next
// call would go on. Passing it to SetInitVector later resumes the chain at that point, but also
// makes it the value ResetChain returns to. Value needs room for N bytes.
template <std::size_t N>
void blockcipher_n<N>::GetInitVector(void *Value)
{
    require_init();
    std::memcpy(Value, ChainValue, N);
}

} // namespace cipher

// Fixes the block at 8 bytes. The protected constructor means it serves only as a base class.
class TCX_blockcipher64 : public cipher::blockcipher_n<8> {
protected:
    TCX_blockcipher64() = default;
};

// The same for 16-byte blocks, so data of 20 bytes splits into one block and a tail of 4.
class TCX_blockcipher128 : public cipher::blockcipher_n<16> {
protected:
    TCX_blockcipher128() = default;
};
