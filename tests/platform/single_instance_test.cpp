#include "platform/single_instance.h"

#include "event_wait.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
using platform_test::run_events_until;

namespace {

const QString kHelper = QStringLiteral(INSTANCE_HELPER);
const QString kTitle = QStringLiteral("Morvane");

// A helper process that holds the first place until it is killed.
class Holder {
public:
    explicit Holder(const QString &dir)
    {
        p_.start(kHelper, {dir, kTitle, QStringLiteral("hold")});
    }
    ~Holder()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(30000);
        }
    }
    // The next line the helper prints.
    QByteArray line()
    {
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(30000))
                return {};
        return p_.readLine().trimmed();
    }
    void kill()
    {
        p_.kill();
        p_.waitForFinished(30000);
    }

private:
    QProcess p_;
};

// Runs the helper once while this process keeps its event loop going.
int run_once(const QString &dir, QByteArray *output)
{
    QProcess p;
    p.start(kHelper, {dir, kTitle, QStringLiteral("once")});
    if (!run_events_until([&] { return p.state() == QProcess::NotRunning; }))
        return -1;
    *output = p.readAllStandardOutput().trimmed();
    return p.exitCode();
}

QString lock_path(const QString &dir)
{
    return dir + kTitle + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".lock");
}

QString socket_path(const QString &dir)
{
    return dir + kTitle + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".sock");
}

