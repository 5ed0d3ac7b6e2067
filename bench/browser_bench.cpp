// Makes a folder of 20 000 files (varied names, extensions, sizes and dates,
// and a few subfolders) and measures the browser frame, shown offscreen,
// on it:
//   open_<view>: the frame changes from a small folder to the big one and
//                paints its list, beside "ls -la" on the same folder;
//   sort_<column>_<direction>: the list, sorted by type, is sorted again by
//                name, size or date and painted, beside "ls -la", "ls -laS"
//                and "ls -lat" (with "-r" for the other direction);
// and prints, for every step (those above, the selection steps and an
// update of 100 finished files' rows, which run in each view), the longest gap between the ticks of a 5 ms timer
// while the step and what it leaves to the event loop run.
//   case=<name> ours_s=<seconds> ref_s=<seconds> ratio=<ref/ours>
//   case=<name> longest_hold_ms=<milliseconds>
// Times are medians of several rounds (the page cache is warm for both
// sides). Usage: browser_bench [files] [rounds] [case]: 20000 files and 5
// rounds by default; case runs only the cases whose names hold that text.

#include "bench_arguments.h"
#include "bench_support.h"

#include "browser/shelly_fame.h"
#include "platform/prompter.h"
#include "links/selected_files.h"
#include "dialogs/list_of_selected_form.h"
#include "links/program_flags.h"
#include "settings/program_settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using bench::median;

// The folder: file names from a few words, numbers and separators in mixed
// case, common extensions (and none, and numbered logs), sizes from 0 bytes to 40 MiB (sparse)
// and modification times spread over ten years.
bool make_folder(const QString &root, int files)
{
    static const char *words[] = {"report", "Photo", "IMG", "holiday", "notes", "Invoice", "song", "backup",
                                  "draft", "Scan", "video", "letter", "budget", "plan", "readme", "archive",
                                  "été", "data", "Summary", "log"};
    static const char *exts[] = {".txt", ".jpg", ".JPG", ".png", ".mp3", ".wav", ".mvn", ".cmp", ".pdf",
                                 ".doc", ".html", ".cpp", ".h", ".mvo", ".gif", ".avi", ".zip", "", ".tar.gz",
                                 ".bmp"};
    std::mt19937 gen(20000);
    const QByteArray base = QFile::encodeName(root);
    for (int d = 0; d < 120; ++d) {
        const QByteArray sub = base + "folder " + QByteArray::number(d) + (d % 3 ? "" : " Old");
        if (::mkdir(sub.constData(), 0700) != 0)
            return false;
    }
    const qint64 now = 1790000000;
    for (int i = 0; i < files; ++i) {
        QByteArray name = words[gen() % 20];
        switch (gen() % 4) {
        case 0:
            name += ' ';
            break;
        case 1:
            name += '_';
            break;
        case 2:
            name += '-';
            break;
        default:
            break;
        }
        name += QByteArray::number(int(gen() % 100000));
        if (gen() % 5 == 0)
            name = name.toUpper();
        name += "~" + QByteArray::number(i);  // unique
        if (gen() % 25 == 0)
            name += ".log." + QByteArray::number(int(1 + gen() % 30));  // rotated logs
        else
            name += exts[gen() % 20];
        const QByteArray path = base + name;
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        // Sizes spread over powers of two, so that many are equal in KB.
        const int bits = int(gen() % 26);
        const off_t size = bits == 0 ? 0 : off_t(gen() % (1u << bits));
        if (size > 0 && ::ftruncate(fd, size) != 0) {
            ::close(fd);
            return false;
        }
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = now - qint64(gen() % (10u * 365 * 86400));
        times[0].tv_nsec = times[1].tv_nsec = long(gen() % 1000000000);
        ::futimens(fd, times);
        ::close(fd);
    }
    return true;
}

double run_ls(const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("ls"), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "ls %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e9;
}

// Lets the event loop run for ms milliseconds.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs step from the event loop with a 5 ms timer ticking beside it; gives
// the step's own time in seconds and the longest gap between two ticks
// (from just before the step until 300 ms after it) in milliseconds.
struct StepTimes {
    double seconds = 0;
    double hold_ms = 0;
};

