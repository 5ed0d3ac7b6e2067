// Encrypts and decrypts 64 MiB of memory in 8192-byte chunks with each of
// the six ciphers (keyed from a password, CBC with the key's IV) and beside
// it OpenSSL, nettle and libgcrypt doing the same work: copy a chunk in,
// transform it in place, copy it out. Then SHA-1 of the same data beside
// OpenSSL. Prints one line per row; an optional argument names the one row
// group to run (a cipher or SHA1).

#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "bench_arguments.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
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

#include "cipher/CXcipher_table.h"
#include "cipher/CXsha1.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using job = std::function<void()>;

// The chunk loops copy whole chunks and have no code for a shorter tail, so this must stay a
// multiple of `chunk`: 64 << 20 is 67108864 bytes, or 8192 chunks of 8192. The fill loop in main
// also needs a multiple of 8.
constexpr std::size_t data_size = 64u << 20;
// A multiple of both block sizes in use, 8 and 16, so CBC needs no padding and no block straddles
// two chunks.
constexpr std::size_t chunk = 8192;
constexpr int repeats = 5;
const char *const password = "correct horse battery staple";

// One way of doing a row's work. Output goes to dst; `comparable` says that
// it must equal ours byte for byte (same key and rules).
struct Candidate {
    std::string library;
    // Must give the same result however often it is called: measure runs it `repeats` times and
    // check once more if it is comparable. It therefore sets up its key and IV afresh on every
    // call, and that setup is part of the time.
    job run;
    bool comparable;
    // Larger than any real run, so the first measurement replaces it in std::min.
    double best = 1e30;
};

