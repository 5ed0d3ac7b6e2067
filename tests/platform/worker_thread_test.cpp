/*
 * Checks a worker thread that is created suspended, runs its body once after resume() and then
 * reports its end on the GUI thread. The body reaches the GUI thread through synchronize, and both
 * that and the end handler depend on the event loop, so the tests keep it turning while they wait.
 * A worker either belongs to the test, which joins it with wait(), or frees itself after its end
 * handler and must not be touched afterwards. Exceptions and failed thread creation are followed
 * along the same path.
 */
#include "platform/worker_thread.h"

#include "event_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using platform_test::run_events_until;

namespace {

// Runs a given function as the thread's body. The body receives the worker itself, and the using
// line makes synchronize public here so that the function can call it.
class FnWorker : public WorkerThread {
public:
    explicit FnWorker(std::function<void(FnWorker &)> body) : body_(std::move(body)) {}
    using WorkerThread::synchronize;
    // Atomic because the worker counts while the test reads from its own thread.
    std::atomic<int> runs{0};

protected:
    void execute() override
    {
        ++runs;
        body_(*this);
    }

private:
    std::function<void(FnWorker &)> body_;
};

QThread *gui_thread()
{
    return QCoreApplication::instance()->thread();
}

// Waits for the end handler of a worker that is not freed on terminate.
void run_to_end(FnWorker &w, bool &ended)
{
    // The handler keeps a reference to ended, so the caller's variable must last until the worker
    // has ended.
    w.set_on_terminate([&ended] { ended = true; });
    w.resume();
    ASSERT_TRUE(run_events_until([&] { return ended; }));
    ASSERT_TRUE(w.wait(30000));  // the body is over; this only joins the thread
}

}  // namespace

TEST(WorkerThread, RunsNothingUntilResumed)
{
    FnWorker w([](FnWorker &) {});
    EXPECT_TRUE(w.create_ok());
    EXPECT_TRUE(w.suspended());
    // A second worker, made after it and resumed, runs to its end: the first
    // had all that time and its thread was never started at all.
    FnWorker later([](FnWorker &) {});
    bool later_ended = false;
    run_to_end(later, later_ended);
    EXPECT_EQ(later.runs.load(), 1);
    EXPECT_EQ(w.runs.load(), 0);
    EXPECT_FALSE(w.isRunning());
    EXPECT_FALSE(w.isFinished());

    bool ended = false;
    run_to_end(w, ended);
    EXPECT_FALSE(w.suspended());
    EXPECT_EQ(w.runs.load(), 1);
}

TEST(WorkerThread, ExecuteRunsOnceOnItsOwnThread)
{
    QThread *body_thread = nullptr;
    FnWorker w([&](FnWorker &) { body_thread = QThread::currentThread(); });
    bool ended = false;
    w.set_on_terminate([&] { ended = true; });
    w.resume();
    // Repeating the call must not start the body again, neither now nor after the end; the run
    // count of 1 below covers both.
    w.resume();
    ASSERT_TRUE(run_events_until([&] { return ended; }));
    w.resume();  // after the end: still nothing
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.wait(30000));
    EXPECT_EQ(w.runs.load(), 1);
    // Inside the body the current QThread is the worker object itself.
    EXPECT_EQ(body_thread, &w);
    EXPECT_NE(body_thread, gui_thread());
}

TEST(WorkerThread, AppliesItsPriority)
{
    const std::pair<WorkerThread::Priority, QThread::Priority> cases[] = {
        {WorkerThread::Priority::Normal, QThread::NormalPriority},
        {WorkerThread::Priority::Lower, QThread::LowPriority},
        {WorkerThread::Priority::Idle, QThread::IdlePriority},
        {WorkerThread::Priority::Higher, QThread::HighPriority},
    };
    for (const auto &[ours, qt] : cases) {
        QThread::Priority seen = QThread::InheritPriority;
        // The priority is read inside the body because QThread reports InheritPriority for a
        // thread that is not running. That is also the starting value of seen, so a body that
        // never ran would fail the check.
        FnWorker w([&](FnWorker &) { seen = QThread::currentThread()->priority(); });
        w.set_priority(ours);
        EXPECT_EQ(w.priority_level(), ours);
        bool ended = false;
        run_to_end(w, ended);
        EXPECT_EQ(seen, qt) << int(ours);
    }
}

TEST(WorkerThread, ResumeDoesNotWaitForTheBody)
{
    QSemaphore go;
    std::atomic<bool> released{false};
    FnWorker w([&](FnWorker &) { released = go.tryAcquire(1, 30000); });
    bool ended = false;
    w.set_on_terminate([&] { ended = true; });
    w.resume();
    // Were resume() to wait for the body, the body would have timed out.
    go.release();
    ASSERT_TRUE(run_events_until([&] { return ended; }));
    ASSERT_TRUE(w.wait(30000));
    EXPECT_TRUE(released);
}

TEST(WorkerThread, SynchronizeRunsOnTheGuiThreadAndBlocksTheWorker)
{
    QThread *sync_thread = nullptr;
    int value = 0;
    int value_after_sync = -1;
    FnWorker w([&](FnWorker &self) {
        // The worker stands still until the GUI thread has run this function. That is why value
        // can be a plain int and already reads 42 on the line after.
        self.synchronize([&] {
            sync_thread = QThread::currentThread();
            value = 42;
        });
        value_after_sync = value;
    });
    bool ended = false;
    run_to_end(w, ended);
    EXPECT_EQ(sync_thread, gui_thread());
    EXPECT_EQ(value_after_sync, 42);
}

