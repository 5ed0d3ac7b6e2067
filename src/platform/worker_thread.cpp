#include "platform/worker_thread.h"

#include "platform/window_messages.h"

#include <QCoreApplication>

namespace platform {

namespace {

QThread::Priority qt_priority(WorkerThread::Priority p)
{
    switch (p) {
    case WorkerThread::Priority::Idle: return QThread::IdlePriority;
    case WorkerThread::Priority::Lowest: return QThread::LowestPriority;
    case WorkerThread::Priority::Lower: return QThread::LowPriority;
    case WorkerThread::Priority::Normal: return QThread::NormalPriority;
    case WorkerThread::Priority::Higher: return QThread::HighPriority;
    case WorkerThread::Priority::Highest: return QThread::HighestPriority;
    case WorkerThread::Priority::TimeCritical: return QThread::TimeCriticalPriority;
    }
    return QThread::NormalPriority;
}

}  // namespace

WorkerThread::WorkerThread()
{
    // The end handler must run on the GUI thread whoever created the worker.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    // finished() is emitted on the worker thread; the queued connection puts
    // the end handler on the GUI thread after the body has returned.
    connect(this, &QThread::finished, this, &WorkerThread::finished_on_gui, Qt::QueuedConnection);
}

WorkerThread::~WorkerThread()
{
    // Deleting a running QThread aborts the program. A worker is freed after
    // its end handler, when its thread is done or just leaving; only a worker
    // destroyed by mistake while its body still runs is waited for here.
    if (isRunning())
        wait();
}

void WorkerThread::set_priority(Priority p)
{
    priority_ = p;
    if (isRunning())
        setPriority(qt_priority(p));
}

void WorkerThread::resume()
{
    if (started_ || !create_ok_)
        return;
    started_ = true;
    start(qt_priority(priority_));
}

void WorkerThread::run()
{
    try {
        execute();
    } catch (...) {
        fatal_ = std::current_exception();
    }
}

void WorkerThread::synchronize(const std::function<void()> &fn)
{
    run_on_gui_blocking(fn);
}

void WorkerThread::finished_on_gui()
{
    if (on_terminate_) {
        try {
            on_terminate_();
        } catch (const std::exception &e) {
            qCritical("platform: a worker's end handler raised: %s", e.what());
        } catch (...) {
            qCritical("platform: a worker's end handler raised");
        }
    }
    if (free_on_terminate_)
        deleteLater();
}

namespace {

class BodyThread : public WorkerThread {
public:
    explicit BodyThread(std::function<void()> body) : body_(std::move(body)) {}

protected:
    void execute() override { body_(); }

private:
    std::function<void()> body_;
};

}  // namespace

void start_worker(std::function<void()> body, std::function<void()> end, ThreadFailures *failures)
{
    auto *worker = new BodyThread(body);
    if (failures)
        failures->apply(*worker);
    if (!worker->create_ok()) {
        delete worker;
        body();
        end();
        return;
    }
    worker->set_free_on_terminate(true);
    worker->set_on_terminate(std::move(end));
    worker->resume();
}

}  // namespace platform
