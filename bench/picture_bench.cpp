// Hostile pictures through the routes that show pictures, one child process
// per row, with the time it took and the peak memory of the process
// (VmHWM, the Qt application included):
//   thumbnail  viewers::make_thumbnail_of_file, as the thumbnails window's
//              workers call it ("Show images"), for a 110 x 110 box;
//   preview    the browser's preview of the file for a 220 x 123 pane, made
//              by browser::PreviewMaker as the browser window makes it,
//              with the longest time the window's thread went without
//              running its events until the preview arrived;
//   viewer     the picture viewer's load_file, as a double click calls it.
// Goals: each row within 2 s and 200 MiB, and the window's thread never
// held over 100 ms by a preview. There is no external tool that reads these
// files the same way, so the rows have no reference side: the figures are
// compared with the goals. A row past the limit (default 60 s) is stopped
// and shown as such; every child runs under a 4 GiB address-space limit.
//   case=<picture> route=<route> s=<seconds> peak_mib=<MiB> hold_ms=<ms> result=<ok|...>
// Usage: picture_bench [limit_seconds]. Runs offscreen.

#include "support/hostile_pictures.h"

#include "browser/preview.h"
#include "links/picture_link.h"
#include "platform/prompter.h"
#include "settings/program_settings.h"
#include "viewers/pic_form.h"
#include "viewers/pictures.h"
#include "viewers/thumbnail_maker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

// The peak resident memory of process pid in MiB (0 when it cannot be read).
double peak_mib(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Runs work on the window's thread from its event loop and measures the
// longest stretch the thread ran no events (a 5 ms timer's late ticks),
// until done() says the work has ended.
double longest_hold_ms(const std::function<void()> &work, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (done())
            QCoreApplication::quit();
    });
    tick.start();
    QTimer::singleShot(0, [&] {
        last = clock.elapsed();
        work();
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QCoreApplication::exec();
    return double(longest);
}

// One row in this process: prints its peak, time, hold and result.
int run_row(const QString &route, const QString &path)
{
    const rlimit cap{rlim_t(4) << 30, rlim_t(4) << 30};
    setrlimit(RLIMIT_AS, &cap);
    QTemporaryDir config;
    qputenv("MORVANE_CONFIG_DIR", config.path().toLocal8Bit());
    platform::ScriptedPrompter prompter;
    const QString ext = path.mid(path.lastIndexOf(QLatin1Char('.')));
    QElapsedTimer clock;
    clock.start();
    double hold = 0;
    QString result = QStringLiteral("ok");
    if (route == QLatin1String("thumbnail")) {
        const viewers::ThumbOutcome t = viewers::make_thumbnail_of_file(path, ext, QSize(110, 110), 75);
        if (t.factor < 1)
            result = QStringLiteral("refused");
    } else if (route == QLatin1String("preview")) {
        bool ended = false;
        browser::PreviewMaker maker;
        QObject::connect(&maker, &browser::PreviewMaker::made, [&](const browser::PreviewResult &r) {
            if (r.factor < 0)
                result = QStringLiteral("refused");
            ended = true;
        });
        hold = longest_hold_ms([&] { maker.request(path, QSize(220, 123)); }, [&] { return ended; });
    } else {
        settings::ProgramSettings run_settings;
        links::PictureHost no_main_window;
        viewers::Pictures pictures{run_settings, prompter, no_main_window};
        if (!pictures.viewer()->load_file(path, false, engine::PasswordBytes(), 0))
            result = QStringLiteral("refused");
    }
    std::printf("peak_mib=%-7.0f s=%.2f hold_ms=%.0f result=%s\n", peak_mib(QCoreApplication::applicationPid()),
                clock.elapsed() / 1000.0, hold, qPrintable(result));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--row"))
        return run_row(args[2], args[3]);
    const int limit_s = args.size() > 1 ? args[1].toInt() : 60;

    QTemporaryDir dir;
    struct Picture {
        const char *name;
        QByteArray (*make)();
    };
    const Picture pictures[] = {
        {"polygon_1M_points.emf", [] { return test_support::polygon_emf(2000, 1'000'000); }},
        {"rects_100k.emf", [] { return test_support::rectangles_emf(2000, 100'000); }},
        {"polygons_200x32k.emf", [] { return test_support::polygons_emf(2000, 200, 32'000); }},
        {"path_2000_polylines.emf", [] { return test_support::path_emf(2000, 2000, 1000); }},
        {"declared_10000x10000.wmf", [] { return test_support::declared_wmf(10000, 117 * 1024); }},
        {"ani_48x4096.ani", [] { return test_support::animated_cursor(48, 4096); }},
    };
    std::printf("# goal: each row <= 2 s and <= 200 MiB; preview hold_ms <= 100\n");
    for (const Picture &p : pictures) {
        const QString path = dir.filePath(QString::fromLatin1(p.name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(p.make()) < 0)
            return 1;
        f.close();
        for (const char *route : {"thumbnail", "preview", "viewer"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--row"), QString::fromLatin1(route), path});
            QElapsedTimer clock;
            clock.start();
            double peak = 0;
            bool ended = false;
            while (!(ended = child.waitForFinished(50)) && clock.elapsed() < qint64(limit_s) * 1000)
                peak = std::max(peak, peak_mib(child.processId()));
            QString line;
            if (!ended) {
                peak = std::max(peak, peak_mib(child.processId()));
                child.kill();
                child.waitForFinished();
                line = QStringLiteral("peak_mib=%1 s=>%2 hold_ms=? result=stopped").arg(qRound(peak)).arg(limit_s);
            } else {
                line = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
                if (line.isEmpty())
                    line = QStringLiteral("peak_mib=%1 s=%2 hold_ms=? result=died")
                               .arg(qRound(peak))
                               .arg(clock.elapsed() / 1000.0, 0, 'f', 2);
            }
            std::printf("case=%-26s route=%-9s %s\n", p.name, route, qPrintable(line));
            std::fflush(stdout);
        }
    }
    return 0;
}
