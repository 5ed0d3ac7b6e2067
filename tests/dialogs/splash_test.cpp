/*
 * Checks the splash window with and without a picture bundle, and the ways its timer stops. The
 * tests reach its label and timer by object name. Escape or a click switches the timer off and
 * closes the window, while the timer's own timeout switches it off and leaves the window up. In
 * both cases wait_for_timer() has to return.
 */
#include "dialogs/splash.h"

#include "support/controls.h"
#include "support/test_dirs.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString missing_bundle()
{
    // Static, so the folder outlives the tests and each call gives the same path. Nothing here
    // writes the file into it.
    static test_support::ScratchDir dir;
    return dir.file("mvn_res.dll");
}

TEST(Splash, WithoutTheBundleShowsTheVersionAndNoPicture)
{
    Tsplash_frm splash(nullptr, missing_bundle());
    EXPECT_EQ(control<QLabel>(&splash, "lbl_ver")->text(), "Version 4.03.01");
    EXPECT_FALSE(splash.has_picture());
    EXPECT_TRUE(splash.timer_on());
    EXPECT_EQ(control<QTimer>(&splash, "Timer1")->interval(), 3500);
    EXPECT_EQ(splash.size(), QSize(447, 221));
}

TEST(Splash, ShowsThePictureOfTheBundle)
{
#ifdef MORVANE_RESOURCE_BUNDLE
    Tsplash_frm splash(nullptr, MORVANE_RESOURCE_BUNDLE);
    EXPECT_TRUE(splash.has_picture());
    // The bundle is let go again once the picture is read.
    EXPECT_FALSE(QFile::exists(settings::splash_resource_path));
#else
    GTEST_SKIP() << "built without the resource bundle";
#endif
}

TEST(Splash, EscapeOrAClickSwitchesTheTimerOffAndCloses)
{
    struct Way {
        const char *name;
        std::function<void(Tsplash_frm &)> act;
    } ways[] = {
        {"escape", [](Tsplash_frm &s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"click", [](Tsplash_frm &s) { QTest::mouseClick(&s, Qt::LeftButton, {}, {100, 50}); }},
        {"click on version",
         [](Tsplash_frm &s) { QTest::mouseClick(control<QLabel>(&s, "lbl_ver"), Qt::LeftButton); }},
    };
    for (const Way &r : ways) {
        Tsplash_frm splash(nullptr, missing_bundle());
        splash.show();
        r.act(splash);
        EXPECT_FALSE(splash.timer_on()) << r.name;
        EXPECT_FALSE(splash.isVisible()) << r.name;
        splash.wait_for_timer();  // returns at once
    }
}

TEST(Splash, TimerOnlySwitchesItselfOff)
{
    Tsplash_frm splash(nullptr, missing_bundle());
    splash.show();
    // Stand in for the 3500 ms: fire the timer's timeout by hand.
    QTimer::singleShot(0, &splash, [&] {
        // A direct call runs the connected slots before it returns. It has to be queued ahead of
        // wait_for_timer(), which holds this test until the timer is off.
        QMetaObject::invokeMethod(control<QTimer>(&splash, "Timer1"), "timeout", Qt::DirectConnection);
    });
    splash.wait_for_timer();
    EXPECT_FALSE(splash.timer_on());
    EXPECT_TRUE(splash.isVisible());  // the main window closes it
}

}  // namespace
