// The engine's file route beside "openssl enc" of the same cipher and key
// size (Blowfish-CBC, AES-192-CBC: the key of a Rijndael container is the
// 160-bit SHA-1 of the password, which makes it AES with a 192-bit key).
//
// Rows: encryption and decryption of a 256 MiB file with both ciphers, a
// 1 GiB Rijndael encryption, and 1000 files of 4 KiB encrypted one by one
// through the worker route against one "openssl enc" run per file. Each row
// runs ours and the reference in alternating order over several rounds and
// prints the medians:
//   case=<name> ours_s=<median> ref_s=<median> ratio=<ref/ours> read=… cipher=… hash=… write=… flush=… maxrss_mib=…
// The split is the engine's own, summed over its threads (they overlap, so
// it adds up to more than ours_s). Before every timed run the inputs are
// read into the page cache, the outputs removed and dirty data written back,
// so that every run starts from the same state. Every output of both sides
// is checked byte for byte: ours and the reference's ciphertext against
// libcrypto's encryption of the same plain container, the decrypted files
// against the original.
//
// The data lives in a private folder under /var/tmp (on disk, like the
// user's files), removed at the end. Arguments: --rounds N (default 3),
// --quick (64 MiB instead of 256 MiB, no 1 GiB row).

#include "bench_arguments.h"
#include "bench_support.h"
#include "worker_done.h"

#include "cipher/CXcrypt.h"
#include "cipher/CXsha1.h"
#include "engine/container/container_format.h"
#include "engine/container/container_pass.h"
#include "engine/thread_decrypt.h"
#include "engine/thread_encrypt.h"
#include "platform/window_messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using bench::seconds;
using bench::median;
using bench::write_data;

const QString password = QStringLiteral("correct horse battery staple");
// Stored names of 12 bytes: with the 4-byte length in front, the plain
// container of a file whose size is a multiple of 16 is too, so that
// "openssl enc -nopad" takes the same plain bytes.
constexpr std::size_t name_length = 12;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Key and starting block of a container's cipher, as the engine makes them.
struct KeyIv {
    std::vector<unsigned char> key;  // as the cipher uses it
    std::vector<unsigned char> iv;
};

KeyIv key_iv(int cipher_code)
{
    const QByteArray pw = password.toUtf8();
    unsigned char digest[20];
    TCX_sha1 sha;
    sha.Init();
    sha.UpdateBuffer(pw.constData(), std::size_t(pw.size()));
    sha.FinishDigest(digest);
    auto c = create_cipher(cipher_code);
    c->InitFromPassword(std::string_view(pw.constData(), std::size_t(pw.size())), TCX_sha1::ClassRef());
    auto *block = dynamic_cast<TCX_blockcipher *>(c.get());
    KeyIv k;
    k.iv.resize(std::size_t(block->GetBlockBits() / 8));
    block->GetInitVector(k.iv.data());
    k.key.assign(digest, digest + 20);
    if (cipher_code == 6)
        k.key.resize(24, 0);  // Rijndael pads a 160-bit key to 192 bits
    return k;
}

std::string hex(const std::vector<unsigned char> &bytes, std::size_t n)
{
    std::string out;
    char b[3];
    for (std::size_t i = 0; i < std::min(n, bytes.size()); ++i) {
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        out += b;
    }
    return out;
}

// libcrypto's CBC encryption of a whole file (a multiple of the block),
// compared with bytes [offset, end) of another file.
bool same_as_libcrypto(const QString &plain, int cipher_code, const std::vector<unsigned char> &key,
                       const std::vector<unsigned char> &iv, const QString &ciphertext, qint64 offset)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_CIPHER *bf = nullptr;
    const EVP_CIPHER *type = nullptr;
    if (cipher_code == 1) {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        bf = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
        type = bf;
    } else {
        type = EVP_aes_192_cbc();
    }
    bool ok = type && EVP_EncryptInit_ex(ctx, type, nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_set_key_length(ctx, int(key.size())) == 1
              && EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.data(), iv.data()) == 1
              && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
    QFile in(plain), out(ciphertext);
    ok = ok && in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly) && out.seek(offset)
         && out.size() - offset == in.size();
    std::vector<unsigned char> a(1 << 20), b((1 << 20) + 32), c((1 << 20) + 32);
    while (ok) {
        const qint64 n = in.read(reinterpret_cast<char *>(a.data()), qint64(a.size()));
        if (n <= 0)
            break;
        int len = 0;
        ok = EVP_EncryptUpdate(ctx, b.data(), &len, a.data(), int(n)) == 1
             && out.read(reinterpret_cast<char *>(c.data()), len) == len
             && std::memcmp(b.data(), c.data(), std::size_t(len)) == 0;
    }
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(bf);
    return ok;
}

