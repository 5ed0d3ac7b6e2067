#pragma once

// Small routines the benchmarks share: timing, medians and test data.

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

// Wall-clock seconds that f takes.
inline double seconds(const std::function<void()> &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Writes size pseudo-random bytes (the same for the same seed) to path.
inline bool write_data(const QString &path, qint64 size, unsigned seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::mt19937_64 random(seed);
    std::vector<quint64> block(1 << 17);  // 1 MiB
    for (qint64 left = size; left > 0;) {
        for (quint64 &w : block)
            w = random();
        const qint64 n = std::min<qint64>(left, qint64(block.size() * sizeof(quint64)));
        if (f.write(reinterpret_cast<const char *>(block.data()), n) != n)
            return false;
        left -= n;
    }
    return f.flush();
}

// Whether the files at a and b hold the same bytes.
inline bool same_files(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

// Reads the file at path whole, into the page cache.
inline void warm(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// The same start for every run: outputs gone, nothing dirty, inputs cached.
inline void settle(const QStringList &inputs, const QStringList &outputs)
{
    for (const QString &o : outputs)
        QFile::remove(o);
    ::sync();
    for (const QString &i : inputs)
        warm(i);
}

}  // namespace bench
