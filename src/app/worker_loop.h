#pragma once

// A command's loop over its files that waits for some of its workers
// without a loop of its own: each turn works on one file, and a turn that
// starts a worker the command waits for hands the worker the loop's
// go-on; the next turn comes when the worker's end calls it.

#include <functional>

namespace app {

class WorkerLoop {
public:
    // Runs the turns: next() works on one file and returns false when there
    // is none left; done runs once after the last turn, when no worker is
    // waited for. Both may run before start() returns (nothing was waited
    // for). done may free the loop.
    void start(std::function<bool()> next, std::function<void()> done);

    // For a turn: the worker it starts is waited for. Hand the result to
    // the worker's end; calling it (once, on the GUI thread, also before the
    // turn has returned) lets the loop go on.
    std::function<void()> hold();

private:
    void pump();
    void finish();

    std::function<bool()> next_;
    std::function<void()> done_;
    bool held_ = false;
    bool pumping_ = false;
};

}  // namespace app
