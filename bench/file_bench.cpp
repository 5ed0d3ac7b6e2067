// Encrypts and decrypts a 256 MiB file with the engine's workers (cipher
// codes 1 and 6, integrity record on, one wipe pass for the plaintext
// temporary file) and with "openssl enc" of the same cipher in CBC mode on
// the same file. Prints one line per case:
//   case=<name> ours_s=<seconds> ref_s=<seconds> ratio=<ref/ours>
// The data lives in a private folder under /tmp, removed at the end.

#include "engine/thread_decrypt.h"
#include "engine/thread_encrypt.h"
#include "platform/window_messages.h"
#include "utilities/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr qint64 file_size = qint64(256) << 20;
const QString password = QStringLiteral("correct horse battery staple");

double seconds(const std::function<void()> &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool write_data(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::mt19937_64 gen(42);
    std::vector<quint64> block(1 << 17);  // 1 MiB
    for (qint64 done = 0; done < file_size; done += qint64(block.size() * 8)) {
        for (auto &w : block)
            w = gen();
        if (f.write(reinterpret_cast<const char *>(block.data()), qint64(block.size() * 8))
            != qint64(block.size() * 8))
            return false;
    }
    return f.flush();
}

// A window that hears the worker's done message.
class DoneWindow {
public:
    DoneWindow()
    {
        platform::MessageHandlers h;
        h.on_message = [this](unsigned msg, quintptr, qintptr) -> qintptr {
            if (msg == platform::WM_ENCRYPTION_DONE || msg == platform::WM_DECRYPTION_DONE) {
                done_ = true;
                loop_.quit();
            }
            return 0;
        };
        h.on_copydata = [this](quintptr, const platform::CopyData &d) { line_ = QString::fromUtf8(d.text()); };
        handle_ = platform::register_window(&owner_, h);
    }
    platform::WindowHandle handle() const { return handle_; }
    void wait()
    {
        if (!done_)
            loop_.exec();
        done_ = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString line() const { return line_; }

private:
    QObject owner_;
    QEventLoop loop_;
    platform::WindowHandle handle_ = 0;
    bool done_ = false;
    QString line_;
};

double run_encrypt(DoneWindow &w, const QString &src, int cipher)
{
    return seconds([&] {
        bool ok = false;
        auto *t = new TEncrypt_thr(src, src, {}, password, w.handle(), 0, 0, ok, cipher, true, 1, 0,
                                   false, false, {});
        t->set_priority(platform::WorkerThread::Priority::Normal);
        t->set_free_on_terminate(true);
        t->resume();
        w.wait();
    });
}

double run_decrypt(DoneWindow &w, const QString &box, const QString &out)
{
    return seconds([&] {
        bool ok = false;
        auto *t = new TDecrypt_thr(box, box, out, password, w.handle(), 0, 0, ok, false, false, 1, {});
        t->set_priority(platform::WorkerThread::Priority::Lower);
        t->set_free_on_terminate(true);
        t->resume();
        w.wait();
    });
}

double run_openssl(const QStringList &args)
{
    return seconds([&] {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            std::fprintf(stderr, "openssl failed: %s\n", p.readAllStandardError().constData());
    });
}

void print(const char *name, double ours, double ref)
{
    std::printf("case=%s ours_s=%.3f ref_s=%.3f ratio=%.3f\n", name, ours, ref, ref / ours);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work(QStringLiteral("/tmp/morvane-file-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    const QString dir = work.path() + QLatin1Char('/');
    QDir().mkpath(dir + QStringLiteral("tmp"));
    temp_dir = dir + QStringLiteral("tmp/");
    const QString src = dir + QStringLiteral("data.bin");
    if (!write_data(src))
        return 1;

    struct Case {
        const char *name;
        int cipher;
        QStringList openssl;  // cipher arguments of openssl enc
    };
    const Case cases[] = {
        {"blowfish", 1,
         {"-provider", "legacy", "-provider", "default", "-bf-cbc", "-K",
          "00112233445566778899aabbccddeeff", "-iv", "0011223344556677"}},
        {"rijndael", 6,
         {"-aes-256-cbc", "-K", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", "-iv",
          "00112233445566778899aabbccddeeff"}},
    };
    DoneWindow window;
    int status = 0;
    for (const Case &c : cases) {
        const QString box = src + QStringLiteral(".mvn");
        const QString out = dir + QStringLiteral("data.out");
        const double enc = run_encrypt(window, src, c.cipher);
        if (!window.line().startsWith(QLatin1Char('O')))
            status = 1;
        const QString ssl = dir + QStringLiteral("data.ssl");
        const double enc_ref = run_openssl(QStringList{"enc"} + c.openssl
                                           + QStringList{"-nopad", "-in", src, "-out", ssl});
        print((std::string("encrypt_") + c.name).c_str(), enc, enc_ref);

        const double dec = run_decrypt(window, box, out);
        if (!window.line().startsWith(QLatin1Char('O')) || QFile(out).size() != file_size)
            status = 1;
        const double dec_ref = run_openssl(QStringList{"enc", "-d"} + c.openssl
                                           + QStringList{"-nopad", "-in", ssl, "-out", out + ".ssl"});
        print((std::string("decrypt_") + c.name).c_str(), dec, dec_ref);
        for (const QString &f : {box, out, ssl, out + QStringLiteral(".ssl")})
            QFile::remove(f);
    }
    work.remove();
    return status;
}
