// The whole program, started as a user starts it, beside the tools a user
// would take instead.
//
// "morvane e FILE" and "morvane d FILE.mvn" run offscreen with a private
// settings, temporary and runtime folder; the password comes from the
// program's test script (MORVANE_TEST_SCRIPT), the program closes itself
// when the command line is done. The settings are those of a user who
// encrypts with Rijndael and its integrity record and keeps the originals
// (so that both sides do the same work: read, encrypt, hash, write, flush).
// References, each a chain of whole processes run as a person's shell runs
// them:
//   openssl: "sha1sum IN & openssl enc -aes-192-cbc … -out OUT; wait" (the
//            cipher and the integrity record at the same time; decryption
//            "openssl enc -d … | tee OUT | sha1sum"), then "sync OUT" (the
//            program flushes its output)
//   gpg:     "gpg --symmetric --cipher-algo AES192" (no compression, the
//            smallest key-stretching count: the program's key is one SHA-1
//            of the password; its record is SHA-1 too), then "sync OUT"
// Every side, ours too, ends with "sync" of its own outputs and of nothing
// else (ours finds them flushed already).
// Rows (medians over the rounds; the order of the sides rotates every round;
// before every timed run the outputs are removed, "sync" runs and the inputs
// are read into the page cache):
//   floor         a bare Qt Widgets program that opens one window and quits
//   e_/d_1m, _256m, (_1g with --1g)   one file both ways
//   e_1000x4k_in_5000   1000 files of 4 KiB on one command line, in a folder
//                 that holds 5000 other files; the references run once per
//                 file (one "sync" at the end)
//   e_1000x4k_alone     the same 1000 files in a folder of their own
//   engine_1000x4k      the engine's own time for them: one encryption
//                 worker per file in this process, no window
//   engine_1000x4k_in_5000   the same in the folder of 5000 others
//   small_per_file      the four rows above per file, and their ratios
//                 (the small rows and the engine share their rounds: every
//                 round runs each of them once, in a rotated order)
//   e_1m_libraries   the shared objects an "e" start and the floor load
//                 (the dynamic loader's count, one untimed run each)
// Printed: case=… ours_s=… openssl_s=… gpg_s=… ratio_openssl=… ratio_gpg=…
// ours_maxrss_mib=… (ratio = reference / ours; above 1 we are faster).
// Outputs are checked outside the timing: each decryption row decrypts the
// containers the encryption row made (ours with the program, the
// references' with their own tool) and compares the result with the
// original byte for byte; a container has the size its format gives.
//
// Arguments: --rounds N (default 3), --1g (adds the 1 GiB rows), --dir D
// (the work folder's parent, default /tmp), --only 1m|256m|1g|small (one
// group of rows; the floor row always runs), --no-gpg (no gpg side).

#include "bench_arguments.h"
#include "bench_support.h"
#include "worker_done.h"

#include "engine/container/container_format.h"
#include "engine/password_bytes.h"
#include "engine/thread_encrypt.h"
#include "platform/registry.h"
#include "platform/window_messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using bench::median;
using bench::write_data;

const QString kPassword = QStringLiteral("correct horse battery staple");
// AES-192 key and IV of the openssl side (any; both sides are checked by
// their own round trip).
const QString kKey = QStringLiteral("000102030405060708090a0b0c0d0e0f1011121314151617");
const QString kIv = QStringLiteral("f0e0d0c0b0a090807060504030201000");

bool all_ok = true;
bool with_gpg = true;

void check(bool ok, const std::string &what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what.c_str());
        all_ok = false;
    }
}

// ---- processes -------------------------------------------------------------

struct Outcome {
    double seconds = 0;
    long maxrss_kib = 0;
    int code = -1;
};

