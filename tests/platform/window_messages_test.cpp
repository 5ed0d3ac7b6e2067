/*
 * Checks message passing between windows that are known only by a handle tied to an owner object.
 * A send runs the handler on the GUI thread and returns its answer, directly when the caller is
 * already there and by waiting when the caller is a worker; a post only queues the message. Tests
 * with a sending worker therefore keep the event loop turning until the worker reports that it is
 * done, and join it afterwards. Other tests end the owner at awkward moments and expect refusal or
 * silence instead of a delivery.
 */
#include "platform/window_messages.h"

#include "event_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace platform;
using platform_test::run_events_until;

namespace {

struct Received {
    unsigned msg = 0;
    quintptr wparam = 0;
    qintptr lparam = 0;
    QThread *thread = nullptr;
};

// A window stand-in that records what reaches it.
struct Recorder {
    // The window lasts as long as this object. Resetting it closes the window while the recorded
    // messages stay readable.
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    std::vector<Received> messages;
    std::vector<QByteArray> texts;
    std::vector<QByteArray> raw;
    std::vector<quintptr> senders;
    QThread *copydata_thread = nullptr;
    WindowHandle handle = 0;

    Recorder()
    {
        MessageHandlers h;
        // The handlers capture this, so a Recorder has to stay where it was built for as long as
        // its window is registered.
        h.on_message = [this](unsigned msg, quintptr w, qintptr l) -> qintptr {
            messages.push_back({msg, w, l, QThread::currentThread()});
            // Adding 1000 lets a test tell an answer from the handler apart from the 0 that a send
            // to a missing window returns.
            return static_cast<qintptr>(msg) + 1000;
        };
        h.on_copydata = [this](quintptr sender, const CopyData &d) {
            texts.push_back(d.text());
            raw.push_back(d.lpData);
            senders.push_back(sender);
            copydata_thread = QThread::currentThread();
        };
        handle = register_window(owner.get(), h);
    }
};

QThread *gui_thread()
{
    return QCoreApplication::instance()->thread();
}

}  // namespace

TEST(CopyDataEnvelope, CountsTheTerminatingZero)
{
    struct Case {
        QByteArray text;
        quint32 cb;
    };
    // The size is the text length plus one: "C" gives 2, the empty text still gives 1, and the 19
    // characters of the path message give 20.
    const Case cases[] = {{"C", 2}, {"", 1}, {"1[E]/home/ann/a.txt", 20}};
    for (const Case &c : cases) {
        const CopyData d = CopyData::from_text(c.text);
        EXPECT_EQ(d.dwData, 0u) << c.text.constData();
        EXPECT_EQ(d.cbData, c.cb) << c.text.constData();
        ASSERT_EQ(d.lpData.size(), qsizetype(c.cb));
        EXPECT_EQ(d.lpData.back(), '\0');
        EXPECT_EQ(d.text(), c.text);
    }
    const CopyData c = CopyData::from_text("C");
    // The length is given because a QByteArray made from a plain literal ends at the first zero
    // and would hold one byte here.
    EXPECT_EQ(c.lpData, QByteArray("C\0", 2));
}

TEST(CopyDataEnvelope, ReceiverReadsUpToTheFirstZero)
{
    CopyData d;
    d.lpData = QByteArray("ab\0cd\0", 6);
    // The wrong size must do no harm: text() goes by the bytes in lpData, up to a zero or, when
    // there is none, to their end.
    d.cbData = 99;  // not consulted
    EXPECT_EQ(d.text(), QByteArray("ab"));
    d.lpData = QByteArray("no zero");
    EXPECT_EQ(d.text(), QByteArray("no zero"));
}

TEST(WindowMessages, SendOnTheGuiThreadIsADirectCall)
{
    Recorder r;
    EXPECT_TRUE(is_window(r.handle));
    EXPECT_EQ(window_object(r.handle), r.owner.get());
    // The test runs on the GUI thread, so the handler is finished when this returns and no event
    // loop turn is needed before looking at the result.
    EXPECT_EQ(send_message(r.handle, WM_CLOSE_WAIT, 7, 9), qintptr(WM_CLOSE_WAIT + 1000));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].msg, WM_CLOSE_WAIT);
    EXPECT_EQ(r.messages[0].wparam, 7u);
    EXPECT_EQ(r.messages[0].lparam, 9);

    EXPECT_TRUE(send_copydata(r.handle, 0x55, "C"));
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.texts[0], QByteArray("C"));
    EXPECT_EQ(r.raw[0], QByteArray("C\0", 2));
    EXPECT_EQ(r.senders[0], 0x55u);

    // WM_COPYDATA through send_message carries the record itself.
    const CopyData d = CopyData::from_text("2[status]");
    // The lparam is the address of d, which must live until the handler has read it; a send does
    // not return before that. The answer is 1, not the number that on_message would give.
    EXPECT_EQ(send_message(r.handle, WM_COPYDATA, 3, reinterpret_cast<qintptr>(&d)), 1);
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_EQ(r.texts[1], QByteArray("2[status]"));
    EXPECT_EQ(r.senders[1], 3u);
}

