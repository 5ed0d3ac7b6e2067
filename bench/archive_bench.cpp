// Makes a 256 MiB folder of mixed files (text, tables, zero-heavy and random
// data, sizes from 4 KiB to 16 MiB), then creates a ".cmp" archive of it and
// extracts it again, beside "tar -czf" (gzip at level 6) and tar through
// "pigz -6" (when installed) on the same folder. Prints
//   case=<name> ours_s=<seconds> ref_s=<seconds> ratio=<ref/ours>
// for creating and extracting (the best of two runs each), and the sizes of
// the archive and the .tar.gz. The data lives in a private folder under the
// system's temporary folder, removed at the end.

#include "archive/big_archive_ops.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr qint64 total_size = qint64(256) << 20;

double seconds(const std::function<bool()> &f, bool *ok)
{
    const auto t0 = std::chrono::steady_clock::now();
    *ok = f() && *ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

QByteArray make_content(std::mt19937_64 &gen, qint64 size, int kind)
{
    QByteArray out;
    out.reserve(size);
    static const char *words[] = {"archive", "the", "of", "password", "file", "folder", "and", "window",
                                  "compressed", "member", "header", "size", "to", "a", "is", "in"};
    switch (kind) {
    case 0:  // prose
        while (out.size() < size) {
            out += words[gen() % 16];
            out += (gen() % 12 == 0) ? ".\n" : " ";
        }
        break;
    case 1:  // a table of numbers
        while (out.size() < size)
            out += QByteArray::number(qulonglong(gen() % 100000)) + ';' + QByteArray::number(double(gen() % 1000) / 7.0)
                   + ";item" + QByteArray::number(int(gen() % 50)) + '\n';
        break;
    case 2:  // mostly zeros with records (like an image or a database)
        out.fill('\0', size);
        for (qint64 i = 0; i < size; i += 64 + qint64(gen() % 4096))
            for (int j = 0; j < 32 && i + j < size; ++j)
                out[i + j] = char(gen());
        break;
    default:  // random (already compressed media)
        out.resize(size);
        for (qint64 i = 0; i + 8 <= size; i += 8) {
            const quint64 v = gen();
            memcpy(out.data() + i, &v, 8);
        }
    }
    out.truncate(size);
    return out;
}

bool make_folder(const QString &root, QStringList *files)
{
    std::mt19937_64 gen(20261217);
    qint64 made = 0;
    int n = 0;
    while (made < total_size) {
        const double exp = std::log(4096.0) + (std::log(16.0 * 1024 * 1024) - std::log(4096.0)) * double(gen() % 10000) / 10000.0;
        qint64 size = std::min<qint64>(qint64(std::exp(exp)), total_size - made);
        const int kind = int(gen() % 10) < 4 ? 0 : int(gen() % 3) + 1;
        const QString sub = root + QStringLiteral("/d%1/").arg(n % 7);
        QDir().mkpath(sub);
        const QString path = sub + QStringLiteral("f%1.%2").arg(n).arg(kind == 3 ? "bin" : "dat");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(make_content(gen, size, kind)) != size)
            return false;
        files->append(path);
        made += size;
        ++n;
    }
    return true;
}

bool run(const QString &program, const QStringList &args, const QString &dir = QString())
{
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

void print(const char *name, double ours, double ref)
{
    std::printf("case=%s ours_s=%.3f ref_s=%.3f ratio=%.3f\n", name, ours, ref, ref / ours);
    std::fflush(stdout);
}

qint64 folder_bytes(const QString &root)
{
    qint64 sum = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        sum += QFileInfo(it.next()).size();
    return sum;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    qputenv("MORVANE_CONFIG_DIR", (work.path() + "/config").toUtf8());  // the default archive word
    platform::ScriptedPrompter prompts;  // answers Yes to nothing: no question is expected
    const QString root = work.path() + "/data";
    QStringList files;
    if (!make_folder(root, &files)) {
        std::fprintf(stderr, "could not make the data folder\n");
        return 1;
    }
    std::printf("folder: %lld files, %lld bytes\n", qlonglong(files.size()), qlonglong(folder_bytes(root)));
    const bool have_pigz = !QStandardPaths::findExecutable("pigz").isEmpty();
    const QString ours = work.path() + "/data.cmp";
    const QString targz = work.path() + "/data.tar.gz";
    const QString pigz_tgz = work.path() + "/data.pigz.tar.gz";
    bool ok = true;
    auto best = [&](const std::function<bool()> &f, const std::function<void()> &reset) {
        double b = 1e9;
        for (int i = 0; i < 2; ++i) {
            reset();
            b = std::min(b, seconds(f, &ok));
        }
        return b;
    };
    auto nothing = [] {};
    // Warm the page cache for every contender alike.
    run("tar", {"-cf", "/dev/null", "-C", root, "."});

    QString error;
    const double c_ours = best([&] { return archive::create_archive(files, ours, engine::PasswordBytes(), error); }, nothing);
    const double c_tar = best([&] { return run("tar", {"-czf", targz, "-C", root, "."}); }, nothing);
    print("create_vs_tar_gzip6", c_ours, c_tar);
    if (have_pigz) {
        const double c_pigz = best([&] { return run("tar", {"-I", "pigz -6", "-cf", pigz_tgz, "-C", root, "."}); }, nothing);
        print("create_vs_tar_pigz6", c_ours, c_pigz);
    }
    const qint64 size_ours = QFileInfo(ours).size();
    const qint64 size_tgz = QFileInfo(targz).size();
    std::printf("size ours_bytes=%lld targz_bytes=%lld ours_vs_targz=%+.2f%%\n", qlonglong(size_ours),
                qlonglong(size_tgz), 100.0 * double(size_ours - size_tgz) / double(size_tgz));

    QStringList all;
    for (int i = 0; i < files.size(); ++i)
        all.append(QString::number(i));
    const QString out_ours = work.path() + "/x_ours";
    const QString out_tar = work.path() + "/x_tar";
    auto fresh = [](const QString &d) {
        return [d] {
            QDir(d).removeRecursively();
            QDir().mkpath(d);
        };
    };
    const double x_ours = best(
        [&] {
            QStringList names, sizes;
            bool prot = false;
            const int n = archive::read_archive(names, sizes, ours, error, true, all, true, out_ours, false,
                                                engine::PasswordBytes(QStringLiteral("qorlm")), prot);
            return n == files.size();
        },
        fresh(out_ours));
    const double x_tar = best([&] { return run("tar", {"-xzf", targz, "-C", out_tar}); }, fresh(out_tar));
    print("extract_vs_tar_gzip", x_ours, x_tar);
    if (have_pigz) {
        const double x_pigz = best([&] { return run("tar", {"-I", "pigz", "-xf", pigz_tgz, "-C", out_tar}); }, fresh(out_tar));
        print("extract_vs_tar_pigz", x_ours, x_pigz);
    }
    if (folder_bytes(out_ours) != folder_bytes(root))
        ok = false;
    if (!ok || !prompts.box_texts().isEmpty()) {
        std::fprintf(stderr, "a run failed: %s %s\n", qPrintable(error), qPrintable(prompts.box_texts().join(" | ")));
        return 1;
    }
    return 0;
}