// Starts argv in cwd with env added to this process's environment, reading
// from in and writing to out (-1: /dev/null, for both); its id, or -1.
// Every pipe end in close_in_child is closed in the child.
pid_t start(const QStringList &argv, const QString &cwd, const std::map<QString, QString> &env, int in = -1,
            int out = -1, const std::vector<int> &close_in_child = {})
{
    std::vector<QByteArray> args;
    for (const QString &a : argv)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> c_args;
    for (QByteArray &a : args)
        c_args.push_back(a.data());
    c_args.push_back(nullptr);
    std::vector<std::pair<QByteArray, QByteArray>> vars;
    for (const auto &[k, v] : env)
        vars.emplace_back(k.toUtf8(), v.toUtf8());
    const QByteArray dir = QFile::encodeName(cwd);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.constData()) != 0)
            ::_exit(126);
        for (const auto &[k, v] : vars)
            ::setenv(k.constData(), v.constData(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(in >= 0 ? in : null, 0);
            ::dup2(out >= 0 ? out : null, 1);
            ::dup2(null, 2);
        }
        for (const int fd : close_in_child)
            ::close(fd);
        ::execvp(c_args[0], c_args.data());
        ::_exit(127);
    }
    return pid;
}

// Runs the processes at the same time and waits for all of them (a shell's
// "a & b; wait", or "a | b" when piped); the wall time until the last one
// ended, the largest peak memory, and the first failing exit code (0 when
// none failed).
Outcome run_together(const std::vector<QStringList> &argvs, const QString &cwd,
                     const std::map<QString, QString> &env, bool piped = false, std::string *failed = nullptr)
{
    Outcome o;
    o.code = 0;
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<int> ends;  // read and write end of the pipe after each process
    if (piped)
        for (std::size_t i = 0; i + 1 < argvs.size(); ++i) {
            int p[2];
            if (::pipe2(p, O_CLOEXEC) != 0)
                return Outcome{};
            ends.insert(ends.end(), {p[0], p[1]});
        }
    std::vector<pid_t> pids;
    for (std::size_t i = 0; i < argvs.size(); ++i) {
        const int in = piped && i > 0 ? ends[2 * (i - 1)] : -1;
        const int out = piped && i + 1 < argvs.size() ? ends[2 * i + 1] : -1;
        pids.push_back(start(argvs[i], cwd, env, in, out, ends));
    }
    for (const int fd : ends)
        ::close(fd);
    for (std::size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        rusage usage{};
        const bool waited = pids[i] > 0 && ::wait4(pids[i], &status, 0, &usage) == pids[i];
        const int code = waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.maxrss_kib = std::max(o.maxrss_kib, long(usage.ru_maxrss));
        if (code != 0 && o.code == 0) {
            o.code = code;
            if (failed)
                *failed = argvs[i].first().toStdString();
        }
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return o;
}

Outcome run(const QStringList &argv, const QString &cwd, const std::map<QString, QString> &env = {})
{
    return run_together({argv}, cwd, env);
}

// Steps run one after the other; the processes of a step run at the same
// time, piped one into the next when asked.
struct Step {
    std::vector<QStringList> together;
    QString cwd;
    bool piped = false;
};

struct Chain {
    std::vector<Step> steps;
    std::map<QString, QString> env;
};

// The chain with a last step that flushes outputs, and only them.
Chain flushing(Chain chain, const QStringList &outputs, const QString &cwd)
{
    chain.steps.push_back({{QStringList{QStringLiteral("sync")} << outputs}, cwd});
    return chain;
}

// Runs the chain; the summed time of its steps, the largest peak memory;
// a failed process is reported and its code returned.
Outcome run_chain(const Chain &chain, const std::string &what)
{
    Outcome total;
    total.code = 0;
    for (const Step &step : chain.steps) {
        std::string failed;
        const Outcome o = run_together(step.together, step.cwd, chain.env, step.piped, &failed);
        total.seconds += o.seconds;
        total.maxrss_kib = std::max(total.maxrss_kib, o.maxrss_kib);
        if (o.code != 0) {
            check(false, what + ": " + failed + " ended with " + std::to_string(o.code));
            total.code = o.code;
        }
    }
    return total;
}

// ---- files -----------------------------------------------------------------

qint64 container_size(const QString &plain)
{
    return container::written_overhead + QFile::encodeName(QFileInfo(plain).fileName()).size()
           + QFileInfo(plain).size();
}

// ---- the program's side -----------------------------------------------------

class Program {
public:
    explicit Program(const QString &root) : root_(root)
    {
        for (const char *d : {"cfg", "tmp", "rt", "home", "gnupg"})
            QDir().mkpath(root_ + QLatin1String(d));
        QFile::setPermissions(root_ + QStringLiteral("rt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(root_ + QStringLiteral("gnupg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile script(root_ + QStringLiteral("answers.script"));
        if (script.open(QIODevice::WriteOnly))
            script.write("reply " + kPassword.toUtf8() + "\nclose-when-idle\n");
        env_ = {{"MORVANE_CONFIG_DIR", root_ + "cfg"},
                {"TMPDIR", root_ + "tmp"},
                {"XDG_RUNTIME_DIR", root_ + "rt"},
                {"HOME", root_ + "home"},
                {"XDG_DATA_HOME", root_ + "home/.local/share"},
                {"XDG_CONFIG_HOME", root_ + "home/.config"},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"MORVANE_TEST_SCRIPT", root_ + "answers.script"},
                {"GNUPGHOME", root_ + "gnupg"}};
    }

    const std::map<QString, QString> &env() const { return env_; }

    Chain command(const QString &verb, const QStringList &files, const QString &cwd) const
    {
        Chain c;
        c.env = env_;
        c.steps.push_back({{QStringList{exe()} << verb << files}, cwd});
        return c;
    }

    // The first start (it writes the settings' defaults and the file types),
    // then the settings of the benchmark.
    bool set_up(const QString &scratch)
    {
        const QString f = scratch + QStringLiteral("first.txt");
        write_data(f, 100, 1);
        const Outcome o = run_chain(command(QStringLiteral("e"), {f}, scratch), "first start");
        if (o.code != 0)
            return false;
        qputenv("MORVANE_CONFIG_DIR", QFile::encodeName(root_ + "cfg"));
        platform::Registry::reset_cache();
        platform::RegistryChangeSet changes;
        platform::Registry main_key;
        platform::Registry options_key;
        if (!main_key.open_key(QStringLiteral("software\\Morvane"), false)
            || !options_key.open_key(QStringLiteral("software\\Morvane\\options"), true))
            return false;
        main_key.write_integer(QStringLiteral("cipher"), 6);
        main_key.write_bool(QStringLiteral("original_hash"), true);
        main_key.write_bool(QStringLiteral("showTips"), false);
        options_key.write_bool(QStringLiteral("del_after_enc"), false);
        options_key.write_bool(QStringLiteral("del_after_dec"), false);
        changes.commit();
        QDir(scratch).removeRecursively();
        return true;
    }

    static QString exe() { return QCoreApplication::applicationDirPath() + QStringLiteral("/morvane"); }

private:
    QString root_;
    std::map<QString, QString> env_;
};

Chain openssl_chain(bool decrypt, const QStringList &inputs, const QStringList &outputs, const QString &cwd)
{
    Chain c;
    for (int i = 0; i < inputs.size(); ++i) {
        QStringList enc{QStringLiteral("openssl"), QStringLiteral("enc")};
        if (decrypt)
            enc << QStringLiteral("-d");
        enc << QStringLiteral("-aes-192-cbc") << QStringLiteral("-K") << kKey << QStringLiteral("-iv") << kIv
            << QStringLiteral("-in") << inputs[i];
        // The record of the plaintext beside the cipher: "sha1sum IN &
        // openssl enc … -out OUT; wait" before encryption; after decryption
        // "openssl enc -d … | tee OUT | sha1sum".
        if (decrypt)
            c.steps.push_back({{enc, QStringList{QStringLiteral("tee"), outputs[i]}, QStringList{QStringLiteral("sha1sum")}},
                               cwd, true});
        else
            c.steps.push_back({{QStringList{QStringLiteral("sha1sum"), inputs[i]},
                                enc << QStringLiteral("-out") << outputs[i]},
                               cwd});
    }
    return flushing(c, outputs, cwd);
}

Chain gpg_chain(const Program &p, bool decrypt, const QStringList &inputs, const QStringList &outputs,
                const QString &cwd)
{
    Chain c;
    c.env = p.env();
    for (int i = 0; i < inputs.size(); ++i) {
        QStringList g{QStringLiteral("gpg"), QStringLiteral("--batch"), QStringLiteral("--yes"), QStringLiteral("--quiet"),
                      QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"),
                      kPassword, QStringLiteral("-o"), outputs[i]};
        if (decrypt)
            g << QStringLiteral("--decrypt");
        else
            g << QStringLiteral("--compress-algo") << QStringLiteral("none") << QStringLiteral("--s2k-count")
              << QStringLiteral("1024") << QStringLiteral("--cipher-algo") << QStringLiteral("AES192")
              << QStringLiteral("--symmetric");
        g << inputs[i];
        c.steps.push_back({{g}, cwd});
    }
    return flushing(c, outputs, cwd);
}

// ---- rows ------------------------------------------------------------------

struct Side {
    const char *name;
    std::function<Chain()> chain;
    QStringList inputs, outputs;
    std::vector<double> times;
    long maxrss_kib = 0;
};

// Runs the sides over the rounds, the order rotated each round.
void run_sides(std::vector<Side> &sides, int rounds, const std::string &row)
{
    if (!with_gpg)
        std::erase_if(sides, [](const Side &s) { return std::strcmp(s.name, "gpg") == 0; });
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < sides.size(); ++k) {
            Side &s = sides[(k + size_t(r)) % sides.size()];
            bench::settle(s.inputs, s.outputs);
            const Outcome o = run_chain(s.chain(), row + " " + s.name);
            s.times.push_back(o.seconds);
            s.maxrss_kib = std::max(s.maxrss_kib, o.maxrss_kib);
        }
    }
}

