/*
 * Runs real programs and checks how they are started, waited for and reported on. A program that
 * is started and left alone is judged by the file it makes, while one that is run is judged by its
 * exit code and output, with -1 when it could not start or did not end normally. Whatever finishes
 * later is awaited by running the event loop until a condition holds. Opening documents is caught
 * by handlers registered for the address schemes, so the test sees the address itself.
 */
#include "platform/process.h"

#include "event_wait.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

using namespace platform;
using platform_test::run_events_until;

namespace {

// QDesktopServices calls its handler by name through the meta-object system, so open has to be a
// slot and the class needs Q_OBJECT, which is why the moc file is included at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// Changes the current folder for a scope.
class CurrentDir {
public:
    // The old folder is read in the initializer, before the body changes it. The current folder
    // belongs to the whole process, so every relative path is affected while this object lives.
    explicit CurrentDir(const QString &dir) : old_(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDir() { QDir::setCurrent(old_); }

private:
    QString old_;
};

}  // namespace

TEST(StartProgram, ArgumentsReachTheProgramAsTheyAre)
{
    test_support::ScratchDir dir;
    // A shell would split this at the space and run the part after ";".
    const QString odd = dir.file(QStringLiteral("a b; touch injected $(x)"));
    ASSERT_TRUE(start_program(QStringLiteral("/usr/bin/touch"), {odd}));
    ASSERT_TRUE(run_events_until([&] { return QFile::exists(odd); }));
    // A relative path, because a shell would have run the second command in the test's own current
    // folder.
    EXPECT_FALSE(QFile::exists(QStringLiteral("injected")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("a"))));
}

TEST(StartProgram, InTheGivenFolder)
{
    test_support::ScratchDir dir;
    // The program is given by name alone and the file by a relative name, so the file lands in the
    // folder passed last.
    ASSERT_TRUE(start_program(QStringLiteral("touch"), {QStringLiteral("made-here")}, dir.path()));
    ASSERT_TRUE(run_events_until([&] { return QFile::exists(dir.file(QStringLiteral("made-here"))); }));
}

TEST(StartProgram, FailsForWhatCannotBeStarted)
{
    test_support::ScratchDir dir;
    // This file exists but is no program, which is another failure than a missing one.
    const QString not_exec = dir.write(QStringLiteral("data.txt"), "hello");
    EXPECT_FALSE(start_program(QString(), {}));
    EXPECT_FALSE(start_program(dir.file(QStringLiteral("missing")), {}));
    EXPECT_FALSE(start_program(not_exec, {}));
}

// A program that is waited for: its exit code and output; the calling
// thread's queue is not run meanwhile.
TEST(RunProgram, WaitsWithoutRunningTheEventLoop)
{
    int ran = 0;
    QObject receiver;
    // Posted to this thread's queue before the wait. A nested event loop inside run_program would
    // deliver it and raise ran too early; sendPostedEvents() below shows that it was pending all
    // along.
    QMetaObject::invokeMethod(&receiver, [&ran] { ++ran; }, Qt::QueuedConnection);
    QByteArray output;
    EXPECT_EQ(run_program("sh", {"-c", "printf 'a b'; exit 3", "x"}, &output), 3);
    EXPECT_EQ(output, QByteArray("a b"));
    EXPECT_EQ(ran, 0) << "a queued call ran while the program was waited for";
    // The shell kills itself with a signal, so there is no exit code to pass on.
    EXPECT_EQ(run_program("sh", {"-c", "kill -9 $$"}), -1) << "a program that does not end normally";
    EXPECT_EQ(run_program("/no/such/program", {}), -1);
    EXPECT_EQ(run_program(QString(), {}), -1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, 1);
}