// A steady clock cannot be set back while the job runs, so the difference is never negative.
double time_once(const job &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs all candidates in turns, keeping each one's best time, so that a
// busy moment of the machine does not favour one of them.
void measure(std::vector<Candidate> &cands)
{
    for (int r = 0; r < repeats; ++r)
        for (Candidate &c : cands)
            c.best = std::min(c.best, time_once(c.run));
}

// Decimal megabytes, not MiB: 67108864 bytes in 0.1 s give 671.1.
double mbps(double seconds) { return static_cast<double>(data_size) / 1e6 / seconds; }

void print_row(const char *name, const char *op, const Candidate &ours, const Candidate &ref)
{
    // The ratio is ours over the reference, so 2.00 means ours is twice as fast. It is a ratio of
    // speeds, not of times.
    const double o = mbps(ours.best), r = mbps(ref.best);
    std::printf("cipher=%s op=%s ours_MBps=%.1f ref=%s ref_MBps=%.1f ratio=%.2f\n", name, op, o, ref.library.c_str(),
                r, o / r);
    std::fflush(stdout);
}

// The chunk loop of the reference candidates.
template <class F>
void chunked(const bytes &src, bytes &dst, F &&transform)
{
    // One buffer serves the whole run, and the transform must work in place on exactly `chunk`
    // bytes. State that has to survive from chunk to chunk, such as the CBC chain, lives in what
    // the transform captures.
    alignas(64) std::uint8_t buf[chunk];
    for (std::size_t off = 0; off < src.size(); off += chunk) {
        std::memcpy(buf, src.data() + off, chunk);
        transform(buf);
        std::memcpy(dst.data() + off, buf, chunk);
    }
}

bytes password_key()
{
    // A SHA-1 digest is 20 bytes, so the ciphers start from a 160-bit key. The password's
    // terminating zero is not hashed.
    bytes k(20);
    SHA1(reinterpret_cast<const unsigned char *>(password), std::strlen(password), k.data());
    return k;
}

bytes padded(const bytes &k, std::size_t n)
{
    // Zeros fill what the key does not reach: n = 24 gives the 20 digest bytes and 4 zeros, n = 32
    // gives 12 zeros. A key longer than n would be cut.
    bytes p(n, 0);
    std::memcpy(p.data(), k.data(), std::min(n, k.size()));
    return p;
}

// nettle: a block cipher through its CBC functions; IV = E(zero block).
template <class Ctx>
job nettle_cbc(const bytes &src, bytes &dst, bool encrypt, std::size_t n, std::function<void(Ctx &)> set_enc,
               std::function<void(Ctx &)> set_dec, nettle_cipher_func *enc, nettle_cipher_func *dec)
{
    // The buffers are captured by reference, which avoids copying 64 MiB into the job but means
    // they must outlive it. The key setters, the block size and the direction are copied, as they
    // are gone once this function returns.
    return [=, &src, &dst] {
        Ctx ectx, dctx;
        set_enc(ectx);
        std::uint8_t iv[16] = {};
        // The IV is made by encryption in both directions, so ectx is needed for decryption too.
        // With an 8-byte block just the first half of iv is used.
        enc(&ectx, n, iv, iv);
        if (encrypt) {
            // cbc_encrypt leaves the last ciphertext block in iv, so the next chunk continues the
            // chain. Resetting iv here would turn the data into 8192 separate messages.
            chunked(src, dst, [&](std::uint8_t *b) { cbc_encrypt(&ectx, enc, n, iv, chunk, b, b); });
        } else {
            set_dec(dctx);
            chunked(src, dst, [&](std::uint8_t *b) { cbc_decrypt(&dctx, dec, n, iv, chunk, b, b); });
        }
    };
}

// libgcrypt: CBC with IV = E(zero block), or a stream cipher.
job gcrypt_run(const bytes &src, bytes &dst, bool encrypt, int algo, int mode, bytes key)
{
    // The key is held by value because the caller's vector may be a temporary, as with padded(key,
    // 32).
    return [=, &src, &dst] {
        gcry_cipher_hd_t h;
        gcry_cipher_open(&h, algo, mode, 0);
        gcry_cipher_setkey(h, key.data(), key.size());
        if (mode == GCRY_CIPHER_MODE_CBC) {
            const std::size_t n = gcry_cipher_get_algo_blklen(algo);
            std::uint8_t iv[16] = {};
            // The zero block goes through a handle of its own in ECB mode, so the CBC handle's
            // chain is untouched before its IV is set. A null input with length 0 tells libgcrypt
            // to work in place.
            gcry_cipher_hd_t ecb;
            gcry_cipher_open(&ecb, algo, GCRY_CIPHER_MODE_ECB, 0);
            gcry_cipher_setkey(ecb, key.data(), key.size());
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
    };
}

// OpenSSL through EVP: CBC with IV = E(zero block).
job openssl_evp_cbc(const bytes &src, bytes &dst, bool encrypt, const EVP_CIPHER *cbc, const EVP_CIPHER *ecb, bytes key)
{
    return [=, &src, &dst] {
        std::uint8_t iv[16] = {};
        int outl = 0;
        EVP_CIPHER_CTX *e = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(e, ecb, nullptr, key.data(), nullptr);
        EVP_CIPHER_CTX_set_padding(e, 0);
        EVP_EncryptUpdate(e, iv, &outl, iv, EVP_CIPHER_get_block_size(ecb));
        EVP_CIPHER_CTX_free(e);
        EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
        EVP_CipherInit_ex(c, cbc, nullptr, key.data(), iv, encrypt ? 1 : 0);
        // With padding on, decryption would hold back the last block of a call: the first AES
        // chunk would yield 8176 bytes and everything after it would be shifted. The input is
        // whole blocks, so no final call is needed to flush anything.
        EVP_CIPHER_CTX_set_padding(c, 0);
        chunked(src, dst, [&](std::uint8_t *b) { EVP_CipherUpdate(c, b, &outl, b, static_cast<int>(chunk)); });
        EVP_CIPHER_CTX_free(c);
    };
}

// The jobs returned keep references to src and dst, so both must outlive the vector. `code`
// selects the cipher, and a value outside 1 to 6 gives an empty vector, which fastest cannot take.
std::vector<Candidate> references(int code, bool encrypt, const bytes &src, bytes &dst)
{
    const bytes key = password_key();
    std::vector<Candidate> c;
    switch (code) {
    case 1:
        // Blowfish uses one key schedule for both directions, so the two setters are the same. The
        // casts turn the typed context pointers into the untyped one that the CBC functions
        // expect.
        c.push_back({"nettle",
                     nettle_cbc<blowfish_ctx>(
                         src, dst, encrypt, 8, [key](blowfish_ctx &x) { blowfish_set_key(&x, key.size(), key.data()); },
                         [key](blowfish_ctx &x) { blowfish_set_key(&x, key.size(), key.data()); },
                         reinterpret_cast<nettle_cipher_func *>(blowfish_encrypt),
                         reinterpret_cast<nettle_cipher_func *>(blowfish_decrypt)),
                     true});
        c.push_back({"openssl",
                     [=, &src, &dst] {
                         BF_KEY k;
                         BF_set_key(&k, static_cast<int>(key.size()), key.data());
                         std::uint8_t iv[8] = {};
                         BF_ecb_encrypt(iv, iv, &k, BF_ENCRYPT);
                         chunked(src, dst, [&](std::uint8_t *b) {
                             // BF_cbc_encrypt updates iv in either direction, which links one
                             // chunk to the next.
                             BF_cbc_encrypt(b, b, chunk, &k, iv, encrypt ? BF_ENCRYPT : BF_DECRYPT);
                         });
                     },
                     true});
        c.push_back({"gcrypt", gcrypt_run(src, dst, encrypt, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, key), true});
        break;
    case 2:
        c.push_back({"nettle",
                     [=, &src, &dst] {
                         arcfour_ctx x;
                         arcfour_set_key(&x, key.size(), key.data());
                         chunked(src, dst, [&](std::uint8_t *b) {
                             // The indices go back to zero at every chunk while the permuted table
                             // carries on from the chunk before. The output thus depends on
                             // `chunk`: another chunk size gives another ciphertext. RC4 XORs a
                             // keystream, so `encrypt` plays no part.
                             x.i = x.j = 0;
                             arcfour_crypt(&x, chunk, b, b);
                         });
                     },
                     true});
        c.push_back({"openssl",
                     [=, &src, &dst] {
                         RC4_KEY k;
                         RC4_set_key(&k, static_cast<int>(key.size()), key.data());
                         chunked(src, dst, [&](std::uint8_t *b) {
                             // x and y are OpenSSL's names for the same two indices.
                             k.x = k.y = 0;
                             RC4(&k, chunk, b, b);
                         });
                     },
                     true});
        // libgcrypt cannot restart the indices: its candidate runs textbook RC4.
        c.push_back({"gcrypt", gcrypt_run(src, dst, encrypt, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key), false});
        break;
    case 3: {
        // Triple DES takes three 8-byte keys: digest bytes 0 to 7, 8 to 15, and then 16 to 19
        // followed by four zeros.
        const bytes k24 = padded(key, 24);
        c.push_back({"nettle",
                     nettle_cbc<des3_ctx>(src, dst, encrypt, 8, [k24](des3_ctx &x) { des3_set_key(&x, k24.data()); },
                                          [k24](des3_ctx &x) { des3_set_key(&x, k24.data()); },
                                          reinterpret_cast<nettle_cipher_func *>(des3_encrypt),
                                          reinterpret_cast<nettle_cipher_func *>(des3_decrypt)),
                     true});
        c.push_back({"openssl", openssl_evp_cbc(src, dst, encrypt, EVP_des_ede3_cbc(), EVP_des_ede3_ecb(), k24), true});
        c.push_back({"gcrypt", gcrypt_run(src, dst, encrypt, GCRY_CIPHER_3DES, GCRY_CIPHER_MODE_CBC, k24), true});
        break;
    }
    case 4:
        c.push_back({"nettle",
                     nettle_cbc<twofish_ctx>(
                         src, dst, encrypt, 16, [key](twofish_ctx &x) { twofish_set_key(&x, key.size(), key.data()); },
                         [key](twofish_ctx &x) { twofish_set_key(&x, key.size(), key.data()); },
                         reinterpret_cast<nettle_cipher_func *>(twofish_encrypt),
                         reinterpret_cast<nettle_cipher_func *>(twofish_decrypt)),
                     true});
        // libgcrypt takes 128 or 256-bit Twofish keys only; 16 rounds either way.
        c.push_back(
            {"gcrypt", gcrypt_run(src, dst, encrypt, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CBC, padded(key, 32)), false});
        break;
    case 5:
        c.push_back({"nettle",
                     nettle_cbc<serpent_ctx>(
                         src, dst, encrypt, 16, [key](serpent_ctx &x) { serpent_set_key(&x, key.size(), key.data()); },
                         [key](serpent_ctx &x) { serpent_set_key(&x, key.size(), key.data()); },
                         reinterpret_cast<nettle_cipher_func *>(serpent_encrypt),
                         reinterpret_cast<nettle_cipher_func *>(serpent_decrypt)),
                     true});
        c.push_back({"gcrypt", gcrypt_run(src, dst, encrypt, GCRY_CIPHER_SERPENT256, GCRY_CIPHER_MODE_CBC, key), true});
        break;
    case 6: {
        const bytes k24 = padded(key, 24);
        // AES has different round keys for decryption, which is why the two setters differ here
        // and nettle_cbc keeps two contexts.
        c.push_back({"nettle",
                     nettle_cbc<aes192_ctx>(src, dst, encrypt, 16,
                                            [k24](aes192_ctx &x) { aes192_set_encrypt_key(&x, k24.data()); },
                                            [k24](aes192_ctx &x) { aes192_set_decrypt_key(&x, k24.data()); },
                                            reinterpret_cast<nettle_cipher_func *>(aes192_encrypt),
                                            reinterpret_cast<nettle_cipher_func *>(aes192_decrypt)),
                     true});
        c.push_back({"openssl", openssl_evp_cbc(src, dst, encrypt, EVP_aes_192_cbc(), EVP_aes_192_ecb(), k24), true});
        c.push_back({"gcrypt", gcrypt_run(src, dst, encrypt, GCRY_CIPHER_AES192, GCRY_CIPHER_MODE_CBC, k24), true});
        break;
    }
    }
    return c;
}

const Candidate &fastest(const std::vector<Candidate> &c, std::size_t from)
{
    // Needs at least one candidate at or after `from`, since the result is dereferenced.
    // Candidates that are not comparable compete as well, so the printed reference may be one
    // whose output is not checked.
    return *std::min_element(c.begin() + static_cast<long>(from), c.end(),
                             [](const Candidate &a, const Candidate &b) { return a.best < b.best; });
}

// Checks every comparable reference against our output.
void check(const char *name, const char *op, std::vector<Candidate> &c, const bytes &ours_out, bytes &dst)
{
    // Entry 0 is ours, the output being compared against.
    for (std::size_t i = 1; i < c.size(); ++i) {
        if (!c[i].comparable)
            continue;
        // The references share dst, and after measure it holds the output of whichever ran last,
        // so each one runs again, untimed, just before its comparison.
        c[i].run();
        if (dst != ours_out)
            std::fprintf(stderr, "warning: %s %s: %s output differs from ours\n", name, op, c[i].library.c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bench::Arguments arguments(argc, argv, {}, 1, "cipher_bench [cipher or SHA1]");
    const std::string only = arguments.plain(0);
    // libgcrypt wants this call before any other, and the end of initialization declared before
    // its ciphers are used.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);

    bytes plain(data_size);
    // A fixed seed gives the same data in every run of the program, so results can be compared
    // between runs.
    std::mt19937_64 gen(1);
    for (std::size_t i = 0; i < data_size; i += 8) {
        const std::uint64_t v = gen();
        std::memcpy(plain.data() + i, &v, 8);
    }

    bytes cipher_text(data_size), scratch(data_size);
    TCX_memorystream in, out;
    out.SetSize(data_size);
    for (const cipher::CipherRow &row : cipher::cipher_table()) {
        const int code = row.code;
        if (!only.empty() && only != row.name)
            continue;
        // Encryption has to come first: it fills cipher_text, which is the source of the
        // decryption pass.
        for (bool encrypt : {true, false}) {
            const bytes &src = encrypt ? plain : cipher_text;
            in.Clear();
            in.Write(src.data(), src.size());
            job ours = [&, code, encrypt] {
                // Both streams are rewound in every run, as the run before left them at the end of
                // the data.
                in.SetPosition(0);
                out.SetPosition(0);
                // A new cipher object per run starts the chain afresh, and its key setup is timed
                // like that of the references.
                auto c = create_cipher(code);
                c->InitFromPassword(password, TCX_sha1::ClassRef());
                if (encrypt)
                    c->EncryptStream(in, out, data_size);
                else
                    c->DecryptStream(in, out, data_size);
                c->ClearKeyMaterial();
            };
            std::vector<Candidate> cands{{"ours", ours, false}};
            for (Candidate &r : references(code, encrypt, src, scratch))
                cands.push_back(std::move(r));
            measure(cands);
            const char *op = encrypt ? "enc" : "dec";
            // `out` is written by our job alone, so after measure it still holds our last output,
            // whichever candidate ran last.
            const bytes result(out.Memory(), out.Memory() + data_size);
            if (encrypt)
                cipher_text = result;
            else if (result != plain)
                std::fprintf(stderr, "warning: %s: decryption does not restore the data\n", row.name);
            check(row.name, op, cands, result, scratch);
            print_row(row.name, op, cands[0], fastest(cands, 1));
        }
    }

    // A cipher's name ends the program here, while no argument or SHA1 goes on to the hash row.
    if (!only.empty() && only != "SHA1")
        return 0;
    // SHA-1 of the same data, read in 8192-byte chunks.
    in.Clear();
    // The stream still holds the source of the last cipher pass, or nothing if the rows were
    // skipped, so it is filled with the plain data again.
    in.Write(plain.data(), plain.size());
    sha1_digest ours_digest{};
    std::uint8_t ref_digest[20];
    std::vector<Candidate> cands{
        {"ours",
         [&] {
             in.SetPosition(0);
             ours_digest = sha1_of_stream(in, plain.size());
         },
         false},
        {"openssl",
         [&] {
             SHA_CTX ctx;
             SHA1_Init(&ctx);
             alignas(64) std::uint8_t buf[chunk];
             // A chunk is 128 SHA-1 blocks of 64 bytes, so no partial block is carried between
             // updates.
             for (std::size_t off = 0; off < plain.size(); off += chunk) {
                 std::memcpy(buf, plain.data() + off, chunk);
                 SHA1_Update(&ctx, buf, chunk);
             }
             SHA1_Final(ref_digest, &ctx);
         },
         true},
    };
    measure(cands);
    // Both digests come from the last round. Every round hashes the same bytes, so comparing one
    // is enough. A mismatch goes to stderr and leaves the exit code at 0.
    if (std::memcmp(ours_digest.data(), ref_digest, 20) != 0)
        std::fprintf(stderr, "warning: SHA-1 differs from OpenSSL\n");
    print_row("SHA1", "sha1", cands[0], cands[1]);
    return 0;
}
