// Makes 200 JPEG photos of 3000 x 2000 pixels (smooth gradients, shapes and
// grain, encoded at quality 90) and thumbnails them as the program does and
// as the reference tools do, at the same output size and parallelism:
//   ours: the thumbnails window's own route (Tpanels_frm::thumbnail_files:
//         files read and thumbnailed on its worker threads, each thumbnail
//         added to the window as a panel on the window's thread), timed from
//         the call until the last thumbnail is in the window;
//   ours, whole process: the program started offscreen in the photos'
//         folder (its last folder, from its settings), told by its test
//         script ("thumbnail-folder-and-close") to thumbnail that folder as a
//         change of folder does and to close when that run is over; timed
//         from the start to the exit;
//   vipsthumbnail: "vipsthumbnail -s WxH" over THREADS shares of the files,
//         one process per share, where WxH is the size of our thumbnails;
//   convert: "convert FILE -thumbnail WxH OUT", one process per file,
//         THREADS processes at a time.
// THREADS is the number of worker threads the window uses. The tools run
// single-threaded each (MAGICK_THREAD_LIMIT=1, VIPS_CONCURRENCY=1). Before
// each run (untimed) the window is cleared and the tools' outputs removed;
// the sides take turns, the order turning every round; each run's output is
// checked (count and size). Prints the median of the rounds, and the
// longest the window's thread was held while thumbnails arrived:
//   case=thumbs_vs_<tool> ours_s=<seconds> ref_s=<seconds> ratio=<ref/ours>
//   case=thumbs_process_vs_<tool> ours_s=<seconds> ref_s=<seconds> ratio=…
//   case=thumbs_window longest_hold_ms=<ms>
// Usage: thumb_bench [rounds] (default 3). Runs offscreen.

#include "bench_arguments.h"
#include "bench_support.h"

#include "links/picture_link.h"
#include "platform/registry.h"
#include "settings/my_registry.h"
#include "settings/program_settings.h"
#include "viewers/jpeg_codec.h"
#include "viewers/panels_form.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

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

using bench::median;
using bench::seconds;

constexpr int photo_count = 200;
constexpr int photo_w = 3000;
constexpr int photo_h = 2000;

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

// Every file in folder, each a JPEG of size.
bool outputs_ok(const QString &folder, int count, const QSize &size)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    if (names.size() != count)
        return false;
    for (const QString &name : names) {
        QFile f(folder + QLatin1Char('/') + name);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const platform::Result<viewers::JpegHeader> header = viewers::read_jpeg_header(bytes);  // empty fails
        if (!header || QSize(header.value.width, header.value.height) != size) {
            std::fprintf(stderr, "%s: not a %dx%d JPEG\n", qPrintable(name), size.width(), size.height());
            return false;
        }
    }
    return true;
}

