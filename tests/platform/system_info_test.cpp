/*
 * Checks the memory, processor and window figures in two ways. The parsers take their text as an
 * argument, so they are given fixed samples with known answers, whatever kernel the tests run on.
 * The calls that ask the running machine or its style are only held to bounds, since their values
 * differ from one computer to the next.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MemoryInfo, ParsedFromMeminfoText)
{
    const QByteArray modern =
        "MemTotal:        8000000 kB\n"
        "MemFree:         1000000 kB\n"
        "MemAvailable:    2000000 kB\n"
        "Buffers:          100000 kB\n"
        "Cached:           500000 kB\n"
        "SwapTotal:       4194304 kB\n"
        "SwapFree:        4000000 kB\n"
        "HugePages_Total:       0\n";
    const MemoryStatus m = parse_meminfo(modern);
    EXPECT_EQ(m.total_phys, 8000000LL * 1024);
    EXPECT_EQ(m.avail_phys, 2000000LL * 1024);
    // 2000000 of 8000000 kB are available, so 6000000 are in use: 75 percent. Counting from
    // MemFree would give 87 or 88 instead.
    EXPECT_EQ(m.memory_load, 75);
    EXPECT_EQ(m.total_page_file, 4194304LL * 1024);
    EXPECT_EQ(m.avail_page_file, 4000000LL * 1024);

    // Beyond 4 GB nothing wraps.
    const MemoryStatus big = parse_meminfo("MemTotal: 67108864 kB\nMemAvailable: 33554432 kB\n");
    EXPECT_EQ(big.total_phys, 64LL << 30);
    EXPECT_EQ(big.memory_load, 50);

    // Older kernels have no MemAvailable: free + buffers + cached.
    const MemoryStatus old = parse_meminfo(
        "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\n");
    // 100 + 50 + 250 gives 400 kB available, which leaves 600 of 1000 in use, hence the load of
    // 60.
    EXPECT_EQ(old.avail_phys, 400 * 1024);
    EXPECT_EQ(old.memory_load, 60);

    // Without a total there is nothing to divide by, so the load has to come out as 0.
    const MemoryStatus empty = parse_meminfo("");
    EXPECT_EQ(empty.total_phys, 0);
    EXPECT_EQ(empty.memory_load, 0);
}

TEST(MemoryInfo, OfThisMachine)
{
    const MemoryStatus m = memory_status();
    EXPECT_GT(m.total_phys, 0);
    EXPECT_GE(m.total_phys, m.avail_phys);
    EXPECT_GE(m.memory_load, 0);
    EXPECT_LE(m.memory_load, 100);
    EXPECT_GT(m.total_virtual, 0);
    EXPECT_GE(m.total_virtual, m.avail_virtual);
    EXPECT_GT(m.avail_virtual, 0);
}

TEST(ProcessorInfo, ModelNameFromCpuinfo)
{
    // The first "model name" wins, the "model" line before it is not mistaken for it, and a run of
    // spaces shrinks to one. "Processor" and "cpu" serve where there is no model name.
    const std::pair<QByteArray, QString> cases[] = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 85\n"
         "model name\t: Intel(R) Xeon(R)  Gold 6138 CPU @ 2.00GHz\n"
         "processor\t: 1\nmodel name\t: second\n",
         "Intel(R) Xeon(R) Gold 6138 CPU @ 2.00GHz"},
        {"Processor\t: ARMv7 Processor rev 4 (v7l)\nBogoMIPS\t: 38.40\n", "ARMv7 Processor rev 4 (v7l)"},
        {"processor\t: 0\ncpu\t\t: POWER9 (raw), altivec supported\n", "POWER9 (raw), altivec supported"},
        {"processor\t: 0\nmodel name\t:\n", ""},
        {"", ""},
    };
    for (const auto &[text, model] : cases)
        EXPECT_EQ(parse_cpu_model(text), model) << text.constData();
}

TEST(ProcessorInfo, OfThisMachine)
{
    const SystemInfo s = system_info();
    EXPECT_FALSE(s.processor.isEmpty());
    EXPECT_FALSE(s.platform.isEmpty());
    EXPECT_GE(s.processor_count, 1);
}

TEST(WindowMetrics, ComeFromTheStyle)
{
    const WindowMetrics w = window_metrics();
    EXPECT_GE(w.frame_height, 0);
    EXPECT_GT(w.caption_height, 0);
    EXPECT_GT(w.scroll_bar_width, 0);
}
