/*
 * Checks the tip texts and the window that pages through them. Tips are numbered 1 to 47 and wrap
 * at both ends; 0 and 48 give an empty text. The window test repeats the wrap through the two
 * buttons and compares the label with the text of the current number.
 */
#include "dialogs/tips_frm.h"
#include "support/controls.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Tips, WrapAround)
{
    struct Case {
        int from, next, previous;
    } cases[] = {{1, 2, 47}, {2, 3, 1}, {46, 47, 45}, {47, 1, 46}};
    for (const Case &c : cases) {
        EXPECT_EQ(settings::next_tip(c.from), c.next) << c.from;
        EXPECT_EQ(settings::previous_tip(c.from), c.previous) << c.from;
    }
}

TEST(Tips, FortySevenTextsWithTheGivenOnes)
{
    for (int n = 1; n <= settings::tip_count; ++n)
        EXPECT_FALSE(settings::tip_text(n).isEmpty()) << n;
    EXPECT_EQ(settings::tip_text(0), "");
    EXPECT_EQ(settings::tip_text(48), "");
    EXPECT_EQ(settings::tip_text(14), "Pressing F3 you may copy a file to new location.");
    EXPECT_EQ(settings::tip_text(27), "Have you noticed that the application can also play MP3s!");
    EXPECT_TRUE(settings::tip_text(13).startsWith("Pressing F4 you may move a file to a new location."));
}

TEST(TipsWindow, ButtonsStepThroughTheTipsAndEscapeFrees)
{
    // QPointer turns null when the window is destroyed, which is how the last check sees that it
    // freed itself.
    QPointer<Ttip_frm> tips = new Ttip_frm;
    tips->show();
    EXPECT_EQ(tips->windowTitle(), "Tips");
    EXPECT_EQ(control<QLabel>(tips, "Label4")->text(), "[0]Morvane Tip");
    ASSERT_GE(tips->current_tip(), 1);
    ASSERT_LE(tips->current_tip(), 47);
    EXPECT_EQ(control<QLabel>(tips, "lbl_tip")->text(), settings::tip_text(tips->current_tip()));

    tips->show_tip_number(47);
    QTest::mouseClick(control<QPushButton>(tips, "next_tip"), Qt::LeftButton);
    EXPECT_EQ(tips->current_tip(), 1);
    EXPECT_EQ(control<QLabel>(tips, "lbl_tip")->text(), settings::tip_text(1));
    QTest::mouseClick(control<QPushButton>(tips, "prev_tip"), Qt::LeftButton);
    EXPECT_EQ(tips->current_tip(), 47);
    EXPECT_EQ(control<QLabel>(tips, "lbl_tip")->text(), settings::tip_text(47));

    // Sent to a button and not to the window, so Escape must also work while a child has the key.
    QTest::keyClick(control<QPushButton>(tips, "next_tip"), Qt::Key_Escape);
    // No event loop runs here, so the deferred delete is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tips.isNull());
}

}  // namespace
