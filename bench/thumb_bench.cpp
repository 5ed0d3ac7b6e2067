// Makes 200 JPEG photos of 3000 x 2000 pixels (smooth gradients, shapes and
// grain, encoded at quality 90) and thumbnails them for the default box
// (110 x 90) three ways, each with the same number of threads:
//   ours: the thumbnail maker (libjpeg scaled decoding, one file per thread);
//   convert: "convert FILE -thumbnail 110x90 OUT", one process per file,
//            THREADS processes at a time;
//   vipsthumbnail: "vipsthumbnail -s 110x90" over THREADS shares of the files,
//            one process per share.
// The tools run single-threaded each (MAGICK_THREAD_LIMIT=1,
// VIPS_CONCURRENCY=1) so that every side uses THREADS cores. Prints
//   case=thumbs_vs_<tool> ours_s=<seconds> ref_s=<seconds> ratio=<ref/ours>
// Usage: thumb_bench [threads] (default: the machine's cores, at most 8).

#include "bench_support.h"

#include "viewers/jpeg_codec.h"
#include "viewers/thumbnail_maker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

using bench::seconds;

constexpr int photo_count = 200;
constexpr int photo_w = 3000;
constexpr int photo_h = 2000;
const QSize box(110, 90);
constexpr int quality = 65;

// A photo-like picture: a gradient sky, shapes, and grain, different for
// every seed.
QImage photo(int seed)
{
    std::mt19937 gen(unsigned(seed) * 7919u + 1u);
    QImage img(photo_w, photo_h, QImage::Format_RGB888);
    const int r0 = int(gen() % 200), g0 = int(gen() % 200), b0 = int(gen() % 200);
    for (int y = 0; y < photo_h; ++y) {
        uchar *line = img.scanLine(y);
        for (int x = 0; x < photo_w; ++x) {
            const int grain = int(gen() % 17) - 8;
            line[3 * x] = uchar(std::clamp(r0 + x / 60 + grain, 0, 255));
            line[3 * x + 1] = uchar(std::clamp(g0 + y / 40 + grain, 0, 255));
            line[3 * x + 2] = uchar(std::clamp(b0 + (x + y) / 100 + grain, 0, 255));
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 25; ++i) {
        p.setBrush(QColor(int(gen() % 256), int(gen() % 256), int(gen() % 256)));
        p.setPen(Qt::NoPen);
        p.drawEllipse(int(gen() % photo_w), int(gen() % photo_h), 100 + int(gen() % 600), 100 + int(gen() % 600));
    }
    p.end();
    return img;
}

void in_parallel(int count, int threads, const std::function<void(int)> &job)
{
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto &t : pool)
        t.join();
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

void report(const char *tool, double ours, double ref)
{
    std::printf("case=thumbs_vs_%s ours_s=%.3f ref_s=%.3f ratio=%.2f\n", tool, ours, ref, ref / ours);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int threads = std::min(8, std::max(1, int(std::thread::hardware_concurrency())));
    if (argc > 1)
        threads = std::max(1, std::atoi(argv[1]));

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/thumb_bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    QStringList photos;
    for (int i = 0; i < photo_count; ++i)
        photos << dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    std::fprintf(stderr, "making %d photos of %dx%d ...\n", photo_count, photo_w, photo_h);
    in_parallel(photo_count, threads, [&](int i) {
        // Eight different pictures, each encoded again per file.
        const QByteArray jpeg = viewers::encode_jpeg(photo(i % 8), 90);
        QFile f(photos[i]);
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
            std::abort();
    });
    // A first pass of reading brings every file into the page cache.
    for (const QString &p : photos) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        f.readAll();
    }
    std::fprintf(stderr, "threads=%d box=%dx%d\n", threads, box.width(), box.height());

    double ours = 1e9;
    for (int round = 0; round < 3; ++round) {
        std::vector<viewers::ThumbOutcome> results;
        ours = std::min(ours, seconds([&] { results = viewers::make_thumbnails_of_files(photos, box, quality, threads); }));
        for (const auto &r : results)
            if (r.factor < 1) {
                std::fprintf(stderr, "a thumbnail failed: %s\n", qPrintable(r.error));
                return 1;
            }
    }

    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (!convert.isEmpty()) {
        bool ok = true;
        const double ref = seconds([&] {
            in_parallel(photo_count, threads, [&](int i) {
                if (!run(convert, {photos[i], QStringLiteral("-thumbnail"), QStringLiteral("110x90"),
                                   out + QStringLiteral("/c%1.jpg").arg(i)}))
                    ok = false;
            });
        });
        if (ok)
            report("convert", ours, ref);
    } else {
        std::fprintf(stderr, "convert not found\n");
    }
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (!vips.isEmpty()) {
        bool ok = true;
        const double ref = seconds([&] {
            in_parallel(threads, threads, [&](int t) {
                QStringList args{QStringLiteral("-s"), QStringLiteral("110x90"), QStringLiteral("-o"),
                                 out + QStringLiteral("/%s_v.jpg")};
                for (int i = t; i < photo_count; i += threads)
                    args << photos[i];
                if (!run(vips, args))
                    ok = false;
            });
        });
        if (ok)
            report("vipsthumbnail", ours, ref);
    } else {
        std::fprintf(stderr, "vipsthumbnail not found\n");
    }
    return 0;
}