// A client socket of our own on path, or one bound there and left behind.
class RawSocket {
public:
    RawSocket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~RawSocket() { ::close(fd_); }
    bool connect_to(const QString &path) { return ::connect(fd_, address(path), sizeof addr_) == 0; }
    bool bind_to(const QString &path) { return ::bind(fd_, address(path), sizeof addr_) == 0; }
    bool send_all(const QByteArray &bytes)
    {
        return ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    void end_writing() { ::shutdown(fd_, SHUT_WR); }
    // True once the other side has closed the connection.
    bool closed_by_peer()
    {
        char c;
        const ssize_t n = ::recv(fd_, &c, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    const sockaddr *address(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        std::memset(&addr_, 0, sizeof addr_);
        addr_.sun_family = AF_UNIX;
        std::memcpy(addr_.sun_path, name.constData(), std::min(sizeof addr_.sun_path - 1, size_t(name.size())));
        return reinterpret_cast<const sockaddr *>(&addr_);
    }

    int fd_;
    sockaddr_un addr_{};
};

// A first instance in dir that counts its activations.
struct First {
    explicit First(const QString &dir) : instance(kTitle)
    {
        instance.set_lock_dir(dir);
        instance.set_on_activate([this] { ++activations; });
    }
    SingleInstance instance;
    int activations = 0;
};

}  // namespace

TEST(SingleInstance, ASecondProcessAsksTheFirstToShowItself)
{
    test_support::ScratchDir dir;
    SingleInstance first(kTitle);
    first.set_lock_dir(dir.path());
    int activations = 0;
    first.set_on_activate([&] { ++activations; });
    ASSERT_TRUE(first.acquire());

    QByteArray out;
    EXPECT_EQ(run_once(dir.path(), &out), 1);
    EXPECT_EQ(out, QByteArray("second"));
    ASSERT_TRUE(run_events_until([&] { return activations == 1; }));

    EXPECT_EQ(run_once(dir.path(), &out), 1);
    ASSERT_TRUE(run_events_until([&] { return activations == 2; }));
}

TEST(SingleInstance, ThisProcessIsSecondWhileAnotherHoldsTheLock)
{
    test_support::ScratchDir dir;
    Holder holder(dir.path());
    ASSERT_EQ(holder.line(), QByteArray("first"));

    SingleInstance second(kTitle);
    second.set_lock_dir(dir.path());
    EXPECT_FALSE(second.acquire());
    EXPECT_EQ(holder.line(), QByteArray("activated"));
}

TEST(SingleInstance, TheFirstPlaceIsFreeAgainWhenTheHolderDies)
{
    test_support::ScratchDir dir;
    {
        Holder holder(dir.path());
        ASSERT_EQ(holder.line(), QByteArray("first"));
        holder.kill();  // SIGKILL: the lock file and socket stay behind
    }
    SingleInstance next(kTitle);
    next.set_lock_dir(dir.path());
    int activations = 0;
    next.set_on_activate([&] { ++activations; });
    ASSERT_TRUE(next.acquire());

    // The socket left behind was replaced: activation reaches the new one.
    QByteArray out;
    EXPECT_EQ(run_once(dir.path(), &out), 1);
    ASSERT_TRUE(run_events_until([&] { return activations == 1; }));
}

TEST(SingleInstance, ReleasedWhenTheFirstEnds)
{
    test_support::ScratchDir dir;
    {
        SingleInstance first(kTitle);
        first.set_lock_dir(dir.path());
        ASSERT_TRUE(first.acquire());
    }
    QByteArray out;
    EXPECT_EQ(run_once(dir.path(), &out), 0);
    EXPECT_EQ(out, QByteArray("first"));
}

TEST(SingleInstance, TitlesAndUsersAreSeparate)
{
    test_support::ScratchDir dir;
    SingleInstance a(QStringLiteral("Morvane"));
    a.set_lock_dir(dir.path());
    SingleInstance b(QStringLiteral("Other tool/../x"));
    b.set_lock_dir(dir.path());
    EXPECT_TRUE(a.acquire());
    EXPECT_TRUE(b.acquire());
    // Nothing was written outside the folder for the odd title.
    for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
}

TEST(SingleInstance, DefaultFolderIsUsable)
{
    // Without a folder of its own the instance uses the runtime folder; a
    // unique title keeps parallel test runs apart.
    SingleInstance s(QStringLiteral("morvane-test-%1").arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(s.acquire());
    EXPECT_TRUE(s.acquire());  // asking again changes nothing
}

TEST(SingleInstance, ASecondInstanceInThisProcessIsRefusedToo)
{
    // The lock belongs to the open file, not to the process.
    test_support::ScratchDir dir;
    std::optional<First> first;
    first.emplace(dir.path());
    ASSERT_TRUE(first->instance.acquire());
    SingleInstance second(kTitle);
    second.set_lock_dir(dir.path());
    EXPECT_FALSE(second.acquire());
    ASSERT_TRUE(run_events_until([&] { return first->activations == 1; }));

    // Gone with the first: the socket is removed and the lock is free again.
    first.reset();
    EXPECT_FALSE(QFile::exists(socket_path(dir.path())));
    SingleInstance third(kTitle);
    third.set_lock_dir(dir.path());
    EXPECT_TRUE(third.acquire());
}

TEST(SingleInstance, ALeftoverSocketFileDoesNotStopANewFirst)
{
    test_support::ScratchDir dir;
    {
        // A socket file nobody listens on any more, beside an unlocked lock file.
        RawSocket dead;
        ASSERT_TRUE(dead.bind_to(socket_path(dir.path())));
        dir.write(QFileInfo(lock_path(dir.path())).fileName(), "1234\nmorvane\n");
    }
    ASSERT_TRUE(QFile::exists(socket_path(dir.path())));
    First first(dir.path());
    ASSERT_TRUE(first.instance.acquire());
    QByteArray out;
    EXPECT_EQ(run_once(dir.path(), &out), 1);
    ASSERT_TRUE(run_events_until([&] { return first.activations == 1; }));
}

TEST(SingleInstance, OnlyTheActivationTextActivates)
{
    struct Case {
        const char *name;
        QByteArray text;
        bool end_writing;  // false: the peer stays connected and silent
    };
    const Case cases[] = {
        {"garbage", "hello\n", true},
        {"no newline", "activate", true},
        {"more after the text", "activate\nactivate\n", true},
        {"too long", QByteArray("activate\n") + QByteArray(4000, 'x'), true},
        {"the text, then silence", "activate\n", false},
        {"nothing, then silence", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ScratchDir dir;
        First first(dir.path());
        ASSERT_TRUE(first.instance.acquire());
        RawSocket peer;
        ASSERT_TRUE(peer.connect_to(socket_path(dir.path())));
        ASSERT_TRUE(peer.send_all(c.text));
        if (c.end_writing)
            peer.end_writing();

        if (!c.end_writing) {
            // A silent peer holds nothing up: a real second instance still gets through.
            SingleInstance second(kTitle);
            second.set_lock_dir(dir.path());
            EXPECT_FALSE(second.acquire());
            ASSERT_TRUE(run_events_until([&] { return first.activations == 1; }));
        }
        // The first closes the connection without running on_activate for it.
        ASSERT_TRUE(run_events_until([&] { return peer.closed_by_peer(); }));
        EXPECT_EQ(first.activations, c.end_writing ? 0 : 1);
    }
}

TEST(SingleInstance, TheFilesAreTheOwnersOnly)
{
    test_support::ScratchDir dir;
    const mode_t old_mask = ::umask(0);
    First first(dir.path());
    const bool acquired = first.instance.acquire();
    ::umask(old_mask);
    ASSERT_TRUE(acquired);
    for (const QString &path : {socket_path(dir.path()), lock_path(dir.path())}) {
        SCOPED_TRACE(qPrintable(path));
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    }
}

TEST(SingleInstance, ASocketPathTooLongStillLocks)
{
    test_support::ScratchDir dir;
    const QString deep = dir.path() + QString(120, QLatin1Char('d')) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(deep));
    First first(deep);
    ASSERT_TRUE(first.instance.acquire());  // first, though nobody can reach it
    EXPECT_FALSE(QFile::exists(socket_path(deep)));
    SingleInstance second(kTitle);
    second.set_lock_dir(deep);
    EXPECT_FALSE(second.acquire());
}

TEST(SingleInstance, WithoutALockFileARunningInstanceStillAnswers)
{
    test_support::ScratchDir dir;
    First first(dir.path());
    ASSERT_TRUE(first.instance.acquire());
    // The lock file cannot be opened any more (a folder stands in its place);
    // the first keeps its lock on the file it has open.
    ASSERT_TRUE(QFile::remove(lock_path(dir.path())));
    ASSERT_TRUE(QDir().mkdir(lock_path(dir.path())));

    SingleInstance second(kTitle);
    second.set_lock_dir(dir.path());
    EXPECT_FALSE(second.acquire());
    ASSERT_TRUE(run_events_until([&] { return first.activations == 1; }));
}

TEST(SingleInstance, WithoutALockFileAndNoInstanceThisOneRuns)
{
    test_support::ScratchDir dir;
    ASSERT_TRUE(QDir().mkdir(lock_path(dir.path())));
    First alone(dir.path());
    EXPECT_TRUE(alone.instance.acquire());
    // It still listens, so a later start is told about it.
    SingleInstance later(kTitle);
    later.set_lock_dir(dir.path());
    EXPECT_FALSE(later.acquire());
    ASSERT_TRUE(run_events_until([&] { return alone.activations == 1; }));
}
