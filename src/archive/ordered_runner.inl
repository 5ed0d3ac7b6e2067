// run_ordered: jobs on worker threads, results consumed in order.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace archive {

template <class R>
bool run_ordered(std::size_t count, const std::function<R(std::size_t)> &produce,
                 const std::function<bool(std::size_t, R &)> &consume,
                 const std::function<void()> &idle, const OrderedPlan<R> &plan)
{
    if (count == 0)
        return true;
    const std::size_t threads = std::min<std::size_t>(compressor_threads(), count);
    const std::size_t window = plan.ahead ? plan.ahead : threads * 3;
    const auto order_at = [&](std::size_t k) { return plan.start_order.empty() ? k : plan.start_order[k]; };
    std::vector<std::optional<R>> ready(window);
    std::vector<std::exception_ptr> failures(window);
    std::vector<char> started(count, 0);
    std::mutex mutex;
    std::condition_variable job_slot;   // workers wait for a job they may start
    std::condition_variable result_in;  // the consumer waits for its next result
    std::size_t next_start = 0;         // in start order; the ones before it are started
    std::size_t started_count = 0;
    std::size_t next_result = 0;
    std::size_t waiting_weight = 0;     // of the finished results not yet consumed
    bool stop = false;

    // The job a worker may start now, or count for none. Called locked.
    auto startable = [&]() -> std::size_t {
        if (!started[next_result])
            return next_result;
        while (next_start < count && started[order_at(next_start)])
            ++next_start;
        if (next_start == count)
            return count;
        const std::size_t job = order_at(next_start);
        if (job >= next_result + window || (plan.weight && waiting_weight > plan.waiting_limit))
            return count;
        return job;
    };

    auto worker = [&] {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex);
                job_slot.wait(lock, [&] { return stop || started_count == count || startable() < count; });
                if (stop || started_count == count)
                    return;
                index = startable();
                started[index] = 1;
                ++started_count;
            }
            std::optional<R> result;
            std::exception_ptr failure;
            try {
                result.emplace(produce(index));
            } catch (...) {
                failure = std::current_exception();
            }
            const std::size_t weight = result && plan.weight ? plan.weight(*result) : 0;
            {
                std::lock_guard lock(mutex);
                ready[index % window] = std::move(result);
                failures[index % window] = failure;
                if (!ready[index % window])
                    ready[index % window].emplace();  // marks the slot as filled
                waiting_weight += weight;
            }
            result_in.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        pool.emplace_back(worker);

    bool completed = true;
    std::exception_ptr raised;
    while (next_result < count) {
        std::optional<R> result;
        std::exception_ptr failure;
        {
            std::unique_lock lock(mutex);
            while (!ready[next_result % window]) {
                if (idle) {
                    lock.unlock();
                    idle();
                    lock.lock();
                    if (ready[next_result % window])
                        break;
                    result_in.wait_for(lock, std::chrono::milliseconds(20));
                } else {
                    result_in.wait(lock);
                }
            }
            result = std::move(ready[next_result % window]);
            ready[next_result % window].reset();
            failure = failures[next_result % window];
            failures[next_result % window] = nullptr;
        }
        const std::size_t weight = !failure && plan.weight ? plan.weight(*result) : 0;
        bool go_on = false;
        try {
            if (failure)
                std::rethrow_exception(failure);
            go_on = consume(next_result, *result);
        } catch (...) {
            raised = std::current_exception();
        }
        result.reset();
        {
            std::lock_guard lock(mutex);
            ++next_result;
            waiting_weight -= weight;
            if (!go_on)
                stop = true;
        }
        job_slot.notify_all();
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
