#include "main_window_stand_in.h"
#include "platform/window_messages.h"
#include "settings/boxes_form.h"
#include "settings/message_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class MessageForm : public MainWindowStandIn {
protected:
    Tmessage_frm window;
    int stop_requests = 0;

    void SetUp() override
    {
        // main and handle come from the base class, so its set-up runs before the window is bound
        // to them.
        MainWindowStandIn::SetUp();
        window.set_main_window(&main, handle, [this] { ++stop_requests; });
    }
    // Totals since the start of the test, so two clicks give 1 and then 2.
    int stop_all_count() const { return int(std::count(received.begin(), received.end(), platform::WM_STOP_ALL)); }
};

TEST_F(MessageForm, CreatedIdle)
{
    EXPECT_EQ(window.windowTitle(), "Message");
    EXPECT_EQ(window.findChild<QLabel *>("lbl_heading")->text(), "---");
    EXPECT_EQ(window.findChild<QPlainTextEdit *>("m1")->toPlainText(), "");
    EXPECT_EQ(window.findChild<QLabel *>("lbl_st")->text(), "");
    EXPECT_FALSE(window.findChild<QTimer *>("Timer1")->isActive());
    // QTimer counts in milliseconds, so a running timer fires five times a second.
    EXPECT_EQ(window.findChild<QTimer *>("Timer1")->interval(), 200);
}

TEST_F(MessageForm, StartEnablesStopOnlyWhenAskedAndStopEnablesItAgain)
{
    // Both rounds use one window. After start(false) the button is disabled, so the check after
    // stop() shows it being enabled again.
    for (bool enable : {false, true}) {
        // The bar is moved to 7 of 10 so that its return to 0 can only come from start().
        window.findChild<QProgressBar *>("pb1")->setRange(0, 10);
        window.findChild<QProgressBar *>("pb1")->setValue(7);
        window.start(enable);
        EXPECT_EQ(window.findChild<QProgressBar *>("pb1")->value(), 0);
        EXPECT_TRUE(window.findChild<QTimer *>("Timer1")->isActive());
        EXPECT_EQ(window.findChild<QPushButton *>("stop_operations_btn")->isEnabled(), enable);
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);

        window.findChild<QLabel *>("lbl_st")->setText("busy");
        window.findChild<QProgressBar *>("pb2")->setValue(40);
        window.stop();
        EXPECT_FALSE(window.findChild<QTimer *>("Timer1")->isActive());
        EXPECT_EQ(window.findChild<QProgressBar *>("pb2")->value(), 0);
        EXPECT_EQ(window.findChild<QLabel *>("lbl_st")->text(), "");
        EXPECT_TRUE(window.findChild<QPushButton *>("stop_operations_btn")->isEnabled());
        EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

TEST_F(MessageForm, StopPostsStopAllOncePerClick)
{
    window.show();
    window.start(true);
    QTest::mouseClick(window.findChild<QPushButton *>("stop_operations_btn"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(stop_requests, 1);
    EXPECT_EQ(stop_all_count(), 1);
    EXPECT_EQ(window.findChild<QPlainTextEdit *>("m1")->toPlainText(), "REQUESTED TO STOP OPERATION.");
    EXPECT_FALSE(window.findChild<QTimer *>("Timer1")->isActive());

    // The first click left the button enabled, so the second is accepted and adds its own line to
    // m1.
    QTest::mouseClick(window.findChild<QPushButton *>("stop_operations_btn"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(stop_requests, 2);
    EXPECT_EQ(stop_all_count(), 2);
    EXPECT_EQ(window.findChild<QPlainTextEdit *>("m1")->toPlainText(),
              "REQUESTED TO STOP OPERATION.\nREQUESTED TO STOP OPERATION.");
}

TEST_F(MessageForm, StartedWithoutStopCannotBeStopped)
{
    window.show();
    window.start(false);
    // A disabled button ignores the click, so neither path is taken.
    QTest::mouseClick(window.findChild<QPushButton *>("stop_operations_btn"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(stop_all_count(), 0);
    EXPECT_EQ(stop_requests, 0);
}

// The status line is for long work on the main thread: the new text shows
// at once, and what waits in the queue (a click on Stop) is handled before
// the caller's loop goes on, without the caller running the event loop.
TEST_F(MessageForm, UpdateStatusLineShowsAtOnce)
{
    window.show();
    window.start(true);
    QString shown_when_queue_ran;
    QMetaObject::invokeMethod(
        window.findChild<QPushButton *>("stop_operations_btn"),
        [&] {
            shown_when_queue_ran = window.findChild<QLabel *>("lbl_st")->text();
            window.findChild<QPushButton *>("stop_operations_btn")->click();
        },
        Qt::QueuedConnection);
    // Queuing the lambda runs nothing yet; it has to run inside update_lbl_st() below.
    ASSERT_EQ(stop_requests, 0);
    window.update_lbl_st("Moving: a.txt");
    EXPECT_EQ(shown_when_queue_ran, "Moving: a.txt");
    EXPECT_EQ(stop_requests, 1);
}

TEST_F(MessageForm, CloseStopsAndHides)
{
    window.show();
    // Started with false, the button is disabled, so finding it enabled at the end shows that
    // closing did what stop() does to it.
    window.start(false);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.findChild<QTimer *>("Timer1")->isActive());
    EXPECT_TRUE(window.findChild<QPushButton *>("stop_operations_btn")->isEnabled());
}

TEST_F(MessageForm, MinimizeClosesTheProgressGrid)
{
    Tboxes_frm grid;
    window.set_boxes(&grid);
    grid.handle_command("I50");
    grid.show();
    main.show();
    QTest::mouseClick(window.findChild<QPushButton *>("minimize_btn"), Qt::LeftButton);
    EXPECT_FALSE(grid.isVisible());
    EXPECT_EQ(grid.grid().filled_count(), 0);
    EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
}

}  // namespace
