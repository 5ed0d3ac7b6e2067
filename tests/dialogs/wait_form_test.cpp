/*
 * Checks the wait window that a worker drives by messages: texts fill its three lines, and a close
 * message ends the wait. That message releases a shared latch, and the window then frees itself a
 * little later from the event loop. Whatever waits is therefore tied to the latch and not to the
 * window. The tests hold their own share of the latch and a QPointer to the window, and turn the
 * loop before they expect either to have moved on.
 */
#include "main_window_stand_in.h"
#include "platform/prompter.h"
#include "platform/window_messages.h"
#include "dialogs/log_form.h"
#include "dialogs/text_commands.h"
#include "dialogs/wait_form.h"
#include "support/controls.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The window's widgets, found by name.
QLabel *Label1(const QWidget &w) { return control<QLabel>(&w, "Label1"); }
QLabel *Label2(const QWidget &w) { return control<QLabel>(&w, "Label2"); }
QPushButton *Stop_btn(const QWidget &w) { return control<QPushButton>(&w, "Stop_btn"); }
QTimer *Timer1(const QWidget &w) { return control<QTimer>(&w, "Timer1"); }
QLabel *lbl_f_sz(const QWidget &w) { return control<QLabel>(&w, "lbl_f_sz"); }
QLabel *lbl_oper(const QWidget &w) { return control<QLabel>(&w, "lbl_oper"); }
QLabel *lbl_status(const QWidget &w) { return control<QLabel>(&w, "lbl_status"); }
QPushButton *minimize_btn(const QWidget &w) { return control<QPushButton>(&w, "minimize_btn"); }

using settings::WaitCommand;
using settings::WaitLatch;

TEST(WaitCommand, Lines)
{
    // The first character picks the line and is cut off; the rest stays as it is, so "3 Size:
    // 1,234" keeps its leading blank. "1" alone is still a command, with an empty text, while an
    // unknown first character drops the whole text.
    struct Case {
        const char *text;
        WaitCommand::Line line;
        const char *argument;
    } cases[] = {
        {"1Encrypting. File: a.txt", WaitCommand::Line::Operation, "Encrypting. File: a.txt"},
        {"2[Checking password]", WaitCommand::Line::Status, "[Checking password]"},
        {"3 Size: 1,234", WaitCommand::Line::Size, " Size: 1,234"},
        {"1", WaitCommand::Line::Operation, ""},
        {"4four", WaitCommand::Line::None, ""},
        {"X", WaitCommand::Line::None, ""},
        {"", WaitCommand::Line::None, ""},
    };
    for (const Case &c : cases) {
        const WaitCommand w = settings::parse_wait_command(c.text);
        EXPECT_EQ(w.line, c.line) << c.text;
        // A null and an empty QString compare equal, so rows without an argument accept either.
        EXPECT_EQ(w.text, QString(c.argument)) << c.text;
    }
}

// What waits on a latch runs once, from the event loop after the release:
// handed before or after it, never inside the handler that releases it, and
// never once its context is gone.
TEST(WaitLatch, WaitingWorkRunsOnceFromTheLoopAfterTheRelease)
{
    QObject context;
    auto gone = std::make_unique<QObject>();
    WaitLatch latch;
    QStringList ran;
    latch.then(&context, [&] { ran << QStringLiteral("before"); });
    latch.then(gone.get(), [&] { ran << QStringLiteral("gone"); });
    // Turning the loop must run nothing as long as the latch is held.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());
    latch.release();
    // A second release must not queue the waiting work again.
    latch.release();
    // The context dies after the release but before the loop turns, so work that was already due
    // has to be dropped.
    gone.reset();
    EXPECT_TRUE(ran.isEmpty());
    latch.then(&context, [&] { ran << QStringLiteral("after"); });
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
    // One more turn gives a repeated or a "gone" entry the chance to show up before the exact
    // comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    EXPECT_TRUE(latch.released());
}

class WaitWindow : public MainWindowStandIn {
protected:
    QPointer<Twait_frm> window;
    // Shared ownership keeps the latch readable after the window has freed itself.
    std::shared_ptr<WaitLatch> latch;