void clear_folder(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

void report(const char *row, const char *tool, double ours, double ref)
{
    std::printf("case=%s_vs_%s ours_s=%.3f ref_s=%.3f ratio=%.2f\n", row, tool, ours, ref, ref / ours);
    std::fflush(stdout);
}

// The program as a user starts it, with settings, temporary and runtime
// folders of its own below root, its last folder set to folder.
class Program {
public:
    Program(const QString &root, const QString &folder) : root_(root)
    {
        for (const char *d : {"cfg", "tmp", "rt", "home"})
            QDir().mkpath(root_ + QLatin1String(d));
        QFile::setPermissions(root_ + QStringLiteral("rt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("MORVANE_CONFIG_DIR"), root_ + QStringLiteral("cfg"));
        env_.insert(QStringLiteral("TMPDIR"), root_ + QStringLiteral("tmp"));
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_ + QStringLiteral("rt"));
        env_.insert(QStringLiteral("HOME"), root_ + QStringLiteral("home"));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("MORVANE_TEST_SCRIPT"), root_ + QStringLiteral("answers.script"));
        ok_ = write_script(QByteArrayLiteral("close-when-idle\n")) && start() >= 0 && set_folder(folder)
              && write_script("thumbnail-folder-and-close\ntranscript " + transcript().toUtf8() + "\n");
    }

    bool ok() const { return ok_; }

    // One start until its exit; the number of thumbnails its folder run
    // showed, or -1.
    int start()
    {
        QFile::remove(transcript());
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/morvane"), {});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return -1;
        QFile t(transcript());
        if (!t.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : t.readAll().split('\n'))
            if (line.startsWith("thumbnails "))
                return line.mid(11).toInt();
        return -1;
    }

private:
    QString transcript() const { return root_ + QStringLiteral("run.transcript"); }

    bool write_script(const QByteArray &text)
    {
        QFile f(root_ + QStringLiteral("answers.script"));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }

    // The settings the first start wrote, with folder as the last folder.
    bool set_folder(const QString &folder)
    {
        const QByteArray own = qgetenv("MORVANE_CONFIG_DIR");
        qputenv("MORVANE_CONFIG_DIR", QFile::encodeName(root_ + QStringLiteral("cfg")));
        platform::Registry::reset_cache();
        settings::MainSettings s;
        bool ok = main_registry(false, s).ok();
        s.dir = folder;
        ok = ok && save_main_registry(s).ok();
        platform::Registry::reset_cache();
        qputenv("MORVANE_CONFIG_DIR", own);
        return ok;
    }

    QString root_;
    QProcessEnvironment env_;
    bool ok_ = false;
};

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments arguments(argc, argv, {}, 1, "thumb_bench [rounds]");
    const int rounds = arguments.plain_count(0, 3);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/thumb_bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    // The window's settings stay in the bench's own folder.
    qputenv("MORVANE_CONFIG_DIR", QFile::encodeName(dir.filePath(QStringLiteral("config"))));

    settings::ProgramSettings settings;
    links::PictureHost no_main_window;
    Tpanels_frm window(settings, no_main_window);
    window.resize(800, 600);
    window.show();
    const int threads = window.thumbnail_threads();
    QStringList photos;
    for (int i = 0; i < photo_count; ++i)
        photos << dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    std::fprintf(stderr, "making %d photos of %dx%d ...\n", photo_count, photo_w, photo_h);
    in_parallel(photo_count, threads, [&](int i) {
        // Eight different pictures, each encoded again per file.
        const QByteArray jpeg = viewers::encode_jpeg(photo(i % 8), 90).value;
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

    // Ours: the window's route, until the last thumbnail is in the window.
    QSize made_size;
    // The longest time the window's thread was held while thumbnails
    // arrived: the largest gap between the ticks of a 5 ms timer.
    qint64 longest_hold_ms = 0;
    auto ours_run = [&]() -> double {
        window.clear_all_images();
        QCoreApplication::processEvents();
        int arrived = 0;
        bool ended = false, stopped = false;
        QEventLoop loop;
        QElapsedTimer tick_clock;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest_hold_ms = std::max(longest_hold_ms, tick_clock.restart() - 5);
        });
        tick_clock.start();
        ticks.start();
        QElapsedTimer clock;
        clock.start();
        window.thumbnail_files(
            photos,
            [&](const QString &, int index) {
                if (index >= 0)
                    ++arrived;
                return true;
            },
            [&](bool was_stopped) {
                ended = true;
                stopped = was_stopped;
                loop.quit();
            });
        if (!ended)
            loop.exec();
        const double s = double(clock.nsecsElapsed()) / 1e9;
        ticks.stop();
        if (stopped || arrived != photo_count || window.panelakia_count() != photo_count) {
            std::fprintf(stderr, "the window got %d thumbnails of %d\n", window.panelakia_count(), photo_count);
            std::exit(1);
        }
        made_size = window.panel(0)->picture_size();
        for (int i = 0; i < photo_count; ++i)
            if (window.panel(i)->picture_size() != made_size) {
                std::fprintf(stderr, "thumbnail %d is not %dx%d\n", i, made_size.width(), made_size.height());
                std::exit(1);
            }
        return s;
    };
    ours_run();  // warm-up, and the size the tools are asked for
    const QString size_arg = QStringLiteral("%1x%2").arg(made_size.width()).arg(made_size.height());
    std::fprintf(stderr, "threads=%d thumbnails=%s rounds=%d\n", threads, qPrintable(size_arg), rounds);

    const QString out = dir.filePath(QStringLiteral("out"));
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    auto vips_run = [&]() -> double {
        clear_folder(out);
        bool ok = true;
        const double s = seconds([&] {
            in_parallel(threads, threads, [&](int t) {
                QStringList args{QStringLiteral("-s"), size_arg, QStringLiteral("-o"), out + QStringLiteral("/%s_v.jpg")};
                for (int i = t; i < photo_count; i += threads)
                    args << photos[i];
                if (!run(vips, args))
                    ok = false;
            });
        });
        if (!ok || !outputs_ok(out, photo_count, made_size))
            std::exit(1);
        return s;
    };
    auto convert_run = [&]() -> double {
        clear_folder(out);
        bool ok = true;
        const double s = seconds([&] {
            in_parallel(photo_count, threads, [&](int i) {
                if (!run(convert, {photos[i], QStringLiteral("-thumbnail"), size_arg + QLatin1Char('!'),
                                   out + QStringLiteral("/c%1.jpg").arg(i)}))
                    ok = false;
            });
        });
        if (!ok || !outputs_ok(out, photo_count, made_size))
            std::exit(1);
        return s;
    };

    Program program(dir.filePath(QStringLiteral("program")) + QLatin1Char('/'), dir.path() + QLatin1Char('/'));
    if (!program.ok() || program.start() != photo_count) {
        std::fprintf(stderr, "the program did not thumbnail the folder\n");
        return 1;
    }
    auto process_run = [&]() -> double {
        int shown = -1;
        const double s = seconds([&] { shown = program.start(); });
        if (shown != photo_count) {
            std::fprintf(stderr, "the program showed %d thumbnails of %d\n", shown, photo_count);
            std::exit(1);
        }
        return s;
    };

    struct Side {
        const char *name;
        std::function<double()> run;
        std::vector<double> times;
    };
    std::vector<Side> sides;
    sides.push_back({"ours", ours_run, {}});
    sides.push_back({"ours_process", process_run, {}});
    if (!vips.isEmpty())
        sides.push_back({"vipsthumbnail", vips_run, {}});
    else
        std::fprintf(stderr, "vipsthumbnail not found\n");
    if (!convert.isEmpty())
        sides.push_back({"convert", convert_run, {}});
    else
        std::fprintf(stderr, "convert not found\n");
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < sides.size(); ++k) {
            Side &side = sides[(k + std::size_t(round)) % sides.size()];
            side.times.push_back(side.run());
        }
    const double ours = median(sides[0].times);
    const double ours_process = median(sides[1].times);
    for (std::size_t k = 2; k < sides.size(); ++k) {
        report("thumbs", sides[k].name, ours, median(sides[k].times));
        report("thumbs_process", sides[k].name, ours_process, median(sides[k].times));
    }
    std::printf("case=thumbs_window longest_hold_ms=%lld\n", static_cast<long long>(longest_hold_ms));
    return 0;
}
