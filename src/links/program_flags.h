#pragma once

// Flags of the whole program that more than one layer reads. Loops on the
// GUI thread and worker threads read them, so they are atomic.

#include <atomic>

namespace links {

// The thumbnail maker has paused its folder run.
extern std::atomic<bool> thumbs_paused;

}  // namespace links