StepTimes in_event_loop(const std::function<void()> &step)
{
    StepTimes out;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    bool counting = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 t = clock.nsecsElapsed();
        if (counting)
            longest = std::max(longest, t - last);
        last = t;
    });
    ticker.start();
    spin(30);
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        last = clock.nsecsElapsed();
        counting = true;
        QElapsedTimer t;
        t.start();
        step();
        out.seconds = t.nsecsElapsed() / 1e9;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
    });
    loop.exec();
    ticker.stop();
    out.hold_ms = longest / 1e6;
    return out;
}

void print_ratio(const char *name, double ours, double ref)
{
    std::printf("case=%s ours_s=%.4f ref_s=%.4f ratio=%.2f\n", name, ours, ref, ref / ours);
    std::fflush(stdout);
}

void print_hold(const char *name, double ms)
{
    std::printf("case=%s longest_hold_ms=%.1f\n", name, ms);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments arguments(argc, argv, {}, 3, "browser_bench [files] [rounds] [case]");
    const int files = arguments.plain_count(0, 20000);
    const int rounds = arguments.plain_count(1, 5);
    const QString only = QString::fromStdString(arguments.plain(2));
    auto wanted = [&only](const char *name) { return QString::fromLatin1(name).contains(only); };

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/browser_bench-XXXXXX"));
    if (!scratch.isValid())
        return 1;
    const QString big = scratch.path() + QStringLiteral("/big/");
    const QString small = scratch.path() + QStringLiteral("/small/");
    QDir().mkpath(big);
    QDir().mkpath(small);
    QFile(small + QStringLiteral("one.txt")).open(QIODevice::WriteOnly);
    std::fprintf(stderr, "making %d files in %s ...\n", files, qPrintable(big));
    if (!make_folder(big, files)) {
        std::fprintf(stderr, "could not make the folder\n");
        return 1;
    }

    links::startup_done = true;
    settings::ProgramSettings run_settings;
    run_settings.set(&settings::MainSettings::exclude_lnk, false);
    run_settings.set(&settings::MainSettings::sort_type, 0);
    run_settings.set_sort_ascending(true);
    platform::QtPrompter prompter;
    links::SelectedFiles selected_files(prompter);
    Tlist_of_selected_frm selected_list(selected_files);
    TShelly_Frame frame(run_settings, prompter, nullptr);
    frame.set_selected_files(&selected_files);
    frame.set_selection_windows(&selected_list, nullptr);
    selected_list.set_host(&frame);
    frame.resize(1000, 700);
    frame.show();
    // The frame shows a small folder first, as at start.
    frame.goto_path(small);
    spin(50);
    run_ls({QStringLiteral("-la"), big});  // warms the page cache

    auto paint = [&frame] { frame.list_view()->viewport()->repaint(); };

    // ---- opening the folder in each view -------------------------------
    struct View {
        const char *name;
        int code;
    } views[] = {{"open_details", 2}, {"open_large_icons", 0}, {"open_list", 1}, {"open_small_icons", 3}};
    for (const View &v : views) {
        if (!wanted(v.name))
            continue;
        frame.change_view(v.code);
        std::vector<double> ours, ref, holds;
        for (int r = 0; r < rounds; ++r) {
            frame.goto_path(small);
            spin(20);
            const StepTimes s = in_event_loop([&] {
                frame.goto_path(big);
                paint();
            });
            if (frame.list_model()->rowCount() != files + 120) {
                std::fprintf(stderr, "the list shows %d items\n", frame.list_model()->rowCount());
                return 1;
            }
            ours.push_back(s.seconds);
            holds.push_back(s.hold_ms);
            std::fprintf(stderr, "  round %d: %.1f ms, hold %.1f ms\n", r, s.seconds * 1000, s.hold_ms);
            ref.push_back(run_ls({QStringLiteral("-la"), big}));
        }
        print_ratio(v.name, median(ours), median(ref));
        print_hold(v.name, *std::max_element(holds.begin(), holds.end()));
    }

    // ---- sorting -------------------------------------------------------
    frame.change_view(2);
    frame.goto_path(big);
    struct Sort {
        const char *name;
        int column;
        bool ascending;
        QString ls_flags;
    } sorts[] = {
        {"sort_name_up", browser::ByName, true, QStringLiteral("-la")},
        {"sort_name_down", browser::ByName, false, QStringLiteral("-lar")},
        {"sort_size_down", browser::BySize, false, QStringLiteral("-laS")},
        {"sort_size_up", browser::BySize, true, QStringLiteral("-laSr")},
        {"sort_date_down", browser::ByDate, false, QStringLiteral("-lat")},
        {"sort_date_up", browser::ByDate, true, QStringLiteral("-latr")},
    };
    for (const Sort &c : sorts) {
        if (!wanted(c.name))
            continue;
        std::vector<double> ours, ref, holds;
        for (int r = 0; r < rounds; ++r) {
            run_settings.set(&settings::MainSettings::sort_type, browser::ByType);
            run_settings.set_sort_ascending(true);
            frame.resort();
            spin(20);
            const StepTimes s = in_event_loop([&] {
                run_settings.set(&settings::MainSettings::sort_type, c.column);
                run_settings.set_sort_ascending(c.ascending);
                frame.resort();
                paint();
            });
            ours.push_back(s.seconds);
            holds.push_back(s.hold_ms);
            std::fprintf(stderr, "  round %d: %.1f ms, hold %.1f ms\n", r, s.seconds * 1000, s.hold_ms);
            ref.push_back(run_ls({c.ls_flags, big}));
        }
        print_ratio(c.name, median(ours), median(ref));
        print_hold(c.name, *std::max_element(holds.begin(), holds.end()));
    }
    run_settings.set(&settings::MainSettings::sort_type, browser::ByName);
    run_settings.set_sort_ascending(true);
    frame.resort();

    // ---- selections and updated rows (the event loop alone) ----------------
    // Each round makes 100 new files and removes the last round's, whose
    // rows leave with the same update.
    struct NewFiles {
        QString folder;
        int round = 0;
        QStringList last;   // made by the last round
        QStringList paths;  // this round's update
        void swap()
        {
            for (const QString &p : std::as_const(last))
                QFile::remove(p);
            QStringList made;
            for (int i = 0; i < 100; ++i) {
                made << folder + QStringLiteral("finished %1-%2.txt.mvn").arg(round).arg(i);
                QFile(made.last()).open(QIODevice::WriteOnly);
            }
            ++round;
            paths = made + last;
            last = made;
        }
    } new_files{big, 0, {}, {}};
    struct Step {
        const char *name;
        std::function<void()> prepare;
        std::function<void()> run;
    } steps[] = {
        {"select_one_file", [&] { frame.deselect_all(); },
         [&] {
             frame.select_names({frame.list_model()->item(500).name});
         }},
        {"select_all_files", [&] { frame.deselect_all(); }, [&] { frame.shlv_select(QStringLiteral(".*.*")); }},
        {"resort_all_selected", [&] { frame.shlv_select(QStringLiteral(".*.*")); spin(50); },
         [&] {
             run_settings.set(&settings::MainSettings::sort_type, browser::BySize);
             frame.resort();
             run_settings.set(&settings::MainSettings::sort_type, browser::ByName);
             paint();
         }},
        {"refresh_all_selected", [&] { frame.shlv_select(QStringLiteral(".*.*")); spin(50); },
         [&] {
             frame.sh_lv_refresh();
             paint();
         }},
        {"deselect_all", [&] { frame.shlv_select(QStringLiteral(".*.*")); spin(50); },
         [&] { frame.deselect_all(); }},
        // A batch of finished files (what workers report in 100 ms): their
        // rows come and go without a new reading of the folder.
        {"update_100_rows", [&] { new_files.swap(); },
         [&] {
             const int reads = frame.list_model()->loads();
             frame.update_entries(new_files.paths);
             paint();
             if (frame.list_model()->loads() != reads) {
                 std::fprintf(stderr, "an update read the folder again\n");
                 std::exit(1);
             }
         }},
    };
    // In details view under their own names, in the other views with the
    // view's name after them.
    for (const View &v : {View{"", 2}, View{"_large_icons", 0}, View{"_list", 1}, View{"_small_icons", 3}}) {
        frame.change_view(v.code);
        spin(20);
        for (const Step &s : steps) {
            const QByteArray name = QByteArray(s.name) + v.name;
            if (!wanted(name.constData()))
                continue;
            std::vector<double> holds;
            for (int r = 0; r < rounds; ++r) {
                s.prepare();
                spin(20);
                holds.push_back(in_event_loop(s.run).hold_ms);
            }
            print_hold(name.constData(), *std::max_element(holds.begin(), holds.end()));
        }
    }
    std::fprintf(stderr, "selected-files list: %d\n", selected_list.countLb1());
    selected_list.set_host(nullptr);
    return 0;
}
