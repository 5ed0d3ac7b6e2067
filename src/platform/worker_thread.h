#pragma once

// The worker-thread base: created suspended, given its priority, optionally
// freeing itself when it ends, with synchronised calls to the GUI thread and
// an end handler that runs on the GUI thread after the body.
//
// Life cycle: construct (suspended) -> set_priority / set_free_on_terminate /
// on_terminate -> resume() -> execute() runs once on the worker thread ->
// the end handler runs on the GUI thread -> the object deletes itself when
// free-on-terminate is set (deleteLater, after the end handler). The GUI
// thread never waits on a worker. A worker without free-on-terminate is
// deleted by its owner once the end handler has run.

#include <QThread>

#include <exception>
#include <functional>

namespace platform {

class WorkerThread : public QThread {
    Q_OBJECT
public:
    enum class Priority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

    WorkerThread();
    // Destroying a worker whose body still runs waits for the body (rather
    // than abort the program); free-on-terminate avoids that.
    ~WorkerThread() override;

    void set_priority(Priority p);
    Priority priority_level() const { return priority_; }
    void set_free_on_terminate(bool on) { free_on_terminate_ = on; }
    bool free_on_terminate() const { return free_on_terminate_; }
    // Runs on the GUI thread once execute() has returned (or raised). An
    // exception it raises is logged and dropped: it cannot cross the event
    // loop.
    void set_on_terminate(std::function<void()> handler) { on_terminate_ = std::move(handler); }

    // Starts the suspended thread. Calling it twice does nothing, nor does
    // calling it when the thread could not be created (create_ok() false):
    // then neither execute() nor the end handler ever runs and the creator
    // deletes the object itself.
    void resume();
    bool suspended() const { return !started_; }

    // The exception that ended execute(), if any (kept, not rethrown).
    std::exception_ptr fatal_exception() const { return fatal_; }

    // false when the worker got no thread (see ThreadFailures).
    bool create_ok() const { return create_ok_; }

protected:
    // The thread body.
    virtual void execute() = 0;
    // Runs fn on the GUI thread and waits until it has returned. On the GUI
    // thread itself it is a direct call. An exception thrown by fn is raised
    // again here, on the worker.
    void synchronize(const std::function<void()> &fn);

private:
    friend class ThreadFailures;

    void run() final;
    void finished_on_gui();

    Priority priority_ = Priority::Normal;
    bool free_on_terminate_ = false;
    bool started_ = false;
    bool create_ok_ = true;
    std::function<void()> on_terminate_;
    std::exception_ptr fatal_;
};

// Workers that get no thread, as when the system has no resources left:
// the code that makes workers owns one and hands each new worker to it;
// a test sets how many of the next ones fail. Used on one thread.
class ThreadFailures {
public:
    void fail_next(int count) { pending_ = count < 0 ? 0 : count; }
    // While failures are pending, the worker gets no thread (create_ok()
    // false) and one fewer is pending. Call before the worker is resumed.
    void apply(WorkerThread &worker)
    {
        if (pending_ <= 0)
            return;
        --pending_;
        worker.create_ok_ = false;
    }

private:
    int pending_ = 0;
};

// Starts body on a worker thread that frees itself when it ends; end runs on
// the GUI thread after body has returned. When no thread can be had, body
// and end run here, one after the other. failures (may be null) is handed
// the new worker first.
void start_worker(std::function<void()> body, std::function<void()> end, ThreadFailures *failures = nullptr);

// Who starts a window's worker: body on a worker thread, then end on the GUI
// thread (start_worker, or the program's own, which counts its workers).
using WorkerStart = std::function<void(std::function<void()> body, std::function<void()> end)>;

}  // namespace platform
