#pragma once

// Where the time of the container passes goes, for benchmarks. Plain C++
// (no Qt).

namespace container {

// Seconds spent in each part of a pass (the threads run side by side, so
// the parts add up to more than the pass took). flush is left to the
// caller, who flushes the output.
struct PassTimes {
    double read = 0;
    double cipher = 0;
    double hash = 0;
    double write = 0;
    double flush = 0;
};

// While totals is set, every pass (and every AtomicOutput's flush) adds its
// times to *totals; nullptr stops it. For benchmarks: the process's passes
// all add to the one total.
void collect_pass_times(PassTimes *totals);
// Adds seconds spent flushing an output to the collected total.
void note_flush_time(double seconds);

// Adds one pass's times to *times (when set) and to the collected total.
void report_pass_times(PassTimes *times, const PassTimes &t);

}  // namespace container
