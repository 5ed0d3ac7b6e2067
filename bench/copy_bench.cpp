// The browser's copy of one file beside "cp" of the same file followed by
// "sync" of the copy (ours flushes every copy to the device before it takes
// its name, so the reference does too).
//
// Rows: one 256 MiB file, and 500 files of 4 KiB copied one by one (one
// "cp" and one "sync" per file for the reference). Each row runs ours and
// the reference in alternating order over several rounds and prints the
// medians:
//   case=<name> ours_s=<median> ref_s=<median> ratio=<ref/ours> counts=<progress counts of one copy>
// Before every timed run the sources are read into the page cache, the
// copies removed and dirty data written back. Every copy of both sides is
// checked byte for byte against its source.
//
// The data lives in a private folder under /var/tmp (on disk, like the
// user's files), removed at the end. Arguments: --rounds N (default 3),
// --quick (64 MiB and 100 files).

#include "bench_arguments.h"
#include "bench_support.h"

#include "browser/copy_move.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

using bench::seconds;
using bench::median;
using bench::write_data;

void warm(const QStringList &files)
{
    std::vector<char> buffer(1 << 20);
    for (const QString &f : files) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            while (file.read(buffer.data(), qint64(buffer.size())) > 0) {
            }
    }
}

bool run(const QString &program, const QStringList &args)
{
    return QProcess::execute(program, args) == 0;
}

struct Row {
    const char *name;
    QStringList sources;
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    platform::ScriptedPrompter prompter;  // a copy between fresh folders asks nothing
    const bench::Arguments arguments(argc, argv, {{"--rounds", true}, {"--quick", false}}, 0,
                                     "copy_bench [--rounds N] [--quick]");
    const int rounds = arguments.count("--rounds", 3);
    const bool quick = arguments.has("--quick");
    QTemporaryDir base(QStringLiteral("/var/tmp/morvane-copy-bench-XXXXXX"));
    if (!base.isValid()) {
        std::fprintf(stderr, "cannot make a folder under /var/tmp\n");
        return 1;
    }
    const QString root = base.path() + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("src"));

    const qint64 big = quick ? (qint64(64) << 20) : (qint64(256) << 20);
    const int small_count = quick ? 100 : 500;
    Row big_row{quick ? "copy_64MiB" : "copy_256MiB", {root + QStringLiteral("src/big.bin")}};
    Row small_row{quick ? "copy_100x4KiB" : "copy_500x4KiB", {}};
    if (!write_data(big_row.sources[0], big, 1)) {
        std::fprintf(stderr, "cannot write the data\n");
        return 1;
    }
    for (int i = 0; i < small_count; ++i) {
        const QString p = root + QStringLiteral("src/s%1.bin").arg(i, 4, 10, QLatin1Char('0'));
        if (!write_data(p, 4096, 100 + unsigned(i)))
            return 1;
        small_row.sources << p;
    }

    for (const Row &row : {big_row, small_row}) {
        std::vector<double> ours, ref;
        int counts = 0;
        bool ok = true;
        for (int round = 0; round < rounds && ok; ++round) {
            for (int side = 0; side < 2 && ok; ++side) {
                const bool our_turn = (round + side) % 2 == 0;
                const QString out = root + (our_turn ? QStringLiteral("ours/") : QStringLiteral("ref/"));
                QDir(out).removeRecursively();
                QDir().mkpath(out);
                ::sync();
                warm(row.sources);
                if (our_turn)
                    counts = 0;
                browser::CopyProgress progress;
                progress.send = [&](const QString &c) { counts += c.startsWith(QLatin1Char('I')); };
                const double t = seconds([&] {
                    for (const QString &s : row.sources) {
                        const QString d = out + QFileInfo(s).fileName();
                        if (our_turn)
                            ok = ok && browser::copy_file_with_progress(prompter, progress, s, d, browser::CopyModeCopy) == 0;
                        else
                            ok = ok && run(QStringLiteral("cp"), {s, d}) && run(QStringLiteral("sync"), {d});
                    }
                });
                for (const QString &s : row.sources)
                    ok = ok && bench::same_files(s, out + QFileInfo(s).fileName());
                (our_turn ? ours : ref).push_back(t);
            }
        }
        if (!ok) {
            std::fprintf(stderr, "case=%s failed\n", row.name);
            return 1;
        }
        const double o = median(ours), r = median(ref);
        std::printf("case=%s ours_s=%.3f ref_s=%.3f ratio=%.2f counts=%d\n", row.name, o, r, o > 0 ? r / o : 0,
                    counts / int(row.sources.size()));
        std::fflush(stdout);
    }
    return 0;
}
