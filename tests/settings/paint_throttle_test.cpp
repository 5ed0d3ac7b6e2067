#include "settings/paint_throttle.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class PaintThrottleTest : public ::testing::Test {
protected:
    QWidget top;
    QLabel *first = new QLabel("-", &top);
    QLabel *second = new QLabel("-", &top);

    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(first);
        layout->addWidget(second);
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        QCoreApplication::processEvents();
    }

    // One line per file, with a turn of the event loop after each.
    void burst(settings::PaintThrottle &throttle, int files)
    {
        for (int i = 0; i < files; ++i) {
            first->setText(QString("File %1").arg(i));
            second->setText(QString("Size %1").arg(i));
            throttle.changed();
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(PaintThrottleTest, ABurstPaintsOnceUntilTheIntervalEnds)
{
    // An interval no test run reaches: only the first change and the flush paint.
    settings::PaintThrottle throttle({first, second}, &top, 3600 * 1000);
    PaintCounter one(first), two(second);
    burst(throttle, 300);
    EXPECT_EQ(one.paints, 1);
    EXPECT_EQ(two.paints, 1);
    EXPECT_TRUE(throttle.holding());
    // The contents changed at once; only their painting waited.
    EXPECT_EQ(first->text(), "File 299");

    throttle.flush();
    QCoreApplication::processEvents();
    EXPECT_FALSE(throttle.holding());
    EXPECT_EQ(one.paints, 2);
    EXPECT_EQ(two.paints, 2);
    EXPECT_TRUE(first->updatesEnabled());
}

TEST_F(PaintThrottleTest, TheEndOfTheIntervalShowsTheLastState)
{
    settings::PaintThrottle throttle({first, second}, &top, 20);
    PaintCounter one(first);
    burst(throttle, 50);
    const int during = one.paints;
    EXPECT_GE(during, 1);
    EXPECT_LE(during, 50);
    // No more changes: the held-back state is painted when the interval ends
    // and nothing stays held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !throttle.holding(); }, 5000));
    QCoreApplication::processEvents();
    if (during < 50) {
        EXPECT_GT(one.paints, during);
    }
    EXPECT_TRUE(first->updatesEnabled());
    EXPECT_TRUE(second->updatesEnabled());

    // A single change after a quiet spell paints at once and holds nothing.
    QTest::qWait(60);
    const int before = one.paints;
    first->setText("alone");
    throttle.changed();
    QCoreApplication::processEvents();
    EXPECT_FALSE(throttle.holding());
    EXPECT_EQ(one.paints, before + 1);
}

}  // namespace
