#pragma once

// Memory, processor and window-metric figures of this machine.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

struct MemoryStatus {
    qint64 total_phys = 0;
    qint64 avail_phys = 0;
    qint64 memory_load = 0;      // percent in use
    qint64 total_page_file = 0;  // swap
    qint64 avail_page_file = 0;
    qint64 total_virtual = 0;    // address space of this process
    qint64 avail_virtual = 0;
};
// From /proc/meminfo (and the address-space limit).
MemoryStatus memory_status();
// The physical and swap figures of a /proc/meminfo text (the virtual ones
// stay 0). Available memory is MemAvailable, or free + buffers + cached.
MemoryStatus parse_meminfo(const QByteArray &text);
// The processor's model name in a /proc/cpuinfo text; empty when absent.
QString parse_cpu_model(const QByteArray &cpuinfo);

struct SystemInfo {
    QString processor;   // the processor's model name
    QString platform;    // the operating system's pretty name
    int processor_count = 0;
};
SystemInfo system_info();

struct WindowMetrics {
    int frame_height = 0;
    int caption_height = 0;
    int scroll_bar_width = 0;
};
// From the current style; needs a QApplication.
WindowMetrics window_metrics();

}  // namespace platform