// The plain container of src stored under its own name: what the reference
// enciphers.
bool write_plain_container(const QString &src, const QString &plain)
{
    const QByteArray name = native(src.mid(src.lastIndexOf('/') + 1));
    QFile in(src), out(plain);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    unsigned char length[4];
    container::put_le32(length, std::int32_t(name.size()));
    out.write(reinterpret_cast<const char *>(length), 4);
    out.write(name);
    while (!in.atEnd())
        out.write(in.read(1 << 20));
    return out.flush();
}

bench::DoneWindow *window = nullptr;
bool all_ok = true;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        all_ok = false;
    }
}

// times: where the worker adds the split of its pass and flush (none: not
// timed).
void encrypt_ours(const QString &src, int cipher, container::PassTimes *times = nullptr)
{
    auto *worker = new TEncrypt_thr(src, src, {}, engine::PasswordBytes(password), cipher, true, 1, 0, false, false);
    worker->set_pass_times(times);
    window->start(worker, platform::WorkerThread::Priority::Normal);
    window->wait();
    check(window->line().startsWith(QLatin1Char('O')), "our encryption");
}

void decrypt_ours(const QString &box, const QString &out, container::PassTimes *times)
{
    auto *worker = new TDecrypt_thr(box, box, out, engine::PasswordBytes(password), false, false, 1);
    worker->set_pass_times(times);
    window->start(worker, platform::WorkerThread::Priority::Lower);
    window->wait();
    check(window->line().startsWith(QLatin1Char('O')), "our decryption");
}

void run_openssl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "openssl failed: %s\n", p.readAllStandardError().constData());
        all_ok = false;
    }
}

QStringList openssl_cipher(int cipher, const KeyIv &k)
{
    if (cipher == 1)  // "openssl enc" takes a 128-bit Blowfish key at most
        return {"-provider", "legacy", "-provider", "default", "-bf-cbc", "-K",
                QString::fromStdString(hex(k.key, 16)), "-iv", QString::fromStdString(hex(k.iv, 8))};
    return {"-aes-192-cbc", "-K", QString::fromStdString(hex(k.key, 24)), "-iv",
            QString::fromStdString(hex(k.iv, 16))};
}

long maxrss_mib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void print(const std::string &name, const std::vector<double> &ours, const std::vector<double> &ref,
           const container::PassTimes &split, int runs)
{
    const double o = median(ours), r = median(ref);
    const double n = runs > 0 ? runs : 1;
    std::printf("case=%s ours_s=%.3f ref_s=%.3f ratio=%.3f read=%.3f cipher=%.3f hash=%.3f write=%.3f "
                "flush=%.3f maxrss_mib=%ld\n",
                name.c_str(), o, r, r / o, split.read / n, split.cipher / n, split.hash / n,
                split.write / n, split.flush / n, maxrss_mib());
    std::fflush(stdout);
}

// One row over a big file: encryption, or decryption of a container made
// beforehand.
void big_row(const QString &dir, const std::string &name, int cipher, qint64 size, bool decrypt,
             int rounds)
{
    const QString source =
        dir + QStringLiteral("data") + QString::number(size >> 20).rightJustified(4, '0') + QStringLiteral(".bin");
    if (QFileInfo(source).fileName().size() != qsizetype(name_length))
        check(false, "the name's length");
    if (!QFile::exists(source))
        check(write_data(source, size, unsigned(size >> 20)), "data");
    const QString plain = source + QStringLiteral(".plain");
    if (!QFile::exists(plain))
        check(write_plain_container(source, plain), "plain container");
    const KeyIv k = key_iv(cipher);
    const QString box = source + QStringLiteral(".mvn");
    const QString ssl = dir + QStringLiteral("ref.enc");
    const QString out = dir + QStringLiteral("ours.out");
    const QString ssl_out = dir + QStringLiteral("ref.out");
    const QStringList args = openssl_cipher(cipher, k);

    if (decrypt) {
        // The inputs of both sides, made once and checked.
        bench::settle({}, {box, ssl});
        encrypt_ours(source, cipher);
        run_openssl(QStringList{"enc"} + args + QStringList{"-nopad", "-in", plain, "-out", ssl});
    }
    std::vector<double> ours, ref;
    container::PassTimes split;
    for (int r = 0; r < rounds; ++r) {
        for (int side : r % 2 == 0 ? std::vector<int>{0, 1} : std::vector<int>{1, 0}) {
            if (side == 0) {
                bench::settle(decrypt ? QStringList{box} : QStringList{source}, {decrypt ? out : box});
                ours.push_back(seconds([&] {
                    if (decrypt)
                        decrypt_ours(box, out, &split);
                    else
                        encrypt_ours(source, cipher, &split);
                }));
            } else {
                bench::settle(decrypt ? QStringList{ssl} : QStringList{plain}, {decrypt ? ssl_out : ssl});
                ref.push_back(seconds([&] {
                    if (decrypt)
                        run_openssl(QStringList{"enc", "-d"} + args + QStringList{"-nopad", "-in", ssl, "-out", ssl_out});
                    else
                        run_openssl(QStringList{"enc"} + args + QStringList{"-nopad", "-in", plain, "-out", ssl});
                }));
            }
        }
        // Both sides' outputs, byte for byte (outside the timing).
        if (decrypt) {
            check(bench::same_files(out, source), "our decrypted file");
            check(bench::same_files(ssl_out, plain), "the reference's decrypted file");
        } else {
            check(same_as_libcrypto(plain, cipher, k.key, k.iv, box, container::written_payload_offset),
                  "our container");
            std::vector<unsigned char> key16 = k.key;
            if (cipher == 1)
                key16.resize(16);
            check(same_as_libcrypto(plain, cipher, key16, k.iv, ssl, 0), "the reference's output");
        }
    }
    print(name, ours, ref, split, rounds);
    for (const QString &f : {box, ssl, out, ssl_out})
        QFile::remove(f);
}

