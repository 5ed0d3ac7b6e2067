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

// Adds one pass's times to *times (when set).
void report_pass_times(PassTimes *times, const PassTimes &t);

}  // namespace container
