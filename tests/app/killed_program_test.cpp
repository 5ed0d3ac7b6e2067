// The real program killed as an output is about to take its name, with the
// unnamed files of its folder refused or allowed: what the kill leaves is
// gone after the next start.

#include "engine/engine_test_support.h"
#include "program_fixture.h"
#include "support/output_syscalls.h"

#include <QDirIterator>

namespace {

using test_support::KillAt;
using test_support::OutputSyscallFilter;

class KilledProgramTest : public program_test::ProgramFixture {
protected:
    // Runs the program under filter until the filter kills it.
    void run_killed(const OutputSyscallFilter &filter, const QStringList &args, const QStringList &script)
    {
        child_setup = [&filter] {
            if (!filter.install())
                ::_exit(99);
        };
        auto p = start(args, script, QStringLiteral("killed"));
        ASSERT_TRUE(p->waitForFinished(300000));
        child_setup = {};
        ASSERT_EQ(p->exitStatus(), QProcess::CrashExit) << "exit code " << p->exitCode();
    }

    // The parts of unfinished outputs anywhere under the test's root.
    QStringList parts() const
    {
        QStringList found;
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName().startsWith(QStringLiteral("~@~mvn")))
                found << path;
        }
        return found;
    }

    // Starts the program again and lets it end.
    void next_start()
    {
        int code = -1;
        const QStringList t = run({}, {QStringLiteral("close-when-idle")}, &code, QStringLiteral("next"));
        EXPECT_EQ(code, 0) << t.join('\n').toStdString();
    }
};

// A first run (no settings folder yet) on a folder without unnamed files,
// killed as its decryption's output takes its name: the whole plaintext
// waits in a listed part, which the next start wipes.
TEST_F(KilledProgramTest, FirstRunDecryptionLeavesNothingAfterTheNextStart)
{
    ASSERT_TRUE(QDir(root.path() + QStringLiteral("cfg")).removeRecursively());
    const QByteArray plain = engine_test::pattern_bytes(3 << 20, 5);
    engine_test::Crafted c;
    c.content = plain;
    c.stored_name = "big.bin";
    c.password = "pw-Secret-123";
    const QString box = engine_test::write_container(data(QStringLiteral("big.bin.mvn")), c);
    const OutputSyscallFilter filter(true, KillAt::rename_no_replace);
    run_killed(filter, {QStringLiteral("d"), box},
               {QStringLiteral("reply pw-Secret-123"), QStringLiteral("close-when-idle")});
    const QStringList left = parts();
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_EQ(QFileInfo(left[0]).absolutePath() + QLatin1Char('/'), data());
    EXPECT_EQ(test_support::ScratchDir::read(left[0]), plain) << "killed with the whole plaintext";

    next_start();
    EXPECT_TRUE(parts().isEmpty()) << parts().join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("big.bin"))));
    EXPECT_TRUE(QFile::exists(box)) << "the container stays while its output is not done";
}

// A replacing output (the first start's settings and desktop files) killed
// between the link of its part and the rename over its target.
TEST_F(KilledProgramTest, ReplacingOutputKilledBeforeItsRenameLeavesNothingAfterTheNextStart)
{
    const OutputSyscallFilter filter(false, KillAt::rename_replacing);
    run_killed(filter, {}, {QStringLiteral("close-when-idle")});
    ASSERT_FALSE(parts().isEmpty()) << "killed at a rename that was not an output's";
    next_start();
    EXPECT_TRUE(parts().isEmpty()) << parts().join(' ').toStdString();
}

}  // namespace
