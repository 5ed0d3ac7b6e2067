#pragma once

// The desktop's font configuration, read on a thread of its own while the
// program starts: the first window that lays out text finds it loaded
// instead of parsing it on the window thread.

#include <thread>

namespace app {

class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // Returns once the configuration is loaded (at once after the first call).
    void wait();

private:
    std::thread thread_;
};

}  // namespace app
