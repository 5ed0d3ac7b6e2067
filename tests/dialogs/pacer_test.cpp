#include "dialogs/pacer.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The first request runs the update at once; those within the interval run
// it once more when the interval ends; a quiet spell starts over.
TEST(Pacer, RunsAtOnceThenOncePerInterval)
{
    QObject owner;
    int runs = 0;
    settings::Pacer pacer(30, [&] { ++runs; }, &owner);
    pacer.request();
    EXPECT_EQ(runs, 1);
    for (int i = 0; i < 50; ++i)
        pacer.request();
    EXPECT_EQ(runs, 1);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 2, 5000);
    // Nothing asked meanwhile: the next interval runs nothing.
    auto *interval = owner.findChild<QTimer *>();
    ASSERT_NE(interval, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!interval->isActive(), 5000);
    EXPECT_EQ(runs, 2);
    pacer.request();
    EXPECT_EQ(runs, 3);
}

TEST(Pacer, FlushAndDrop)
{
    QObject owner;
    int runs = 0;
    settings::Pacer pacer(60000, [&] { ++runs; }, &owner);
    pacer.flush();  // nothing waits
    EXPECT_EQ(runs, 0);
    pacer.request();
    pacer.request();
    pacer.flush();
    EXPECT_EQ(runs, 2);
    pacer.flush();
    EXPECT_EQ(runs, 2);
    pacer.request();  // within the interval: waits
    pacer.drop();
    pacer.flush();
    EXPECT_EQ(runs, 2);
}

}  // namespace
