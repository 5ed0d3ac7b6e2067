// Encrypts and decrypts 64 MiB of memory in 8192-byte chunks with each of
// the six ciphers (keyed from a password, CBC with the key's IV) and beside
// it with OpenSSL, nettle and libgcrypt doing the same work: copy a chunk
// in, transform it in place, copy it out. Prints one line per row.

#define OPENSSL_SUPPRESS_DEPRECATED 1

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gcrypt.h>
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/blowfish.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/serpent.h>
#include <nettle/twofish.h>
#include <openssl/blowfish.h>
#include <openssl/evp.h>
#include <openssl/rc4.h>
#include <openssl/sha.h>

#include "cipher/CXsha1.h"

namespace {

using bytes = std::vector<std::uint8_t>;

constexpr std::size_t data_size = 64u << 20;
constexpr std::size_t chunk = 8192;
constexpr int repeats = 5;
const char *const password = "correct horse battery staple";

// Best time of a few runs, in seconds.
double best_time(const std::function<void()> &f)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

double mbps(double seconds) { return static_cast<double>(data_size) / 1e6 / seconds; }

// The chunk loop of the reference rows.
template <class F>
void chunked(const bytes &src, bytes &dst, F &&transform)
{
    alignas(64) std::uint8_t buf[chunk];
    for (std::size_t off = 0; off < src.size(); off += chunk) {
        std::memcpy(buf, src.data() + off, chunk);
        transform(buf);
        std::memcpy(dst.data() + off, buf, chunk);
    }
}

bytes password_key()
{
    bytes k(20);
    SHA1(reinterpret_cast<const unsigned char *>(password), std::strlen(password), k.data());
    return k;
}

bytes padded(const bytes &k, std::size_t n)
{
    bytes p(n, 0);
    std::memcpy(p.data(), k.data(), std::min(n, k.size()));
    return p;
}

// ---------------------------------------------------------------- ours

double time_ours(int code, bool encrypt, const bytes &src, bytes &dst)
{
    TCX_memorystream in, out;
    in.Write(src.data(), src.size());
    out.SetSize(src.size());
    const double t = best_time([&] {
        in.SetPosition(0);
        out.SetPosition(0);
        auto c = create_cipher(code);
        c->InitFromPassword(password, TCX_sha1::ClassRef());
        if (encrypt)
            c->EncryptStream(in, out, src.size());
        else
            c->DecryptStream(in, out, src.size());
        c->ClearKeyMaterial();
    });
    std::memcpy(dst.data(), out.Memory(), src.size());
    return t;
}

// ---------------------------------------------------------------- references

struct Row {
    std::string library;
    double seconds;
    bool comparable;  // same key and output as ours
};

// nettle: a block cipher through its CBC functions.
template <class Ctx>
double nettle_cbc(const bytes &src, bytes &dst, bool encrypt, std::size_t n,
                  const std::function<void(Ctx &)> &set_enc, const std::function<void(Ctx &)> &set_dec,
                  nettle_cipher_func *enc, nettle_cipher_func *dec)
{
    return best_time([&] {
        Ctx ectx, dctx;
        set_enc(ectx);
        std::uint8_t iv[16] = {};
        enc(&ectx, n, iv, iv);
        if (encrypt) {
            chunked(src, dst, [&](std::uint8_t *b) { cbc_encrypt(&ectx, enc, n, iv, chunk, b, b); });
        } else {
            set_dec(dctx);
            chunked(src, dst, [&](std::uint8_t *b) { cbc_decrypt(&dctx, dec, n, iv, chunk, b, b); });
        }
    });
}

double gcrypt_cbc(const bytes &src, bytes &dst, bool encrypt, int algo, int mode, const bytes &key,
                  const bytes &iv_key)
{
    return best_time([&] {
        gcry_cipher_hd_t h, ecb;
        gcry_cipher_open(&h, algo, mode, 0);
        gcry_cipher_setkey(h, key.data(), key.size());
        const std::size_t n = gcry_cipher_get_algo_blklen(algo);
        if (mode == GCRY_CIPHER_MODE_CBC) {
            std::uint8_t iv[16] = {};
            gcry_cipher_open(&ecb, algo, GCRY_CIPHER_MODE_ECB, 0);
            gcry_cipher_setkey(ecb, iv_key.data(), iv_key.size());
            gcry_cipher_encrypt(ecb, iv, n, nullptr, 0);
            gcry_cipher_close(ecb);
            gcry_cipher_setiv(h, iv, n);
        }
        chunked(src, dst, [&](std::uint8_t *b) {
            if (encrypt)
                gcry_cipher_encrypt(h, b, chunk, nullptr, 0);
            else
                gcry_cipher_decrypt(h, b, chunk, nullptr, 0);
        });
        gcry_cipher_close(h);
    });
}

double openssl_evp_cbc(const bytes &src, bytes &dst, bool encrypt, const EVP_CIPHER *cbc, const EVP_CIPHER *ecb,
                       const bytes &key)
{
    return best_time([&] {
        std::uint8_t iv[16] = {};
        int outl = 0;
        EVP_CIPHER_CTX *e = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(e, ecb, nullptr, key.data(), nullptr);
        EVP_CIPHER_CTX_set_padding(e, 0);
        EVP_EncryptUpdate(e, iv, &outl, iv, EVP_CIPHER_get_block_size(ecb));
        EVP_CIPHER_CTX_free(e);
        EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
        EVP_CipherInit_ex(c, cbc, nullptr, key.data(), iv, encrypt ? 1 : 0);
        EVP_CIPHER_CTX_set_padding(c, 0);
        chunked(src, dst, [&](std::uint8_t *b) { EVP_CipherUpdate(c, b, &outl, b, static_cast<int>(chunk)); });
        EVP_CIPHER_CTX_free(c);
    });
}

std::vector<Row> references(int code, bool encrypt, const bytes &src, bytes &dst, const bytes &ours_out)
{
    const bytes key = password_key();
    std::vector<Row> rows;
    auto add = [&](const char *lib, double t, bool comparable) {
        if (comparable && dst != ours_out)
            std::fprintf(stderr, "warning: %s output differs from ours (code %d)\n", lib, code);
        rows.push_back({lib, t, comparable});
    };
    switch (code) {
    case 1: {
        add("nettle",
            nettle_cbc<blowfish_ctx>(
                src, dst, encrypt, 8, [&](blowfish_ctx &c) { blowfish_set_key(&c, key.size(), key.data()); },
                [&](blowfish_ctx &c) { blowfish_set_key(&c, key.size(), key.data()); },
                reinterpret_cast<nettle_cipher_func *>(blowfish_encrypt),
                reinterpret_cast<nettle_cipher_func *>(blowfish_decrypt)),
            true);
        add("openssl", best_time([&] {
                BF_KEY k;
                BF_set_key(&k, static_cast<int>(key.size()), key.data());
                std::uint8_t iv[8] = {};
                BF_ecb_encrypt(iv, iv, &k, BF_ENCRYPT);
                chunked(src, dst, [&](std::uint8_t *b) {
                    BF_cbc_encrypt(b, b, chunk, &k, iv, encrypt ? BF_ENCRYPT : BF_DECRYPT);
                });
            }),
            true);
        add("gcrypt", gcrypt_cbc(src, dst, encrypt, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, key, key), true);
        break;
    }
    case 2: {
        add("nettle", best_time([&] {
                arcfour_ctx c;
                arcfour_set_key(&c, key.size(), key.data());
                chunked(src, dst, [&](std::uint8_t *b) {
                    c.i = c.j = 0;
                    arcfour_crypt(&c, chunk, b, b);
                });
            }),
            true);
        add("openssl", best_time([&] {
                RC4_KEY k;
                RC4_set_key(&k, static_cast<int>(key.size()), key.data());
                chunked(src, dst, [&](std::uint8_t *b) {
                    k.x = k.y = 0;
                    RC4(&k, chunk, b, b);
                });
            }),
            true);
        // libgcrypt cannot restart the indices: its row runs textbook RC4.
        add("gcrypt", gcrypt_cbc(src, dst, encrypt, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key, key), false);
        break;
    }
    case 3: {
        const bytes k24 = padded(key, 24);
        add("nettle",
            nettle_cbc<des3_ctx>(src, dst, encrypt, 8, [&](des3_ctx &c) { des3_set_key(&c, k24.data()); },
                                 [&](des3_ctx &c) { des3_set_key(&c, k24.data()); },
                                 reinterpret_cast<nettle_cipher_func *>(des3_encrypt),
                                 reinterpret_cast<nettle_cipher_func *>(des3_decrypt)),
            true);
        add("openssl", openssl_evp_cbc(src, dst, encrypt, EVP_des_ede3_cbc(), EVP_des_ede3_ecb(), k24), true);
        add("gcrypt", gcrypt_cbc(src, dst, encrypt, GCRY_CIPHER_3DES, GCRY_CIPHER_MODE_CBC, k24, k24), true);
        break;
    }
    case 4: {
        add("nettle",
            nettle_cbc<twofish_ctx>(
                src, dst, encrypt, 16, [&](twofish_ctx &c) { twofish_set_key(&c, key.size(), key.data()); },
                [&](twofish_ctx &c) { twofish_set_key(&c, key.size(), key.data()); },
                reinterpret_cast<nettle_cipher_func *>(twofish_encrypt),
                reinterpret_cast<nettle_cipher_func *>(twofish_decrypt)),
            true);
        // libgcrypt takes 128 or 256-bit Twofish keys only; 16 rounds either way.
        const bytes k32 = padded(key, 32);
        add("gcrypt", gcrypt_cbc(src, dst, encrypt, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CBC, k32, k32), false);
        break;
    }
    case 5: {
        add("nettle",
            nettle_cbc<serpent_ctx>(
                src, dst, encrypt, 16, [&](serpent_ctx &c) { serpent_set_key(&c, key.size(), key.data()); },
                [&](serpent_ctx &c) { serpent_set_key(&c, key.size(), key.data()); },
                reinterpret_cast<nettle_cipher_func *>(serpent_encrypt),
                reinterpret_cast<nettle_cipher_func *>(serpent_decrypt)),
            true);
        add("gcrypt", gcrypt_cbc(src, dst, encrypt, GCRY_CIPHER_SERPENT256, GCRY_CIPHER_MODE_CBC, key, key), true);
        break;
    }
    case 6: {
        const bytes k24 = padded(key, 24);
        add("nettle",
            nettle_cbc<aes192_ctx>(src, dst, encrypt, 16,
                                   [&](aes192_ctx &c) { aes192_set_encrypt_key(&c, k24.data()); },
                                   [&](aes192_ctx &c) { aes192_set_decrypt_key(&c, k24.data()); },
                                   reinterpret_cast<nettle_cipher_func *>(aes192_encrypt),
                                   reinterpret_cast<nettle_cipher_func *>(aes192_decrypt)),
            true);
        add("openssl", openssl_evp_cbc(src, dst, encrypt, EVP_aes_192_cbc(), EVP_aes_192_ecb(), k24), true);
        add("gcrypt", gcrypt_cbc(src, dst, encrypt, GCRY_CIPHER_AES192, GCRY_CIPHER_MODE_CBC, k24, k24), true);
        break;
    }
    }
    return rows;
}

void print_row(const char *name, const char *op, double ours_s, const Row &ref)
{
    const double o = mbps(ours_s), r = mbps(ref.seconds);
    std::printf("cipher=%s op=%s ours_MBps=%.1f ref=%s ref_MBps=%.1f ratio=%.2f\n", name, op, o, ref.library.c_str(), r,
                o / r);
    std::fflush(stdout);
}

} // namespace