// A program that is not waited for: done comes later, queued, with the
// exit code and the output, or -1; never after its receiver is gone.
TEST(RunProgram, AsyncReportsTheEndToItsReceiver)
{
    struct Case {
        const char *label;
        QString program;
        QStringList arguments;
        int code;
        QByteArray output;
    };
    const Case cases[] = {
        {"exit code and output", "sh", {"-c", "printf '$(x) \"y\"'; exit 4"}, 4, "$(x) \"y\""},
        {"crash", "sh", {"-c", "kill -9 $$"}, -1, {}},
        {"missing program", "/no/such/program", {}, -1, {}},
        {"no program", QString(), {}, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QObject receiver;
        int calls = 0;
        // No case expects 99, so a code that was never set shows up.
        int code = 99;
        QByteArray output;
        run_program_async(c.program, c.arguments, &receiver, [&](int got, const QByteArray &out) {
            ++calls;
            code = got;
            output = out;
        });
        // This holds for programs that cannot start as well: their failure also arrives through
        // the queue, so a caller can finish its setup first.
        EXPECT_EQ(calls, 0) << "done ran inside the call";
        ASSERT_TRUE(run_events_until([&] { return calls > 0; }));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(output, c.output);
        // One more round of events would bring a second call if there were one.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
    }

    test_support::ScratchDir dir;
    const QString mark = dir.file("ended");
    int calls = 0;
    {
        QObject gone;
        // The program leaves its process id in the mark.
        run_program_async("sh", {"-c", "sleep 0.2; echo $$ > \"$1.new\"; mv \"$1.new\" \"$1\"", "x", mark}, &gone,
                          [&](int, const QByteArray &) { ++calls; });
    }
    ASSERT_TRUE(run_events_until([&] { return QFileInfo::exists(mark); }));
    // Its end is handled once it has been reaped.
    const QString pid = QString::fromLatin1(test_support::ScratchDir::read(mark)).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    // An ended process keeps its /proc entry until its parent reaps it. Only once the entry is
    // gone has the end been noticed, and only then does a count of zero mean anything.
    ASSERT_TRUE(run_events_until([&] { return !QFileInfo::exists(QStringLiteral("/proc/") + pid); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0) << "the receiver was gone; the program still ran to its end";
}

TEST(OpenDocument, PathsBecomeFileAddresses)
{
    test_support::ScratchDir dir;
    dir.write(QStringLiteral("http:looks-like-a-url"), "x");
    // Declared after dir, so the old current folder is back before dir is destroyed.
    CurrentDir here(dir.path());
    struct Case {
        QString input;
        QUrl expected;
    };
    // An existing file wins over an address scheme, as the second row shows. In the first row "#1"
    // must stay part of the path and not become a fragment.
    const Case cases[] = {
        {"/home/ann/My Report #1.txt", QUrl::fromLocalFile("/home/ann/My Report #1.txt")},
        {"http:looks-like-a-url", QUrl::fromLocalFile(dir.file("http:looks-like-a-url"))},
        {"https://example.org/help?x=1", QUrl("https://example.org/help?x=1")},
        {"mailto:ann@example.org", QUrl("mailto:ann@example.org")},
        {"", QUrl()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(document_url(c.input), c.expected) << c.input.toStdString();
}

TEST(OpenDocument, HandsTheAddressToTheDesktop)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    EXPECT_TRUE(open_document(QStringLiteral("/tmp/some file.html")));
    EXPECT_TRUE(open_document(QStringLiteral("https://example.org/")));
    EXPECT_FALSE(open_document(QString()));
    // The handlers are registered for the whole process and must be gone before catcher is.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Two addresses from three calls: the empty path reached no handler. The assertion also guards
    // the indexing below.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some file.html")));
    EXPECT_EQ(catcher.urls[1], QUrl(QStringLiteral("https://example.org/")));
}

TEST(ExecutableFile, RegularAndRunnable)
{
    test_support::ScratchDir dir;
    const QString script = dir.write(QStringLiteral("run.sh"), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(script).constData(), 0755);
    const QString data = dir.write(QStringLiteral("data.txt"), "x");
    ::chmod(QFile::encodeName(data).constData(), 0644);
    // A link is judged by its target, here the runnable script.
    const QString link = dir.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(script, link));
    // Folders usually carry execute bits too, so looking at the mode alone would accept this one.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));

    const std::pair<QString, bool> cases[] = {
        {script, true},
        {link, true},
        {data, false},
        {dir.file(QStringLiteral("folder")), false},
        {dir.file(QStringLiteral("missing")), false},
        {QString(), false},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(is_executable_file(path), expected) << path.toStdString();
}

TEST(ApplicationDir, IsTheProgramsFolderWithASlash)
{
    const QString dir = application_dir();
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
    // absolutePath() ends without a slash, so one is added before comparing.
    EXPECT_EQ(QFileInfo(application_file_path()).absolutePath() + QLatin1Char('/'), dir);
    EXPECT_TRUE(is_executable_file(application_file_path()));
}

#include "process_test.moc"
