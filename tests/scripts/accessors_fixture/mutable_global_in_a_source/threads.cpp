#include <atomic>

namespace fixture {

namespace {

// Changed by tests, read by every job.
std::atomic<unsigned> g_threads{0};

}  // namespace

unsigned threads() { return g_threads.load(); }

}  // namespace fixture
