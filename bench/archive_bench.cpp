// Makes a 256 MiB folder of mixed files (prose, tables, zero-heavy and random
// data, sizes from 4 KiB to 16 MiB) and times what the windows run on it:
//   create:  archive::create_archive, which the main window's archive command
//            calls, with the progress window up;
//   extract: Tarchive_frm::decompress_files of a real contents window (all
//            entries marked, paths restored);
// beside tar through pigz at the same level (6, zlib's default) and the same
// number of threads:
//   tar -cf - . | pigz -6 -p N > out.tar.gz; sync out.tar.gz
//   pigz -d -p N < out.tar.gz | tar -xf - -C dir; sync dir/FILE…
// Our outputs are flushed by the program itself (each file is synced before
// it takes its name); the reference's by "sync" of each file it wrote, and of
// nothing else, so both sides flush the same files. Before every run, untimed: the outputs are removed,
// `sync`, and the sources read once. The sides alternate, the first side
// rotating each round; medians of the rounds are printed, with the CPU
// seconds each side used:
//   case=<name> ours_s=<median> ref_s=<median> ratio=<ref/ours> rounds=<n>
//        ours_cpu_s=<median> ref_cpu_s=<median>
// and the sizes. Every output is checked: our archive by a zlib reader
// written here, the .tar.gz by extracting it, and both extracted folders
// byte for byte against the sources.
//   archive_bench [rounds]   (default 3)

#include "archive/archive_form.h"
#include "archive/big_archive_ops.h"
#include "archive/compressed_file.h"
#include "archive/compressor_frame.h"
#include "bench_arguments.h"
#include "bench_support.h"
#include "platform/prompter.h"
#include "dialogs/message_form.h"
#include "dialogs/run_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr qint64 total_size = qint64(256) << 20;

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

bool shell(const QString &command)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(command), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

QString quoted(const QString &path) { return QLatin1Char('\'') + path + QLatin1Char('\''); }

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 le32(const char *p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 | quint32(uchar(p[3])) << 24;
}

// A compressed file (size field, zlib stream) inflated by zlib alone.
bool unpack(const char *data, qsizetype size, QByteArray *out)
{
    if (size < 4)
        return false;
    out->resize(qsizetype(le32(data)));
    uLongf out_len = uLongf(out->size());
    uLong in_len = uLong(size - 4);
    return uncompress2(reinterpret_cast<Bytef *>(out->data()), &out_len,
                       reinterpret_cast<const Bytef *>(data + 4), &in_len) == Z_OK
           && out_len == uLongf(out->size());
}

// Our archive read with zlib alone: every entry, in order, holds its source.
bool check_archive(const QString &archive, const QStringList &files)
{
    const QByteArray a = read_all(archive);
    if (a.size() < 49 || !a.startsWith("ms111"))
        return false;
    const quint32 header_size = le32(a.constData() + 45);
    QByteArray header;
    if (!unpack(a.constData() + 49, header_size, &header) || header.size() < 4
        || le32(header.constData()) != quint32(files.size()))
        return false;
    qsizetype at = 4;
    qsizetype member = 49 + header_size;
    for (const QString &file : files) {
        const quint32 len = le32(header.constData() + at);
        if (header.mid(at + 4, len) != file.toUtf8())
            return false;
        at += 4 + len;
        const quint32 packed = le32(header.constData() + at);
        at += 4;
        QByteArray data;
        if (member + packed > a.size() || !unpack(a.constData() + member, packed, &data) || data != read_all(file))
            return false;
        member += packed;
    }
    return member == a.size();
}

// Every source has its copy under out + its own path (below root).
bool same_tree(const QString &root, const QStringList &files, const QString &out, const QString &prefix)
{
    int found = 0;
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++found;
    }
    if (found != files.size())
        return false;
    for (const QString &f : files)
        if (read_all(out + prefix + f.mid(root.size())) != read_all(f))
            return false;
    return true;
}

// CPU seconds (user and system) used so far by this process or by its
// finished children.
double cpu_seconds(int who)
{
    rusage u {};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall seconds of f, and the CPU seconds it cost on this process's side
// (who = RUSAGE_SELF) or in the programs it ran (RUSAGE_CHILDREN).
double timed(const std::function<void()> &f, int who, std::vector<double> *cpu)
{
    const double c0 = cpu_seconds(who);
    const double wall = bench::seconds(f);
    cpu->push_back(cpu_seconds(who) - c0);
    return wall;
}

void print(const char *name, const std::vector<double> &ours, const std::vector<double> &ref,
           const std::vector<double> &ours_cpu, const std::vector<double> &ref_cpu)
{
    const double o = bench::median(ours);
    const double r = bench::median(ref);
    std::printf("case=%s ours_s=%.3f ref_s=%.3f ratio=%.3f rounds=%zu ours_cpu_s=%.2f ref_cpu_s=%.2f\n", name, o, r,
                r / o, ours.size(), bench::median(ours_cpu), bench::median(ref_cpu));
    std::fflush(stdout);
}

// The offscreen platform's notes about window hints say nothing here.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QStringLiteral("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (type == QtFatalMsg)
        std::abort();
}