void print_row(const std::string &row, const std::vector<Side> &sides)
{
    const double ours = median(sides[0].times);
    std::printf("case=%s ours_s=%.3f", row.c_str(), ours);
    for (size_t i = 1; i < sides.size(); ++i)
        std::printf(" %s_s=%.3f", sides[i].name, median(sides[i].times));
    for (size_t i = 1; i < sides.size(); ++i)
        std::printf(" ratio_%s=%.3f", sides[i].name, median(sides[i].times) / ours);
    std::printf(" ours_maxrss_mib=%.1f\n", sides[0].maxrss_kib / 1024.0);
    std::fflush(stdout);
}

double floor_row(const QString &dir, int rounds)
{
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/program_bench_bare_window");
    std::vector<double> t;
    long rss = 0;
    for (int r = 0; r < rounds; ++r) {
        ::sync();
        const Outcome o = run({bare}, dir, {{"QT_QPA_PLATFORM", "offscreen"}});
        check(o.code == 0, "the bare window");
        t.push_back(o.seconds);
        rss = std::max(rss, o.maxrss_kib);
    }
    const double m = median(t);
    std::printf("case=floor_bare_qt_window ours_s=%.3f maxrss_mib=%.1f\n", m, rss / 1024.0);
    std::fflush(stdout);
    return m;
}

