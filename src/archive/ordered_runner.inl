// run_ordered: jobs on worker threads, results consumed in order.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace archive {

template <class R>
bool run_ordered(unsigned threads, std::size_t count, const std::function<R(std::size_t)> &produce,
                 const std::function<bool(std::size_t, R &)> &consume,
                 const std::function<void()> &idle)
{
    if (count == 0)
        return true;
    const std::size_t workers = std::min<std::size_t>(compressor_threads(threads), count);
    const std::size_t window = workers * 3;
    std::vector<std::optional<R>> ready(window);
    std::vector<std::exception_ptr> failures(window);
    std::mutex mutex;
    std::condition_variable job_slot;   // workers wait for a free place in the window
    std::condition_variable result_in;  // the consumer waits for its next result
    std::size_t next_job = 0;
    std::size_t next_result = 0;
    bool stop = false;

    auto worker = [&] {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex);
                job_slot.wait(lock, [&] { return stop || next_job >= count || next_job < next_result + window; });
                if (stop || next_job >= count)
                    return;
                index = next_job++;
            }
            std::optional<R> result;
            std::exception_ptr failure;
            try {
                result.emplace(produce(index));
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                ready[index % window] = std::move(result);
                failures[index % window] = failure;
                if (!ready[index % window])
                    ready[index % window].emplace();  // marks the slot as filled
            }
            result_in.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (std::size_t t = 0; t < workers; ++t)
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
        bool go_on = false;
        try {
            if (failure)
                std::rethrow_exception(failure);
            go_on = consume(next_result, *result);
        } catch (...) {
            raised = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            ++next_result;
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