TEST(WindowMessages, PostIsDeliveredLaterOnTheGuiThreadInOrder)
{
    Recorder r;
    EXPECT_TRUE(post_message(r.handle, WM_STOP_REQUESTED));
    EXPECT_TRUE(post_message(r.handle, WM_STOP_ALL));
    // Even on the GUI thread a post never calls the handler from inside itself; delivery takes a
    // turn of the event loop.
    EXPECT_TRUE(r.messages.empty());
    ASSERT_TRUE(run_events_until([&] { return r.messages.size() == 2; }));
    EXPECT_EQ(r.messages[0].msg, WM_STOP_REQUESTED);
    EXPECT_EQ(r.messages[1].msg, WM_STOP_ALL);
    EXPECT_EQ(r.messages[0].thread, gui_thread());
}

TEST(WindowMessages, PostFromAWorkerRunsOnTheGuiThread)
{
    Recorder r;
    std::atomic<bool> posted{false};
    std::thread worker([&] { posted = post_message(r.handle, WM_ENCRYPTION_FAILED); });
    // The join comes before any event is run, so a post that waited for the GUI thread would hang
    // here.
    worker.join();
    EXPECT_TRUE(posted);
    ASSERT_TRUE(run_events_until([&] { return r.messages.size() == 1; }));
    EXPECT_EQ(r.messages[0].msg, WM_ENCRYPTION_FAILED);
    EXPECT_EQ(r.messages[0].thread, gui_thread());
}

TEST(WindowMessages, CopyDataCannotBePosted)
{
    Recorder r;
    // A post returns before delivery, when the record behind the pointer could already be gone, so
    // this message is refused.
    EXPECT_FALSE(post_message(r.handle, WM_COPYDATA));
}

TEST(WindowMessages, MessagesToAClosedOrUnregisteredWindowAreDropped)
{
    // Both ways of ending a window must look the same to callers: each call reports the missing
    // window through its own false, null or 0.
    for (bool by_destruction : {true, false}) {
        SCOPED_TRACE(by_destruction ? "destroyed" : "unregistered");
        Recorder r;
        const WindowHandle h = r.handle;
        if (by_destruction)
            r.owner.reset();
        else
            unregister_window(h);
        EXPECT_FALSE(is_window(h));
        EXPECT_EQ(window_object(h), nullptr);
        EXPECT_FALSE(post_message(h, WM_STOP_ALL));
        EXPECT_EQ(send_message(h, WM_CLOSE_WAIT), 0);
        EXPECT_FALSE(send_copydata(h, 0, "C"));
        // Gives anything that was queued in spite of the refusals a chance to arrive, so that the
        // empty lists mean something.
        QCoreApplication::processEvents();
        EXPECT_TRUE(r.messages.empty());
        EXPECT_TRUE(r.texts.empty());
    }
    EXPECT_FALSE(is_window(0));
    EXPECT_EQ(send_message(0, WM_CLOSE_WAIT), 0);
}

TEST(WindowMessages, APostedMessageToAWindowClosedBeforeDeliveryIsDropped)
{
    Recorder r;
    std::vector<Received> *seen = &r.messages;
    // The window is still open, so the post is accepted. True therefore means queued, not
    // delivered: the message is lost when the owner goes before the loop turns.
    ASSERT_TRUE(post_message(r.handle, WM_STOP_ALL));
    r.owner.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen->empty());
}

