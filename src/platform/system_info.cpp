/*
 * Reads text files under /proc, parses them into memory and processor figures, and asks Qt for the
 * rest. The parsers take the text as an argument and touch no file, while memory_status() and
 * system_info() read the files and pass the contents on. A file that can't be opened reads as
 * empty text, which the parsers turn into zeros or an empty name rather than an error. No state is
 * kept between calls.
 */
#include "platform/system_info.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QStyle>
#include <QSysInfo>
#include <QThread>

#include <sys/resource.h>

namespace platform {

namespace {

QByteArray read_proc_file(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();  // proc files report size 0: read to the end
}

// "Name:   1234 kB" lines -> bytes.
QHash<QByteArray, qint64> parse_kb_fields(const QByteArray &text)
{
    QHash<QByteArray, qint64> out;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Skips lines without a colon and lines with nothing before it.
        if (colon <= 0)
            continue;
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 n = rest.value(0).toLongLong(&ok);
        if (!ok)
            continue;
        // "MemTotal: 2000 kB" gives 2048000; a number with no unit, such as a count, is stored
        // unscaled.
        const bool kb = rest.value(1).compare("kB", Qt::CaseInsensitive) == 0;
        out.insert(line.left(colon).trimmed(), kb ? n * 1024 : n);
    }
    return out;
}

}  // namespace

MemoryStatus parse_meminfo(const QByteArray &text)
{
    const QHash<QByteArray, qint64> f = parse_kb_fields(text);
    MemoryStatus m;
    m.total_phys = f.value("MemTotal");
    // Tests for the key, not for a non-zero value, so a reported 0 is kept.
    if (f.contains("MemAvailable"))
        m.avail_phys = f.value("MemAvailable");
    else  // kernels before 3.14
        m.avail_phys = f.value("MemFree") + f.value("Buffers") + f.value("Cached");
    // Keeps the load below from going negative.
    if (m.avail_phys > m.total_phys)
        m.avail_phys = m.total_phys;
    // Whole percent, rounded down: total 16000 and available 6000 give 62. A missing total gives 0
    // instead of a division by zero.
    m.memory_load = m.total_phys > 0 ? (m.total_phys - m.avail_phys) * 100 / m.total_phys : 0;
    m.total_page_file = f.value("SwapTotal");
    m.avail_page_file = f.value("SwapFree");
    return m;
}

QString parse_cpu_model(const QByteArray &cpuinfo)
{
    // x86 says "model name"; other machines "Processor", "cpu model", "cpu".
    static const char *const keys[] = {"model name", "Processor", "cpu model", "Model", "cpu"};
    const QList<QByteArray> lines = cpuinfo.split('\n');
    // Key order outranks line order, and the match is case-sensitive, so the x86 line "model : 85"
    // is not taken for "Model".
    for (const char *key : keys) {
        for (const QByteArray &line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || line.left(colon).trimmed() != key)
                continue;
            const QByteArray value = line.mid(colon + 1).simplified();
            if (!value.isEmpty())
                return QString::fromUtf8(value);
        }
    }
    return {};
}

MemoryStatus memory_status()
{
    MemoryStatus m = parse_meminfo(read_proc_file("/proc/meminfo"));
    // The address space of this process: its limit, or what the machine's
    // user space can address.
    struct rlimit rl;
    qint64 total = qint64(1) << (QSysInfo::WordSize == 64 ? 47 : 31);
    // A limit can only lower the figure.
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        total = qMin<qint64>(total, static_cast<qint64>(rl.rlim_cur));
    const QHash<QByteArray, qint64> self = parse_kb_fields(read_proc_file("/proc/self/status"));
    m.total_virtual = total;
    // Without a VmSize line the whole space counts as available.
    m.avail_virtual = qMax<qint64>(0, total - self.value("VmSize"));
    return m;
}

SystemInfo system_info()
{
    SystemInfo s;
    s.processor = parse_cpu_model(read_proc_file("/proc/cpuinfo"));
    if (s.processor.isEmpty())
        s.processor = QSysInfo::currentCpuArchitecture();
    s.platform = QSysInfo::prettyProductName();
    s.processor_count = QThread::idealThreadCount();
    return s;
}

WindowMetrics window_metrics()
{
    WindowMetrics w;
    QStyle *style = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::style()
                                                                              : nullptr;
    // Without a QApplication all metrics stay 0.
    if (style == nullptr)
        return w;
    w.frame_height = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    w.caption_height = style->pixelMetric(QStyle::PM_TitleBarHeight);
    w.scroll_bar_width = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    return w;
}

}  // namespace platform
