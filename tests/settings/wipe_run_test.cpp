// The interactive wipe a window starts: its passes come from the program's
// settings, its lines go to the status memo it is handed.

#include "settings/wipe_run.h"

#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

TEST(InteractiveWipe, TakesThePassesOfTheSettingsAndWritesToTheStatusMemo)
{
    struct Case {
        int stored;
        int passes;
    };
    // A stored count of 0 still has to give one pass.
    const Case cases[] = {{3, 3}, {1, 1}, {0, 1}};
    QStringList memo;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        memo.clear();
        settings::ProgramSettings program;
        program.set(&settings::MainSettings::wipe_loop, c.stored);
        test_support::ScratchDir dir;
        const QString path = dir.write("doc.txt", "secret");
        int steps = 0;
        // Both callbacks capture locals by reference, so memo and steps must outlive the run.
        const engine::WipeRun run = settings::interactive_wipe(
            program, [&memo](const QString &line) { memo.append(line); }, [&steps] { ++steps; });
        EXPECT_EQ(run.passes, c.passes);
        const engine::FileWipe wipe = wipe_file(path, run);
        EXPECT_EQ(wipe.code, 0);
        EXPECT_TRUE(wipe.outcome.boxes.isEmpty());
        EXPECT_GE(steps, c.passes);
        // Three passes give five lines: one ahead of the passes, one for each pass and one after
        // them. The last pass is then at index 3, "Wipe pass:3 of 3#", where the single arg()
        // fills both %1 markers.
        EXPECT_EQ(memo.size(), c.passes + 2);
        EXPECT_EQ(memo.value(c.passes), QStringLiteral("Wipe pass:%1 of %1#").arg(c.passes));
        EXPECT_FALSE(QFile::exists(path));
    }
}

}  // namespace
