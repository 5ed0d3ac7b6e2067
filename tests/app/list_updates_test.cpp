// The browser's rows of finished files: changes are merged and applied at
// most once per interval, and at once at the end of a batch.

#include "app/list_updates.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {

TEST(ListUpdates, ChangesAreMergedIntoOneUpdatePerInterval)
{
    QList<QStringList> applied;
    QList<qint64> at;
    QElapsedTimer clock;
    clock.start();
    app::ListUpdates updates([&](const QStringList &paths) {
        applied << paths;
        at << clock.elapsed();
    });

    // Nothing pending: nothing to apply.
    updates.flush();
    EXPECT_TRUE(applied.isEmpty());

    // A burst of finished files is one update, each path once, not before
    // the interval (a coarse timer may fire up to a tenth early).
    clock.restart();
    for (int i = 0; i < 50; ++i)
        updates.files_changed({QStringLiteral("/f/%1.txt").arg(i), QStringLiteral("/f/%1.txt.mvn").arg(i)});
    updates.files_changed({QStringLiteral("/f/0.txt")});
    EXPECT_TRUE(applied.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 2000);
    EXPECT_EQ(applied[0].size(), 100);
    EXPECT_GE(at[0], app::ListUpdates::kIntervalMs * 9 / 10);
    // Nothing is left to apply later.
    EXPECT_FALSE(updates.pending());
    EXPECT_FALSE(updates.findChild<QTimer *>()->isActive());
    EXPECT_EQ(applied.size(), 1);

    // The end of a batch applies what is pending at once, and only once.
    updates.files_changed({QStringLiteral("/f/last.txt")});
    updates.flush();
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[1], QStringList{QStringLiteral("/f/last.txt")});
    // Nothing is left to apply later.
    EXPECT_FALSE(updates.pending());
    EXPECT_FALSE(updates.findChild<QTimer *>()->isActive());
    EXPECT_EQ(applied.size(), 2);
}

}  // namespace