TEST(WindowMessages, SendFromAWorkerRunsTheHandlerOnTheGuiThreadBeforeReturning)
{
    Recorder r;
    std::atomic<bool> done{false};
    qintptr result = 0;
    bool copied = false;
    size_t messages_when_send_returned = 0;
    size_t texts_when_copydata_returned = 0;
    // The worker writes plain variables; the main thread reads them only after the join, so they
    // need no lock. The sizes are taken right after each call to show that the handler had run
    // before the send returned.
    std::thread worker([&] {
        result = send_message(r.handle, WM_ENCRYPTION_DONE, 1, 2);
        messages_when_send_returned = r.messages.size();
        copied = send_copydata(r.handle, 0xABC, "OThe file was done");
        texts_when_copydata_returned = r.texts.size();
        done = true;
    });
    // The loop has to turn before the join: the worker is waiting for this thread to run its
    // handler, and joining first would leave each waiting for the other. The join still precedes
    // the assertion, because leaving the test with a joinable std::thread would end the process.
    const bool finished = run_events_until([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, qintptr(WM_ENCRYPTION_DONE + 1000));
    EXPECT_EQ(messages_when_send_returned, 1u);
    EXPECT_EQ(r.messages[0].thread, gui_thread());
    EXPECT_TRUE(copied);
    EXPECT_EQ(texts_when_copydata_returned, 1u);
    EXPECT_EQ(r.texts[0], QByteArray("OThe file was done"));
    EXPECT_EQ(r.senders[0], 0xABCu);
    EXPECT_EQ(r.copydata_thread, gui_thread());
}

TEST(WindowMessages, SendFromAWorkerToAWindowClosedMeanwhileReturnsWithoutDelivery)
{
    // Whether the send is already queued or not when the window goes, it must
    // come back with nothing delivered and without hanging.
    Recorder r;
    std::atomic<bool> about_to_send{false};
    std::atomic<bool> done{false};
    // Both start with the opposite of what is expected, so a value that was never written cannot
    // pass.
    qintptr result = -1;
    bool copied = true;
    std::thread worker([&] {
        about_to_send = true;
        result = send_message(r.handle, WM_CLOSE_WAIT);
        copied = send_copydata(r.handle, 0, "X");
        done = true;
    });
    // Runs no events, so nothing can be delivered before the owner is gone. Whether the send gets
    // queued before or after that is left to the scheduler.
    while (!about_to_send)
        QThread::yieldCurrentThread();
    std::vector<Received> *seen = &r.messages;
    std::vector<QByteArray> *texts = &r.texts;
    r.owner.reset();
    const bool finished = run_events_until([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(copied);
    EXPECT_TRUE(seen->empty());
    EXPECT_TRUE(texts->empty());
}

TEST(WindowMessages, AHandlerExceptionReachesTheSender)
{
    QObject owner;
    MessageHandlers h;
    h.on_message = [](unsigned, quintptr, qintptr) -> qintptr { throw std::runtime_error("boom"); };
    const WindowHandle handle = register_window(&owner, h);
    // On the GUI thread the exception simply unwinds through the direct call. From the worker
    // below it is raised on one thread and has to be carried to the other.
    EXPECT_THROW(send_message(handle, WM_USER + 1), std::runtime_error);

    std::atomic<bool> caught{false}, done{false};
    std::thread worker([&] {
        try {
            send_message(handle, WM_USER + 1);
        } catch (const std::runtime_error &) {
            caught = true;
        }
        done = true;
    });
    const bool finished = run_events_until([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(caught);
}

TEST(WindowMessages, AHandlerMaySendFurtherMessages)
{
    Recorder inner;
    QObject outer_owner;
    int outer_calls = 0;
    MessageHandlers h;
    h.on_message = [&](unsigned, quintptr, qintptr) -> qintptr {
        ++outer_calls;
        // This send starts on the GUI thread while a worker's send is still being served. It has
        // to be a direct call, since waiting for the GUI thread here would never end.
        return send_message(inner.handle, WM_DIR_CHANGE);
    };
    const WindowHandle outer = register_window(&outer_owner, h);

    std::atomic<bool> done{false};
    qintptr result = 0;
    std::thread worker([&] {
        result = send_message(outer, WM_STOP_ALL);
        done = true;
    });
    const bool finished = run_events_until([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(outer_calls, 1);
    EXPECT_EQ(result, qintptr(WM_DIR_CHANGE + 1000));
    ASSERT_EQ(inner.messages.size(), 1u);
}

TEST(WindowMessages, AWindowMayFreeItselfInItsHandler)
{
    // As a wait window does on its close message: it runs the queue once and
    // goes, inside a send from a worker.
    auto *owner = new QObject;
    int handled = 0;
    MessageHandlers h;
    // Deleting the owner ends the window while its own handler is still running, yet the 5 must
    // reach the waiting worker. The nested queue run must not deliver the same send again, which
    // is why handled has to stay at 1. The worker's second send then finds no window and gets 0.
    h.on_message = [&](unsigned, quintptr, qintptr) -> qintptr {
        ++handled;
        process_messages();
        delete owner;
        return 5;
    };
    const WindowHandle handle = register_window(owner, h);
    std::atomic<bool> done{false};
    qintptr first = 0, second = -1;
    std::thread worker([&] {
        first = send_message(handle, WM_CLOSE_WAIT);
        second = send_message(handle, WM_CLOSE_WAIT);
        done = true;
    });
    const bool finished = run_events_until([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(is_window(handle));
}

TEST(WindowMessages, FindWindowComparesClassNamesWithoutCase)
{
    Recorder a, b;
    set_window_class(a.handle, QStringLiteral("TCrypt_frm"));
    set_window_class(b.handle, QStringLiteral("Twait_frm"));
    EXPECT_EQ(find_window(QStringLiteral("tcrypt_FRM")), a.handle);
    EXPECT_EQ(find_window(QStringLiteral("TWAIT_FRM")), b.handle);
    EXPECT_EQ(find_window(QStringLiteral("Tlog_frm")), 0u);
    // The class name goes with the window, so a later search gives 0, the same as for a name that
    // was never set.
    a.owner.reset();
    EXPECT_EQ(find_window(QStringLiteral("TCrypt_frm")), 0u);
}

TEST(WindowMessages, HandlesAreNotReused)
{
    WindowHandle first;
    {
        Recorder r;
        first = r.handle;
    }
    Recorder again;
    // An old handle kept by some sender must not reach a window that was registered later.
    EXPECT_NE(again.handle, first);
    EXPECT_FALSE(is_window(first));
}
