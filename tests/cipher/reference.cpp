/*
 * Builds expected ciphertexts from nettle and OpenSSL primitives, so that the tests can compare
 * against results made by other code. program_encrypt hashes the password with sha1 and sets up
 * one nettle cipher with that digest as its key. Block ciphers then go through compose_cbc, which
 * makes its own IV and handles the short tail, while code 2 goes to rc4_nettle. Nothing is kept
 * between calls, as each call builds its cipher context anew on the stack.
 */
#include "reference.h"

#include <cstring>
#include <stdexcept>

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/blowfish.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/serpent.h>
#include <nettle/twofish.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace reference {

bytes sha1(const std::uint8_t *data, std::size_t size)
{
    bytes d(SHA_DIGEST_LENGTH);
    SHA1(data, size, d.data());
    return d;
}

std::string base64(const std::uint8_t *data, std::size_t size)
{
    // EVP_EncodeBlock ends its text with a NUL, so the buffer needs one byte more than the text.
    // Four input bytes give 8 characters and a 9-byte buffer; the resize to n then drops the NUL.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

namespace {

// CBC over the whole blocks with the library's CBC, then the short tail.
bytes compose_cbc(const void *ctx, nettle_cipher_func *encrypt, std::size_t n, const bytes &data)
{
    bytes iv(n, 0);
    // The zero block is encrypted in place, so the IV depends on the key alone and need not be
    // stored with the data.
    encrypt(ctx, n, iv.data(), iv.data());
    bytes out(data.size());
    // For 20 bytes and n = 8 this is 16, which leaves 4 bytes for the tail. Data shorter than a
    // block gives 0, and the tail is then masked with the encrypted IV.
    const std::size_t whole = data.size() / n * n;
    if (whole)
        cbc_encrypt(ctx, encrypt, n, iv.data(), whole, out.data(), data.data());
    // nettle leaves the last ciphertext block (or the IV) in iv.
    if (whole < data.size()) {
        bytes ks(n);
        encrypt(ctx, n, ks.data(), iv.data());
        for (std::size_t i = whole; i < data.size(); ++i)
            out[i] = data[i] ^ ks[i - whole];
    }
    return out;
}

bytes rc4_nettle(const bytes &key, const bytes &data)
{
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    bytes out(data.size());
    for (std::size_t off = 0; off < data.size(); off += 8192) {
        const std::size_t len = std::min<std::size_t>(8192, data.size() - off);
        // Only the indices go back to zero. The permutation in ctx stays as the previous chunk
        // left it, so this is not the same as setting the key again.
        ctx.i = ctx.j = 0;
        arcfour_crypt(&ctx, len, out.data() + off, data.data() + off);
    }
    return out;
}

} // namespace

bytes program_encrypt(int cipher_code, std::string_view password, const bytes &data)
{
    const bytes key = sha1(reinterpret_cast<const std::uint8_t *>(password.data()), password.size());
    switch (cipher_code) {
    case 1: {
        blowfish_ctx ctx;
        blowfish_set_key(&ctx, key.size(), key.data());
        return compose_cbc(&ctx, reinterpret_cast<nettle_cipher_func *>(blowfish_encrypt), BLOWFISH_BLOCK_SIZE, data);
    }
    case 2:
        return rc4_nettle(key, data);
    case 3: {
        // The digest has 20 bytes but triple DES reads 24, so the last four key bytes stay zero.
        bytes k24(24, 0);
        std::memcpy(k24.data(), key.data(), key.size());
        des3_ctx ctx;
        des3_set_key(&ctx, k24.data());
        return compose_cbc(&ctx, reinterpret_cast<nettle_cipher_func *>(des3_encrypt), DES3_BLOCK_SIZE, data);
    }
    case 4: {
        twofish_ctx ctx;
        twofish_set_key(&ctx, key.size(), key.data());
        return compose_cbc(&ctx, reinterpret_cast<nettle_cipher_func *>(twofish_encrypt), TWOFISH_BLOCK_SIZE, data);
    }
    case 5: {
        serpent_ctx ctx;
        serpent_set_key(&ctx, key.size(), key.data());
        return compose_cbc(&ctx, reinterpret_cast<nettle_cipher_func *>(serpent_encrypt), SERPENT_BLOCK_SIZE, data);
    }
    case 6: {
        // AES-192 also reads 24 key bytes, so the digest is padded with four zeros as for triple
        // DES.
        bytes k24(24, 0);
        std::memcpy(k24.data(), key.data(), key.size());
        aes192_ctx ctx;
        aes192_set_encrypt_key(&ctx, k24.data());
        return compose_cbc(&ctx, reinterpret_cast<nettle_cipher_func *>(aes192_encrypt), AES_BLOCK_SIZE, data);
    }
    default:
        throw std::invalid_argument("no such cipher code");
    }
}

} // namespace reference
