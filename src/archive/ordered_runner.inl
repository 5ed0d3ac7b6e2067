// run_ordered: jobs on worker threads, results consumed in order.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace archive {

namespace ordered_detail {

// The state that run_ordered's workers and its consumer share.
template <class R>
class Run {
public:
    Run(std::size_t count, std::size_t threads, const std::function<R(std::size_t, std::size_t)> &produce,
        const OrderedPlan<R> &plan)
        : count_(count), window_(plan.ahead ? plan.ahead : threads * 3), produce_(produce), plan_(plan),
          ready_(window_), failures_(window_), started_(count, 0)
    {
    }

    // Worker number worker: starts jobs until none is left or the run stops.
    void work(std::size_t worker)
    {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex_);
                job_slot_.wait(lock, [&] { return stop_ || started_count_ == count_ || startable() < count_; });
                if (stop_ || started_count_ == count_)
                    return;
                index = startable();
                started_[index] = 1;
                ++started_count_;
            }
            std::optional<R> result;
            std::exception_ptr failure;
            try {
                result.emplace(produce_(index, worker));
            } catch (...) {
                failure = std::current_exception();
            }
            const std::size_t weight = result && plan_.weight ? plan_.weight(*result) : 0;
            {
                std::lock_guard lock(mutex_);
                std::optional<R> &slot = ready_[index % window_];
                slot = std::move(result);
                failures_[index % window_] = failure;
                if (!slot)
                    slot.emplace();  // marks the slot as filled
                waiting_weight_ += weight;
            }
            result_in_.notify_all();
        }
    }

    // The next result in order, once it is there (idle runs now and then
    // while it is not); a failed job's exception in failure.
    std::optional<R> next(const std::function<void()> &idle, std::exception_ptr &failure)
    {
        std::unique_lock lock(mutex_);
        std::optional<R> &slot = ready_[next_result_ % window_];
        while (!slot) {
            if (idle) {
                lock.unlock();
                idle();
                lock.lock();
                if (slot)
                    break;
                result_in_.wait_for(lock, std::chrono::milliseconds(20));
            } else {
                result_in_.wait(lock);
            }
        }
        std::optional<R> result = std::move(slot);
        slot.reset();
        failure = failures_[next_result_ % window_];
        failures_[next_result_ % window_] = nullptr;
        return result;
    }

    // The result in turn has been consumed (its weight given); go_on false
    // stops the run.
    void consumed(std::size_t weight, bool go_on)
    {
        {
            std::lock_guard lock(mutex_);
            ++next_result_;
            waiting_weight_ -= weight;
            if (!go_on)
                stop_ = true;
        }
        job_slot_.notify_all();
    }

    std::size_t next_result() const { return next_result_; }

private:
    // The job a worker may start now, or count_ for none. Called locked.
    std::size_t startable()
    {
        if (!started_[next_result_])
            return next_result_;
        const auto order_at = [&](std::size_t k) { return plan_.start_order.empty() ? k : plan_.start_order[k]; };
        while (next_start_ < count_ && started_[order_at(next_start_)])
            ++next_start_;
        if (next_start_ == count_)
            return count_;
        const std::size_t job = order_at(next_start_);
        if (job >= next_result_ + window_ || (plan_.weight && waiting_weight_ > plan_.waiting_limit))
            return count_;
        return job;
    }

    const std::size_t count_;
    const std::size_t window_;
    const std::function<R(std::size_t, std::size_t)> &produce_;
    const OrderedPlan<R> &plan_;
    std::vector<std::optional<R>> ready_;
    std::vector<std::exception_ptr> failures_;
    std::vector<char> started_;
    std::mutex mutex_;
    std::condition_variable job_slot_;   // workers wait for a job they may start
    std::condition_variable result_in_;  // the consumer waits for its next result
    std::size_t next_start_ = 0;         // in start order; the ones before it are started
    std::size_t started_count_ = 0;
    std::size_t next_result_ = 0;
    std::size_t waiting_weight_ = 0;     // of the finished results not yet consumed
    bool stop_ = false;
};

}  // namespace ordered_detail

template <class R>
bool run_ordered(unsigned threads, std::size_t count, const std::function<R(std::size_t, std::size_t)> &produce,
                 const std::function<bool(std::size_t, R &)> &consume,
                 const std::function<void()> &idle, const OrderedPlan<R> &plan)
{
    if (count == 0)
        return true;
    const std::size_t workers = std::min<std::size_t>(compressor_threads(threads), count);
    ordered_detail::Run<R> run(count, workers, produce, plan);
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (std::size_t t = 0; t < workers; ++t)
        pool.emplace_back([&run, t] { run.work(t); });

    bool completed = true;
    std::exception_ptr raised;
    while (run.next_result() < count) {
        std::exception_ptr failure;
        std::optional<R> result = run.next(idle, failure);
        const std::size_t weight = !failure && plan.weight ? plan.weight(*result) : 0;
        bool go_on = false;
        try {
            if (failure)
                std::rethrow_exception(failure);
            go_on = consume(run.next_result(), *result);
        } catch (...) {
            raised = std::current_exception();
        }
        result.reset();
        run.consumed(weight, go_on);
        if (!go_on) {
            completed = false;
            break;
        }
    }
    for (auto &t : pool)
        t.join();
    if (raised)
        std::rethrow_exception(raised);
    return completed;
}

}  // namespace archive