// The shared objects that one run of argv initialises, as the dynamic
// loader reports them (LD_DEBUG=files into scratch); -1 when the run failed.
int libraries_loaded(const QStringList &argv, const QString &cwd, std::map<QString, QString> env,
                     const QString &scratch)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    env[QStringLiteral("LD_DEBUG")] = QStringLiteral("files");
    env[QStringLiteral("LD_DEBUG_OUTPUT")] = scratch + QStringLiteral("ld");
    const Outcome o = run(argv, cwd, env);
    int count = 0;
    for (const QFileInfo &f : QDir(scratch).entryInfoList(QDir::Files)) {
        QFile log(f.filePath());
        if (log.open(QIODevice::ReadOnly))
            count += int(log.readAll().count("calling init:"));
    }
    QDir(scratch).removeRecursively();
    return o.code == 0 ? count : -1;
}

// One file both ways: the encryption row, then the decryption row of the
// containers it made.
void one_file_rows(const Program &p, const QString &dir, const std::string &size_name, qint64 size, int rounds,
                   double floor)
{
    const QString e = dir + QString::fromStdString("e_" + size_name + "/");
    const QString d = dir + QString::fromStdString("d_" + size_name + "/");
    QDir().mkpath(e);
    QDir().mkpath(d);
    const QString plain = e + QStringLiteral("data.bin");
    check(write_data(plain, size, 7), "writing the data");

    if (size_name == "1m") {
        // Untimed: what the start loads, beside the bare window (the timed
        // runs remove this run's container first).
        const QString scratch = dir + QStringLiteral("ld/");
        const int ours = libraries_loaded(p.command(QStringLiteral("e"), {plain}, e).steps.front().together.front(), e,
                                          p.env(), scratch);
        const int bare = libraries_loaded({QCoreApplication::applicationDirPath() +
                                           QStringLiteral("/program_bench_bare_window")},
                                          dir, {{"QT_QPA_PLATFORM", "offscreen"}}, scratch);
        check(ours > 0 && bare > 0, "counting the libraries loaded");
        std::printf("case=e_1m_libraries ours=%d floor=%d\n", ours, bare);
    }
    std::vector<Side> enc = {
        {"ours", [&] { return flushing(p.command(QStringLiteral("e"), {plain}, e), {plain + ".mvn"}, e); }, {plain},
         {plain + ".mvn"}, {}, 0},
        {"openssl", [&] { return openssl_chain(false, {plain}, {plain + ".enc"}, e); }, {plain}, {plain + ".enc"}, {}, 0},
        {"gpg", [&] { return gpg_chain(p, false, {plain}, {plain + ".gpg"}, e); }, {plain}, {plain + ".gpg"}, {}, 0},
    };
    run_sides(enc, rounds, "e_" + size_name);
    print_row("e_" + size_name, enc);
    if (size_name == "1m")
        std::printf("case=e_1m_vs_floor ratio_floor=%.3f\n", floor / median(enc[0].times));
    check(QFileInfo(plain + ".mvn").size() == container_size(plain), "our container's size");

    // The decryption row takes the containers of each side.
    const QString box = d + QStringLiteral("data.bin.mvn");
    const QString ssl = d + QStringLiteral("data.bin.enc");
    const QString gpg = d + QStringLiteral("data.bin.gpg");
    QFile::remove(box);
    QFile::remove(ssl);
    QFile::remove(gpg);
    check(QFile::rename(plain + ".mvn", box) && QFile::rename(plain + ".enc", ssl)
              && (!with_gpg || QFile::rename(plain + ".gpg", gpg)),
          "moving the containers");
    const QString out = d + QStringLiteral("data.bin");
    std::vector<Side> dec = {
        {"ours", [&] { return flushing(p.command(QStringLiteral("d"), {box}, d), {out}, d); }, {box}, {out}, {}, 0},
        {"openssl", [&] { return openssl_chain(true, {ssl}, {out + ".ssl"}, d); }, {ssl}, {out + ".ssl"}, {}, 0},
        {"gpg", [&] { return gpg_chain(p, true, {gpg}, {out + ".gpg.out"}, d); }, {gpg}, {out + ".gpg.out"}, {}, 0},
    };
    run_sides(dec, rounds, "d_" + size_name);
    print_row("d_" + size_name, dec);
    check(bench::same_files(out, plain), "our decrypted file (" + size_name + ")");
    check(bench::same_files(out + ".ssl", plain), "openssl's decrypted file (" + size_name + ")");
    if (with_gpg)
        check(bench::same_files(out + ".gpg.out", plain), "gpg's decrypted file (" + size_name + ")");
    QDir(e).removeRecursively();
    QDir(d).removeRecursively();
}

