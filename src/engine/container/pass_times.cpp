#include "engine/container/pass_times.h"

#include <mutex>

namespace container {

namespace {

std::mutex collected_mutex;
PassTimes *collected = nullptr;

void add_times(PassTimes &to, const PassTimes &t)
{
    to.read += t.read;
    to.cipher += t.cipher;
    to.hash += t.hash;
    to.write += t.write;
    to.flush += t.flush;
}

void add_collected(const PassTimes &t)
{
    std::lock_guard lock(collected_mutex);
    if (collected)
        add_times(*collected, t);
}

}  // namespace

void collect_pass_times(PassTimes *totals)
{
    std::lock_guard lock(collected_mutex);
    collected = totals;
}

void note_flush_time(double seconds)
{
    PassTimes t;
    t.flush = seconds;
    add_collected(t);
}

// The times of one pass go to the caller's total and to the collected one.
void report_pass_times(PassTimes *times, const PassTimes &t)
{
    if (times)
        add_times(*times, t);
    add_collected(t);
}

}  // namespace container