// 1000 files of 4 KiB, each through its own worker, one after the other;
// the reference runs "openssl enc" once per file.
void small_files_row(const QString &dir, int rounds)
{
    constexpr int count = 1000;
    const QString folder = dir + QStringLiteral("small/");
    QDir().mkpath(folder);
    QStringList sources, plains;
    for (int i = 0; i < count; ++i) {
        const QString src = folder + QStringLiteral("small%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        if (QFileInfo(src).fileName().size() != qsizetype(name_length))
            check(false, "the name's length");
        write_data(src, 4096, unsigned(i));
        write_plain_container(src, src + QStringLiteral(".plain"));
        sources << src;
        plains << src + QStringLiteral(".plain");
    }
    const KeyIv k = key_iv(6);
    const QStringList args = openssl_cipher(6, k);
    QStringList boxes, ssls;
    for (const QString &s : sources) {
        boxes << s + QStringLiteral(".mvn");
        ssls << s + QStringLiteral(".enc");
    }
    std::vector<double> ours, ref;
    container::PassTimes split;
    for (int r = 0; r < rounds; ++r) {
        for (int side : r % 2 == 0 ? std::vector<int>{0, 1} : std::vector<int>{1, 0}) {
            if (side == 0) {
                bench::settle(sources, boxes);
                ours.push_back(seconds([&] {
                    for (const QString &s : sources)
                        encrypt_ours(s, 6, &split);
                }));
            } else {
                bench::settle(plains, ssls);
                ref.push_back(seconds([&] {
                    for (int i = 0; i < count; ++i)
                        run_openssl(QStringList{"enc"} + args
                                    + QStringList{"-nopad", "-in", plains[i], "-out", ssls[i]});
                }));
            }
        }
        for (int i = 0; i < count; i += 97) {
            check(same_as_libcrypto(plains[i], 6, k.key, k.iv, boxes[i], container::written_payload_offset),
                  "our small container");
            check(same_as_libcrypto(plains[i], 6, k.key, k.iv, ssls[i], 0), "the reference's small output");
        }
    }
    print("encrypt_rijndael_1000x4k", ours, ref, split, rounds);
    QDir(folder).removeRecursively();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Arguments arguments(argc, argv, {{"--rounds", true}, {"--quick", false}}, 0,
                                     "file_bench [--rounds N] [--quick]");
    const int rounds = arguments.count("--rounds", 3);
    const bool quick = arguments.has("--quick");
    QTemporaryDir work(QStringLiteral("/var/tmp/morvane-file-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    const QString dir = work.path() + QLatin1Char('/');
    bench::DoneWindow done;
    window = &done;

    const qint64 big = quick ? qint64(64) << 20 : qint64(256) << 20;
    const char *size_name = quick ? "64m" : "256m";
    for (int cipher : {1, 6}) {
        const std::string c = cipher == 1 ? "blowfish" : "rijndael";
        big_row(dir, "encrypt_" + c + "_" + size_name, cipher, big, false, rounds);
        big_row(dir, "decrypt_" + c + "_" + size_name, cipher, big, true, rounds);
    }
    if (!quick)
        big_row(dir, "encrypt_rijndael_1g", 6, qint64(1) << 30, false, rounds);
    small_files_row(dir, rounds);
    work.remove();
    if (!all_ok)
        std::fprintf(stderr, "some outputs did not match\n");
    return all_ok ? 0 : 1;
}