TEST(WorkerThread, SynchronizeRaisesTheGuiSideExceptionOnTheWorker)
{
    std::string caught;
    FnWorker w([&](FnWorker &self) {
        try {
            // Thrown on the GUI thread, this comes out of synchronize on the worker. The body
            // catches it there, so it does not count as the exception that ended the worker and
            // fatal_exception() stays empty.
            self.synchronize([] { throw std::runtime_error("from the gui side"); });
        } catch (const std::runtime_error &e) {
            caught = e.what();
        }
    });
    bool ended = false;
    run_to_end(w, ended);
    EXPECT_EQ(caught, "from the gui side");
    EXPECT_FALSE(w.fatal_exception());
}

TEST(WorkerThread, EndHandlerRunsOnTheGuiThreadAfterTheBody)
{
    std::vector<std::string> order;
    std::atomic<bool> body_done{false};
    QThread *handler_thread = nullptr;
    bool body_done_in_handler = false;
    FnWorker w([&](FnWorker &) { body_done = true; });
    w.set_on_terminate([&] {
        handler_thread = QThread::currentThread();
        // Copied at the moment the handler runs: checking body_done after the wait would not show
        // which came first.
        body_done_in_handler = body_done;
        order.push_back("end");
    });
    w.resume();
    ASSERT_TRUE(run_events_until([&] { return !order.empty(); }));
    ASSERT_TRUE(w.wait(30000));
    EXPECT_EQ(handler_thread, gui_thread());
    EXPECT_TRUE(body_done_in_handler);
    EXPECT_EQ(order.size(), 1u);
}

TEST(WorkerThread, AnExceptionEndsTheBodyIsKeptAndTheEndHandlerStillRuns)
{
    bool after_throw = false;
    FnWorker w([&](FnWorker &) {
        throw std::runtime_error("disk gone");
        after_throw = true;
    });
    bool ended = false;
    bool had_exception_in_handler = false;
    w.set_on_terminate([&] {
        ended = true;
        // The exception has to be stored before the end handler is called, so that the handler can
        // tell a failure from a normal end.
        had_exception_in_handler = static_cast<bool>(w.fatal_exception());
    });
    w.resume();
    ASSERT_TRUE(run_events_until([&] { return ended; }));
    ASSERT_TRUE(w.wait(30000));
    EXPECT_FALSE(after_throw);
    EXPECT_TRUE(had_exception_in_handler);
    ASSERT_TRUE(w.fatal_exception());
    try {
        std::rethrow_exception(w.fatal_exception());
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "disk gone");
    }
}

TEST(WorkerThread, FreeOnTerminateDeletesTheObjectAfterTheEndHandler)
{
    std::vector<std::string> order;
    // No delete follows, because the worker frees itself. The QPointer turns null when that
    // happens and is the only way the test may still ask about the object.
    auto *w = new FnWorker([](FnWorker &) {});
    QPointer<FnWorker> alive(w);
    QObject::connect(w, &QObject::destroyed, [&] { order.push_back("destroyed"); });
    w->set_on_terminate([&] {
        order.push_back(alive ? "end, object alive" : "end, object gone");
    });
    w->set_free_on_terminate(true);
    EXPECT_TRUE(w->free_on_terminate());
    w->resume();
    // Waits for the object to go and not just for the handler; wait() is not called, since w may
    // no longer be used.
    ASSERT_TRUE(run_events_until([&] { return alive.isNull(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"end, object alive", "destroyed"}));
}

TEST(WorkerThread, AThreadThatCannotBeCreatedRunsNothing)
{
    ThreadFailures failures;
    // The single failure is used up by the first worker passed to apply, so failed gets it and
    // fine is created normally.
    failures.fail_next(1);
    FnWorker failed([](FnWorker &) {});
    FnWorker fine([](FnWorker &) {});
    failures.apply(failed);
    failures.apply(fine);
    EXPECT_FALSE(failed.create_ok());
    EXPECT_TRUE(fine.create_ok());

    bool failed_ended = false;
    failed.set_on_terminate([&] { failed_ended = true; });
    failed.resume();
    bool fine_ended = false;
    run_to_end(fine, fine_ended);
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.runs.load(), 0);
    EXPECT_FALSE(failed.isRunning());
    // A worker without a thread never reports an end. Code that waits for the end handler has to
    // look at create_ok() first.
    EXPECT_FALSE(failed_ended);
    EXPECT_EQ(fine.runs.load(), 1);
}

TEST(WorkerThread, ManyWorkersReportInTurn)
{
    // Several workers at once, each publishing through synchronize and
    // freeing itself: every status line arrives and every object goes.
    constexpr int kWorkers = 8;
    // Plain ints are enough: the workers never touch them directly, as each increment runs on the
    // GUI thread through synchronize, 8 * 20 = 160 in all.
    std::vector<int> lines(kWorkers, 0);
    int ended = 0;
    std::vector<QPointer<FnWorker>> alive;
    for (int i = 0; i < kWorkers; ++i) {
        // The index is captured by value because the loop changes it while earlier workers are
        // still running.
        auto *w = new FnWorker([&lines, i](FnWorker &self) {
            for (int n = 0; n < 20; ++n)
                self.synchronize([&lines, i] { ++lines[i]; });
        });
        w->set_on_terminate([&ended] { ++ended; });
        w->set_free_on_terminate(true);
        alive.emplace_back(w);
        w->resume();
    }
    // Each object goes only after its end handler has run, so once all pointers are null the count
    // in ended is complete too.
    ASSERT_TRUE(run_events_until([&] {
        for (const auto &p : alive)
            if (p)
                return false;
        return true;
    }));
    EXPECT_EQ(ended, kWorkers);
    for (int i = 0; i < kWorkers; ++i)
        EXPECT_EQ(lines[i], 20) << i;
}