// An optional argument names the one row group to run (a cipher or SHA1).
int main(int argc, char **argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);

    bytes plain(data_size);
    std::mt19937_64 gen(1);
    for (std::size_t i = 0; i < data_size; i += 8) {
        const std::uint64_t v = gen();
        std::memcpy(plain.data() + i, &v, 8);
    }

    const char *names[] = {"", "Blowfish", "RC4", "3DES", "Twofish", "Serpent", "Rijndael"};
    bytes cipher_text(data_size), scratch(data_size), ours_plain(data_size);
    for (int code = 1; code <= 6; ++code) {
        if (!only.empty() && only != names[code])
            continue;
        const double enc = time_ours(code, true, plain, cipher_text);
        std::vector<Row> refs = references(code, true, plain, scratch, cipher_text);
        const Row &best_enc = *std::min_element(refs.begin(), refs.end(),
                                                [](const Row &a, const Row &b) { return a.seconds < b.seconds; });
        print_row(names[code], "enc", enc, best_enc);

        const double dec = time_ours(code, false, cipher_text, ours_plain);
        if (ours_plain != plain)
            std::fprintf(stderr, "warning: decryption does not restore the data (code %d)\n", code);
        refs = references(code, false, cipher_text, scratch, plain);
        const Row &best_dec = *std::min_element(refs.begin(), refs.end(),
                                                [](const Row &a, const Row &b) { return a.seconds < b.seconds; });
        print_row(names[code], "dec", dec, best_dec);
    }

    // SHA-1 of the same data, read in 8192-byte chunks.
    if (!only.empty() && only != "SHA1")
        return 0;
    TCX_memorystream in;
    in.Write(plain.data(), plain.size());
    sha1_digest ours_digest{};
    const double ours_sha = best_time([&] {
        in.SetPosition(0);
        ours_digest = sha1_of_stream(in, plain.size());
    });
    std::uint8_t ref_digest[20];
    const double ref_sha = best_time([&] {
        SHA_CTX ctx;
        SHA1_Init(&ctx);
        alignas(64) std::uint8_t buf[chunk];
        for (std::size_t off = 0; off < plain.size(); off += chunk) {
            std::memcpy(buf, plain.data() + off, chunk);
            SHA1_Update(&ctx, buf, chunk);
        }
        SHA1_Final(ref_digest, &ctx);
    });
    if (std::memcmp(ours_digest.data(), ref_digest, 20) != 0)
        std::fprintf(stderr, "warning: SHA-1 differs from OpenSSL\n");
    print_row("SHA1", "sha1", ours_sha, Row{"openssl", ref_sha, true});
    return 0;
}
