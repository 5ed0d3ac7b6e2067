#include "app/worker_loop.h"

#include <utility>

namespace app {

void WorkerLoop::start(std::function<bool()> next, std::function<void()> done)
{
    next_ = std::move(next);
    done_ = std::move(done);
    held_ = false;
    pump();
}

std::function<void()> WorkerLoop::hold()
{
    held_ = true;
    return [this] {
        held_ = false;
        pump();
    };
}

void WorkerLoop::pump()
{
    // A go-on called inside a turn leaves the turns to the loop below.
    if (pumping_)
        return;
    pumping_ = true;
    while (!held_) {
        if (!next_()) {
            pumping_ = false;
            finish();
            return;
        }
    }
    pumping_ = false;
}

void WorkerLoop::finish()
{
    next_ = nullptr;
    // done may free this loop: nothing of it is touched after the call.
    const std::function<void()> done = std::exchange(done_, nullptr);
    if (done)
        done();
}

}  // namespace app