// ---- the engine alone --------------------------------------------------------

void engine_encrypt(bench::DoneWindow &window, const QString &src)
{
    window.start(new TEncrypt_thr(src, src, {}, engine::PasswordBytes(kPassword), 6, true, 1, 0, false, false),
                 platform::WorkerThread::Priority::Normal);
    window.wait();
    check(window.line().startsWith(QLatin1Char('O')), "the engine's encryption");
}

// ---- many small files ----------------------------------------------------------

void small_files_rows(const Program &p, const QString &dir, int rounds)
{
    constexpr int count = 1000;
    constexpr int others = 5000;
    const QString crowded = dir + QStringLiteral("crowded/");
    const QString alone = dir + QStringLiteral("alone/");
    QDir().mkpath(crowded);
    QDir().mkpath(alone);
    for (int i = 0; i < others; ++i)
        write_data(crowded + QStringLiteral("other%1.dat").arg(i, 4, 10, QLatin1Char('0')), 4096, unsigned(i + 100000));
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("small%1.dat").arg(i, 4, 10, QLatin1Char('0'));
    for (const QString &folder : {crowded, alone})
        for (int i = 0; i < count; ++i)
            write_data(folder + names[i], 4096, unsigned(i));

    const auto paths = [&](const QString &folder, const char *suffix) {
        QStringList out;
        for (const QString &n : names)
            out << folder + n + QLatin1String(suffix);
        return out;
    };
    // Both folders' rows and the engine share the rounds, so that a change
    // of the machine's load meets them alike.
    std::vector<std::pair<std::string, std::vector<Side>>> rows;
    for (const QString &folder : {crowded, alone}) {
        const std::string row =
            folder == crowded ? "e_1000x4k_in_5000" : "e_1000x4k_alone";
        const QStringList in = paths(folder, "");
        std::vector<Side> sides = {
            {"ours",
             [&p, &names, folder, out = paths(folder, ".mvn")] {
                 return flushing(p.command(QStringLiteral("e"), names, folder), out, folder);
             },
             in, paths(folder, ".mvn"), {}, 0},
            {"openssl", [in, folder, out = paths(folder, ".enc")] { return openssl_chain(false, in, out, folder); },
             in, paths(folder, ".enc"), {}, 0},
            {"gpg", [&p, in, folder, out = paths(folder, ".gpg")] { return gpg_chain(p, false, in, out, folder); },
             in, paths(folder, ".gpg"), {}, 0},
        };
        if (!with_gpg)
            std::erase_if(sides, [](const Side &s) { return std::strcmp(s.name, "gpg") == 0; });
        rows.emplace_back(row, std::move(sides));
    }

    // The engine's own time for the same files, in this process, in both
    // folders (what the file system adds in the full folder).
    bench::DoneWindow window;
    std::vector<double> engine_times, engine_crowded_times;
    std::vector<std::function<void()>> steps;
    for (auto &[row, sides] : rows)
        for (Side &s : sides)
            steps.push_back([&row, &s] {
                bench::settle(s.inputs, s.outputs);
                const Outcome o = run_chain(s.chain(), row + " " + s.name);
                s.times.push_back(o.seconds);
                s.maxrss_kib = std::max(s.maxrss_kib, o.maxrss_kib);
            });
    for (const QString &folder : {alone, crowded})
        steps.push_back([&, folder] {
            const QStringList in = paths(folder, "");
            bench::settle(in, paths(folder, ".mvn"));
            (folder == alone ? engine_times : engine_crowded_times).push_back(bench::seconds([&] {
                for (const QString &f : in)
                    engine_encrypt(window, f);
            }));
        });
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < steps.size(); ++k)
            steps[(k + size_t(r)) % steps.size()]();

    for (const auto &[row, sides] : rows) {
        print_row(row, sides);
        for (int i = 0; i < count; i += 97)
            check(QFileInfo(sides[0].inputs[i] + ".mvn").size() == container_size(sides[0].inputs[i]),
                  row + ": a container's size");
    }
    const double engine = median(engine_times);
    const double engine_crowded = median(engine_crowded_times);
    std::printf("case=engine_1000x4k ours_s=%.3f\n", engine);
    std::printf("case=engine_1000x4k_in_5000 ours_s=%.3f\n", engine_crowded);
    // Per file, and how the folders and the engine compare, from the same
    // rounds.
    const double in_5000 = median(rows[0].second[0].times);
    const double by_itself = median(rows[1].second[0].times);
    std::printf("case=small_per_file alone_ms=%.2f in_5000_ms=%.2f engine_ms=%.2f engine_in_5000_ms=%.2f "
                "in_5000_vs_alone=%.3f engine_in_5000_vs_alone=%.3f alone_vs_engine=%.3f "
                "in_5000_vs_engine_in_5000=%.3f\n",
                1000 * by_itself / count, 1000 * in_5000 / count, 1000 * engine / count,
                1000 * engine_crowded / count, in_5000 / by_itself, engine_crowded / engine, by_itself / engine,
                in_5000 / engine_crowded);
    std::fflush(stdout);
    QDir(crowded).removeRecursively();
    QDir(alone).removeRecursively();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Arguments arguments(
        argc, argv, {{"--rounds", true}, {"--1g", false}, {"--no-gpg", false}, {"--only", true}, {"--dir", true}}, 0,
        "program_bench [--rounds N] [--1g] [--no-gpg] [--only 1m|256m|1g|small] [--dir D]");
    const int rounds = arguments.count("--rounds", 3);
    const bool with_1g = arguments.has("--1g");
    with_gpg = !arguments.has("--no-gpg");
    const QString only = QString::fromStdString(arguments.value("--only"));
    const QString parent = QString::fromStdString(arguments.value("--dir", "/tmp"));
    if (!only.isEmpty() && !QStringList{"1m", "256m", "1g", "small"}.contains(only)) {
        std::fprintf(stderr, "unknown group for --only: %s\n", qPrintable(only));
        return 2;
    }
    QTemporaryDir work(parent + QStringLiteral("/morvane-program-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    const QString dir = work.path() + QLatin1Char('/');

    Program program(dir + QStringLiteral("program/"));
    QDir().mkpath(dir + QStringLiteral("first/"));
    if (!program.set_up(dir + QStringLiteral("first/"))) {
        std::fprintf(stderr, "the program could not be started\n");
        return 1;
    }
    const double floor = floor_row(dir, std::max(rounds, 5));
    const auto wanted = [&](const char *group) { return only.isEmpty() || only == QLatin1String(group); };
    if (wanted("1m"))
        one_file_rows(program, dir, "1m", qint64(1) << 20, std::max(rounds, 5), floor);
    if (wanted("256m"))
        one_file_rows(program, dir, "256m", qint64(256) << 20, rounds, floor);
    if (with_1g && wanted("1g"))
        one_file_rows(program, dir, "1g", qint64(1) << 30, rounds, floor);
    if (wanted("small"))
        small_files_rows(program, dir, rounds);
    // gpg's agent lives in the work folder: it goes first.
    run({QStringLiteral("gpgconf"), QStringLiteral("--kill"), QStringLiteral("all")}, dir, program.env());
    work.remove();
    if (!all_ok)
        std::fprintf(stderr, "some outputs did not match\n");
    return all_ok ? 0 : 1;
}
