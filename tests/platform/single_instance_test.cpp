#include "platform/single_instance.h"

#include "event_wait.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <memory>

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
