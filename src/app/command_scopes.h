#pragma once

// Small guards for the command paths: whatever way a command leaves, the
// controls it switched off come back and the secrets it held are cleared.

#include <QString>

#include <functional>
#include <utility>

namespace app {

// Runs a function when the scope ends.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> f) : f_(std::move(f)) {}
    ~ScopeExit()
    {
        if (f_)
            f_();
    }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    std::function<void()> f_;
};

}  // namespace app