    void SetUp() override
    {
        MainWindowStandIn::SetUp();
        window = new Twait_frm(&main);
        window->set_main_window(&main);
        latch = window->latch();
    }
    void TearDown() override
    {
        // The pointer is null when the window has already freed itself, and deleting null does
        // nothing.
        delete window.data();
    }
    // Lets deferred deletes run.
    static void settle()
    {
        // processEvents() alone may leave deferred deletes waiting when no outer loop runs, so
        // they are sent explicitly first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

TEST_F(WaitWindow, WorkerTextsSetTheLines)
{
    window->start();
    EXPECT_EQ(lbl_oper(*window)->text(), "-");
    EXPECT_TRUE(Timer1(*window)->isActive());
    // The texts go to the handle and take effect before each send returns, so the labels can be
    // read without turning the loop.
    const platform::WindowHandle h = window->handle();
    platform::send_copydata(h, 7, "1Encrypting. File: a.txt");
    platform::send_copydata(h, 7, "2[Encrypting]");
    platform::send_copydata(h, 7, "3 Size: 2,048");
    EXPECT_EQ(lbl_oper(*window)->text(), "Encrypting. File: a.txt");
    EXPECT_EQ(lbl_status(*window)->text(), "[Encrypting]");
    EXPECT_EQ(lbl_f_sz(*window)->text(), " Size: 2,048");
    // An empty text and unknown first characters must leave all three lines as they were.
    for (const char *ignored : {"", "9nine", "Xx"})
        platform::send_copydata(h, 7, ignored);
    EXPECT_EQ(lbl_oper(*window)->text(), "Encrypting. File: a.txt");
    EXPECT_EQ(lbl_status(*window)->text(), "[Encrypting]");
    EXPECT_EQ(lbl_f_sz(*window)->text(), " Size: 2,048");
    window->stop();
    EXPECT_FALSE(Timer1(*window)->isActive());
    EXPECT_EQ(lbl_status(*window)->text(), "-");
}

// A batch's window: the texts of file after file show at most once per
// interval, the last one winning; ending the batch shows what waits.
TEST_F(WaitWindow, BatchLinesArePaced)
{
    window->set_kept_open(true);
    window->show();
    const platform::WindowHandle h = window->handle();
    platform::send_copydata(h, 7, "1Encrypting. File: a.txt");
    EXPECT_EQ(lbl_oper(*window)->text(), "Encrypting. File: a.txt");
    // The loop is not turned between these sends, so no interval can end and the label must still
    // show a.txt.
    for (const char *name : {"b.txt", "c.txt", "d.txt"})
        platform::send_copydata(h, 7, QByteArray("1Encrypting. File: ") + name);
    platform::send_copydata(h, 7, "2[Encrypting]");
    EXPECT_EQ(lbl_oper(*window)->text(), "Encrypting. File: a.txt");
    // Waiting texts for one line replace each other: b.txt and c.txt give way to d.txt. The status
    // text waits separately and is not lost to them.
    QTRY_COMPARE_WITH_TIMEOUT(lbl_oper(*window)->text(), QString("Encrypting. File: d.txt"), 5000);
    EXPECT_EQ(lbl_status(*window)->text(), "[Encrypting]");

    platform::send_copydata(h, 7, "3 Size: 1");
    platform::send_copydata(h, 7, "3 Size: 2");
    // Ending the batch has to write the waiting text itself, as the loop does not turn before the
    // check.
    window->set_kept_open(false);
    EXPECT_EQ(lbl_f_sz(*window)->text(), " Size: 2");
}

TEST_F(WaitWindow, WorkerEndedBeforeTheWaitBegan)
{
    // Taken now, because the window cannot be asked for it once it is gone.
    const platform::WindowHandle h = window->handle();
    platform::send_message(h, platform::WM_CLOSE_WAIT);
    platform::send_message(h, platform::WM_CLOSE_WAIT);  // a second one changes nothing
    // The window closes once the loop has turned with its closing line.
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
    settle();
    EXPECT_TRUE(latch->released());
    EXPECT_TRUE(window.isNull());  // closed and freed
    EXPECT_FALSE(platform::is_window(h));
    bool ended = false;
    // The window pointer is null by now; the released latch alone tells the call that there is
    // nothing to wait for.
    settings::show_wait_window(window, latch, {10, 10}, &main, [&] { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));  // goes on at once
    // Nothing is left on screen or blocking the other windows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && qobject_cast<Twait_frm *>(top)) << top->objectName().toStdString();
}

TEST_F(WaitWindow, WorkerThreadEndsTheWaitExactlyOnce)
{
    // Holds the worker back until the window has been seen on screen; otherwise the wait could end
    // before it was shown.
    QSemaphore waiting;
    const platform::WindowHandle h = window->handle();
    QThread *worker = QThread::create([&] {
        waiting.acquire();
        platform::send_copydata(h, 1, "1Decrypting. File: b.mvn");
        platform::send_message(h, platform::WM_CLOSE_WAIT);
        platform::send_message(h, platform::WM_CLOSE_WAIT);
    });
    worker->start();
    bool shown_while_waiting = false;
    // Queued before the wait starts, so it runs in the first turns of the loop, notes the window's
    // state and lets the worker go.
    QTimer::singleShot(0, [&] {
        shown_while_waiting = window && window->isVisible() && window->isModal();
        waiting.release();
    });
    int waits_ended = 0;
    settings::show_wait_window(window, latch, {20, 30}, &main, [&] { ++waits_ended; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return waits_ended > 0; }, 30000));
    // The worker's second send needs the GUI thread to answer it.
    while (!worker->isFinished())
        QCoreApplication::processEvents();
    // Deleting a QThread that is still running aborts the program, so the thread is joined first.
    worker->wait();
    delete worker;
    // Gives a second end of the wait time to arrive before the count is compared with 1.
    settle();
    EXPECT_TRUE(shown_while_waiting);
    EXPECT_EQ(waits_ended, 1);
    EXPECT_TRUE(latch->released());
    EXPECT_TRUE(window.isNull());
}

TEST_F(WaitWindow, HidingMinimisingOrClosingByHandDoNotEndTheWait)
{
    platform::ScriptedPrompter prompter;
    Tlog_frm log(prompter);
    // The window from SetUp() knows no log window, so it is replaced by one that does. The latch
    // must be fetched again too, since the old one belongs to the deleted window.
    delete window.data();
    window = new Twait_frm(&main, &log);
    window->set_main_window(&main);
    latch = window->latch();
    log.show();
    main.show();
    // Starts at the value that fails the test, so a handler that never ran cannot pass unnoticed.
    bool released_after_hand_paths = true;
    bool log_hidden = false, main_minimized = false, still_open = false;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(minimize_btn(*window), Qt::LeftButton);
        log_hidden = !log.isVisible();
        main_minimized = main.windowState() & Qt::WindowMinimized;
        window->show();
        window->hide();
        window->close();
        // If close() had queued a delete, it would happen here and still_open would turn out
        // false.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        still_open = !window.isNull();
        released_after_hand_paths = latch->released();
        // Posted and not sent, so the window handles it after this handler has returned. This is
        // what ends the wait; the steps above must not.
        if (window)
            platform::post_message(window->handle(), platform::WM_CLOSE_WAIT);
    });
    bool ended = false;
    settings::show_wait_window(window, latch, {0, 0}, &main, [&] { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
    settle();
    EXPECT_TRUE(log_hidden);
    EXPECT_TRUE(main_minimized);
    EXPECT_TRUE(still_open);
    EXPECT_FALSE(released_after_hand_paths);
    EXPECT_TRUE(latch->released());
    EXPECT_TRUE(window.isNull());
}

TEST_F(WaitWindow, ClosingMessageShowsItsLineFirst)
{
    QString seen;
    window->show();
    // The line is set before the window goes; read it from the handler's
    // own message-loop turn.
    QTimer::singleShot(0, [&] {
        if (window)
            seen = lbl_oper(*window)->text();
    });
    // The reader above is queued before this send, so it runs while the closing line is set and
    // the window still exists.
    platform::send_message(window->handle(), platform::WM_CLOSE_WAIT);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
    EXPECT_EQ(seen, "Received message to close");
}

TEST_F(WaitWindow, StopPostsOnceAndShowsTheNotice)
{
    window->set_stop_target(handle);
    window->show();
    EXPECT_FALSE(Label1(*window)->isVisible());
    QTest::mouseClick(Stop_btn(*window), Qt::LeftButton);
    QTest::mouseClick(Stop_btn(*window), Qt::LeftButton);
    // The stop message is posted, so it reaches the receiver when the loop turns.
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(received.begin(), received.end(), platform::WM_STOP_REQUESTED), 1);
    EXPECT_TRUE(Label1(*window)->isVisible());
    EXPECT_TRUE(Label2(*window)->isVisible());
    EXPECT_FALSE(Stop_btn(*window)->isEnabled());
    EXPECT_FALSE(latch->released());  // the worker goes on; so does the wait
}

}  // namespace