// Extracts the marked entries through the window, as its Extract button
// does, and waits for the end: the result the window reports.
int extract_through(Tarchive_frm &window, const QString &archive)
{
    int result = INT_MIN;
    QEventLoop loop;
    QObject::connect(&window, &Tarchive_frm::extraction_ended, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    window.decompress_files(archive, engine::PasswordBytes(archive::archive_password_word()));
    if (result == INT_MIN)
        loop.exec();
    return result;
}

}  // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet_platform_notes);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments arguments(argc, argv, {}, 1, "archive_bench [rounds]");
    const int rounds = arguments.plain_count(0, 3);
    if (QStandardPaths::findExecutable("pigz").isEmpty()) {
        std::fprintf(stderr, "pigz is not installed\n");
        return 1;
    }
    QTemporaryDir work;
    qputenv("MORVANE_CONFIG_DIR", (work.path() + "/config").toUtf8());  // the default archive word
    platform::ScriptedPrompter prompts;  // the contents window's total box; nothing else is expected
    settings::RunWindows windows;
    windows.progress = new Tmessage_frm;  // the progress window, as in the program
    Tcompressor_frame compressor(windows, prompts);
    const QString root = work.path() + "/data";
    QStringList files;
    if (!make_folder(root, &files)) {
        std::fprintf(stderr, "could not make the data folder\n");
        return 1;
    }
    const unsigned threads = archive::compressor_threads();
    const QString pigz = QStringLiteral("pigz -6 -p %1").arg(threads);
    std::printf("folder: %lld files, %lld bytes; level 6, %u threads on both sides\n", qlonglong(files.size()),
                qlonglong(total_size), threads);

    const QString ours = work.path() + "/data.cmp";
    const QString tgz = work.path() + "/data.tar.gz";
    const QString out_ours = work.path() + "/x_ours";
    const QString out_ref = work.path() + "/x_ref";
    auto setup = [&](const QStringList &remove) {
        for (const QString &r : remove) {
            QFile::remove(r);
            QDir(r).removeRecursively();
        }
        shell("sync");
        shell("tar -cf /dev/null -C " + quoted(root) + " .");  // sources in the page cache
    };
    bool ok = true;
    QString error;
    QString extracted_ref;  // the files the reference's extraction writes
    for (const QString &f : files)
        extracted_ref += QLatin1Char(' ') + quoted(out_ref + f.mid(root.size()));

    // ---- create ----
    std::vector<double> c_ours, c_ref, c_ours_cpu, c_ref_cpu;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            if ((side + round) % 2 == 0) {
                setup({ours});
                c_ours.push_back(timed([&] { ok = archive::create_archive({files, ours, {}, &compressor.progress()}).ok() && ok; },
                                       RUSAGE_SELF, &c_ours_cpu));
            } else {
                setup({tgz});
                c_ref.push_back(timed(
                    [&] {
                        ok = shell("tar -cf - -C " + quoted(root) + " . | " + pigz + " > " + quoted(tgz) + " && sync "
                                   + quoted(tgz))
                             && ok;
                    },
                    RUSAGE_CHILDREN, &c_ref_cpu));
            }
        }
    }
    print("create_vs_tar_pigz6", c_ours, c_ref, c_ours_cpu, c_ref_cpu);
    const qint64 size_ours = QFileInfo(ours).size();
    const qint64 size_tgz = QFileInfo(tgz).size();
    std::printf("size ours_bytes=%lld tar_pigz_bytes=%lld ours_vs_ref=%+.2f%%\n", qlonglong(size_ours),
                qlonglong(size_tgz), 100.0 * double(size_ours - size_tgz) / double(size_tgz));
    const bool archive_ok = check_archive(ours, files);
    std::printf("check archive_read_by_zlib=%s\n", archive_ok ? "ok" : "FAILED");
    ok = ok && archive_ok;

    // ---- extract ----
    Tarchive_frm window(work.path(), prompts);
    window.set_progress(&compressor.progress());
    window.set_archive_name(ours);
    if (!window.read_the_header(ours)) {
        std::fprintf(stderr, "the archive could not be listed\n");
        return 1;
    }
    window.findChild<QCheckBox *>(QStringLiteral("cb_restore_relative_path"))->setChecked(true);
    std::vector<double> x_ours, x_ref, x_ours_cpu, x_ref_cpu;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            if ((side + round) % 2 == 0) {
                setup({out_ours});
                QDir().mkpath(out_ours);
                window.set_destination_folder(out_ours);
                x_ours.push_back(timed(
                    [&] {
                        ok = extract_through(window, ours) == files.size() && ok;
                    },
                    RUSAGE_SELF, &x_ours_cpu));
            } else {
                setup({out_ref});
                QDir().mkpath(out_ref);
                x_ref.push_back(timed(
                    [&] {
                        ok = shell("pigz -d -p " + QString::number(threads) + " < " + quoted(tgz) + " | tar -xf - -C "
                                   + quoted(out_ref) + " && sync" + extracted_ref)
                             && ok;
                    },
                    RUSAGE_CHILDREN, &x_ref_cpu));
            }
        }
    }
    print("extract_vs_pigz_tar", x_ours, x_ref, x_ours_cpu, x_ref_cpu);
    const bool ours_same = same_tree(root, files, out_ours, root);
    const bool ref_same = same_tree(root, files, out_ref, QString());
    std::printf("check extracted_ours=%s extracted_ref=%s\n", ours_same ? "ok" : "FAILED", ref_same ? "ok" : "FAILED");
    ok = ok && ours_same && ref_same;

    // The only boxes: the contents window's total before each extraction.
    for (const QString &box : prompts.box_texts())
        if (!box.startsWith(QStringLiteral("Total size of files")))
            ok = false;
    if (!ok) {
        std::fprintf(stderr, "a run failed: %s %s\n", qPrintable(error), qPrintable(prompts.box_texts().join(" | ")));
        return 1;
    }
    return 0;
}
