#include "main_window_stand_in.h"
#include "platform/window_messages.h"
#include "dialogs/boxes_form.h"
#include "dialogs/message_form.h"
#include "support/controls.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window's widgets, found by name.
QTimer *Timer1(const QWidget &w) { return control<QTimer>(&w, "Timer1"); }
QLabel *lbl_heading(const QWidget &w) { return control<QLabel>(&w, "lbl_heading"); }
QLabel *lbl_st(const QWidget &w) { return control<QLabel>(&w, "lbl_st"); }
QPlainTextEdit *m1(const QWidget &w) { return control<QPlainTextEdit>(&w, "m1"); }
QPushButton *minimize_btn(const QWidget &w) { return control<QPushButton>(&w, "minimize_btn"); }
QProgressBar *pb1(const QWidget &w) { return control<QProgressBar>(&w, "pb1"); }
QProgressBar *pb2(const QWidget &w) { return control<QProgressBar>(&w, "pb2"); }
QPushButton *stop_operations_btn(const QWidget &w)
{
    return control<QPushButton>(&w, "stop_operations_btn");
}

// The window is a member of the derived class, so it is destroyed before the main widget and the
// message record in the base class that it was connected to.
class MessageForm : public MainWindowStandIn {
protected:
    Tmessage_frm window;
    int stop_requests = 0;

    void SetUp() override
    {
        // The base must run first: it registers the main widget and fills in handle, which the
        // next line passes on by value or reference to the window.
        MainWindowStandIn::SetUp();
        window.set_main_window(&main, handle, [this] { ++stop_requests; });
    }
    int stop_all_count() const { return int(std::count(received.begin(), received.end(), platform::WM_STOP_ALL)); }
};

TEST_F(MessageForm, CreatedIdle)
{
    EXPECT_EQ(window.windowTitle(), "Message");
    EXPECT_EQ(lbl_heading(window)->text(), "---");
    EXPECT_EQ(m1(window)->toPlainText(), "");
    EXPECT_EQ(lbl_st(window)->text(), "");
    EXPECT_FALSE(Timer1(window)->isActive());
    EXPECT_EQ(Timer1(window)->interval(), 200);
}

TEST_F(MessageForm, StartEnablesStopOnlyWhenAskedAndStopEnablesItAgain)
{
    // One window serves both passes, so the second start also shows that a stopped window can be
    // used again. The first pass must disable the button, and stop must enable it whatever start
    // was given.
    for (bool enable : {false, true}) {
        // The bar is moved to 7 of 10 beforehand, so that the 0 expected after start proves a
        // reset and not just an untouched bar.
        pb1(window)->setRange(0, 10);
        pb1(window)->setValue(7);
        window.start(enable);
        EXPECT_EQ(pb1(window)->value(), 0);
        EXPECT_TRUE(Timer1(window)->isActive());
        EXPECT_EQ(stop_operations_btn(window)->isEnabled(), enable);
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);

        lbl_st(window)->setText("busy");
        pb2(window)->setValue(40);
        window.stop();
        EXPECT_FALSE(Timer1(window)->isActive());
        EXPECT_EQ(pb2(window)->value(), 0);
        EXPECT_EQ(lbl_st(window)->text(), "");
        EXPECT_TRUE(stop_operations_btn(window)->isEnabled());
        EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

TEST_F(MessageForm, StopPostsStopAllOncePerClick)
{
    window.show();
    window.start(true);
    QTest::mouseClick(stop_operations_btn(window), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(stop_requests, 1);
    EXPECT_EQ(stop_all_count(), 1);
    EXPECT_EQ(m1(window)->toPlainText(), "REQUESTED TO STOP OPERATION.");
    EXPECT_FALSE(Timer1(window)->isActive());

    // The button still works after the first stop, although the timer no longer runs. Requests are
    // not merged: a second click raises both counts to 2 and adds a second line to the memo.
    QTest::mouseClick(stop_operations_btn(window), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(stop_requests, 2);
    EXPECT_EQ(stop_all_count(), 2);
    EXPECT_EQ(m1(window)->toPlainText(),
              "REQUESTED TO STOP OPERATION.\nREQUESTED TO STOP OPERATION.");
}

TEST_F(MessageForm, StartedWithoutStopCannotBeStopped)
{
    window.show();
    window.start(false);
    // A disabled button emits no click, so neither the callback nor the message may appear.
    QTest::mouseClick(stop_operations_btn(window), Qt::LeftButton);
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
        stop_operations_btn(window),
        [&] {
            shown_when_queue_ran = lbl_st(window)->text();
            stop_operations_btn(window)->click();
        },
        Qt::QueuedConnection);
    // The queued click has not run yet at this point, so the count of 1 found below must come from
    // update_lbl_st running the queue itself.
    ASSERT_EQ(stop_requests, 0);
    window.update_lbl_st("Moving: a.txt");
    EXPECT_EQ(shown_when_queue_ran, "Moving: a.txt");
    EXPECT_EQ(stop_requests, 1);
}

TEST_F(MessageForm, CloseStopsAndHides)
{
    window.show();
    // Starting with false disables Stop, so finding the button enabled after the close shows that
    // closing went through the same reset as stop.
    window.start(false);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(Timer1(window)->isActive());
    EXPECT_TRUE(stop_operations_btn(window)->isEnabled());
}

TEST_F(MessageForm, MinimizeClosesTheProgressGrid)
{
    Tboxes_frm grid;
    window.set_boxes(&grid);
    grid.handle_command("I50");
    // Both windows are shown first, so that the grid being hidden and the main window being
    // minimized are changes made by the click.
    grid.show();
    main.show();
    QTest::mouseClick(minimize_btn(window), Qt::LeftButton);
    EXPECT_FALSE(grid.isVisible());
    EXPECT_EQ(grid.grid().filled_count(), 0);
    EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
}

}  // namespace
