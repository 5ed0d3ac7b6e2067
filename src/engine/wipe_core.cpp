/*
 * Overwrites a file in place with random filler, renames it to a random name and deletes it.
 * wipe_file_with() builds a Wipe whose run() goes through checks, passes, a final record, rename
 * and removal in that order. System calls that change the file go through WipeFileOps, which a
 * caller may replace, and events go to the observer. The mode decides how failures surface:
 * Interactive mostly returns distinct codes, the other mode returns -1 or throws WipeError.
 */
#include "engine/wipe_core.h"

#include "engine/container/container_io.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Returns a temporary: a constData() pointer taken from it is valid only until the end of the
// calling expression.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Records written per batch: each batch is one write call.
constexpr qint64 records_per_batch = 1024;

// xoshiro256** seeded once per thread from the system's entropy.
class FillerGenerator {
public:
    // Each of the four 64-bit state words joins two 32-bit draws. The generator needs a state that
    // is not all zero, since zeros would only produce zeros.
    FillerGenerator()
    {
        std::random_device device;
        for (auto &word : s_)
            word = (std::uint64_t(device()) << 32) ^ device();
    }
    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        // The order of these updates is part of the algorithm; each line uses words changed by the
        // ones before it.
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

private:
    // k must lie between 1 and 63, because a shift by 64 is undefined; the calls here use 7 and
    // 45.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

}  // namespace

// ---- file operations -------------------------------------------------------

bool WipeFileOps::clear_attributes(const QString &path) { return clear_file_attributes(path); }

int WipeFileOps::open_for_writing(const QString &path)
{
    // There is no O_TRUNC: the passes must write over the existing bytes, and truncating would
    // release their blocks first. O_NOFOLLOW refuses a symbolic link that took the file's place
    // after the lstat check in run().
    return ::open(native(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
}

qint64 WipeFileOps::write_at(int fd, qint64 offset, const char *data, qint64 size)
{
    // An interrupted call is repeated. A short count is returned as it is, and write_records()
    // carries on from there.
    ssize_t n;
    do {
        n = ::pwrite(fd, data, static_cast<size_t>(size), offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool WipeFileOps::flush(int fd) { return ::fsync(fd) == 0; }

bool WipeFileOps::close(int fd) { return ::close(fd) == 0; }

bool WipeFileOps::rename(const QString &from, const QString &to)
{
    const int e = container::rename_no_replace(native(from).toStdString(), native(to).toStdString());
    // run() reads errno to tell a taken name (EEXIST) from other failures, so a replacement for
    // this method must set it too.
    errno = e;
    return e == 0;
}

bool WipeFileOps::remove(const QString &path) { return ::unlink(native(path).constData()) == 0; }

// ---- filler and names --------------------------------------------------------

void fill_wipe_bytes(unsigned char *data, std::size_t size)
{
    // One generator per thread, so no lock is needed and seeding happens once for each thread.
    thread_local FillerGenerator shared;
    // A local copy: the byte stores below could alias the state otherwise.
    FillerGenerator generator = shared;
    // Each 16-bit lane times 139 gives a value 0..138 in its high part; the
    // few lanes whose low part falls below 65536 mod 139 are dropped, which
    // leaves every value exactly equally likely.
    constexpr std::uint32_t span = 139;
    // 65536 = 471 * 139 + 67, so 67 lanes of 65536 are dropped and each value keeps exactly 471.
    // Lane 1000 gives 139000 = 2 * 65536 + 7928, hence value 2 and byte 63; lane 0 has low part 0
    // and is dropped.
    constexpr std::uint32_t reject_below = 65536 % span;
    constexpr std::size_t block = 64;  // lanes per block
    std::uint16_t lanes[block];
    unsigned char values[block];
    std::size_t i = 0;
    while (i < size) {
        std::uint64_t words[block / 4];
        for (auto &w : words)
            w = generator.next();
        std::memcpy(lanes, words, sizeof lanes);
        bool rejected = false;
#if defined(__SSE2__)
        {
            const __m128i factor = _mm_set1_epi16(short(span));
            const __m128i base = _mm_set1_epi16(61);
            // SSE2 compares 16-bit lanes only as signed numbers. Flipping the top bit of both
            // sides keeps the unsigned order: 66 and 67 become -32702 and -32701.
            const __m128i flip = _mm_set1_epi16(short(0x8000));
            const __m128i limit = _mm_set1_epi16(short(reject_below ^ 0x8000));
            __m128i any = _mm_setzero_si128();
            for (std::size_t k = 0; k < block; k += 16) {
                __m128i out[2];
                for (int h = 0; h < 2; ++h) {
                    const __m128i l =
                        _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes + k + 8 * h));
                    // The low half of the product decides on rejection, the high half is the value
                    // 0..138; adding 61 gives bytes 61..199.
                    const __m128i low = _mm_mullo_epi16(l, factor);
                    any = _mm_or_si128(any, _mm_cmplt_epi16(_mm_xor_si128(low, flip), limit));
                    out[h] = _mm_add_epi16(_mm_mulhi_epu16(l, factor), base);
                }
                // Packing saturates at 255, which 199 never reaches, and keeps the lane order, so
                // values[k] still belongs to lanes[k].
                _mm_storeu_si128(reinterpret_cast<__m128i *>(values + k),
                                 _mm_packus_epi16(out[0], out[1]));
            }
            rejected = _mm_movemask_epi8(any) != 0;
        }
#else
        // The same arithmetic one lane at a time, giving the same bytes as the vector branch.
        for (std::size_t k = 0; k < block; ++k) {
            const std::uint32_t m = std::uint32_t(lanes[k]) * span;
            values[k] = static_cast<unsigned char>(61 + (m >> 16));
            rejected |= (m & 0xFFFF) < reject_below;
        }
#endif
        // The usual case copies a whole block. For size 100 the second block would overrun the
        // buffer, so its bytes go through the loop below.
        if (!rejected && i + block <= size) {
            std::memcpy(data + i, values, block);
            i += block;
            continue;
        }
        // Takes the accepted lanes one by one until the buffer is full. Dropped lanes leave a gap
        // that the outer loop fills from a new block.
        for (std::size_t k = 0; k < block && i < size; ++k)
            if (((std::uint32_t(lanes[k]) * span) & 0xFFFF) >= reject_below)
                data[i++] = values[k];
    }
    // Without this the next call on the thread would repeat the same bytes.
    shared = generator;
}

QString random_wipe_name()
{
    const int length = random_between(6, 15);
    QString name;
    name.reserve(length);
    // Codes 65 to 90 are the letters A to Z. The name may already be taken; run() deals with that
    // when renaming.
    for (int i = 0; i < length; ++i)
        name += QChar(random_between(65, 90));
    return name;
}

// ---- the wipe ----------------------------------------------------------------

namespace {

// Serves one run() call. The observer and operations are held by reference and must outlive it;
// the buffer is kept between passes to save allocations.
class Wipe {
public:
    Wipe(const QString &path, int passes, WipeMode mode, WipeObserver &observer, WipeFileOps &ops)
        : path_(path), passes_(passes), mode_(mode), observer_(observer), ops_(ops)
    {
    }

    // A failed write, flush or close in Interactive mode is noted in result and the wipe goes on,
    // so a later failure replaces an earlier code. In the other mode failed opens, flushes and
    // closes throw, while failed records give -1.
    int run()
    {
        observer_.started();
        struct stat st {};
        // lstat looks at the link itself, so a symbolic link counts as missing, as do folders and
        // devices. Nothing has been changed at this point.
        if (::lstat(native(path_).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            observer_.missing();
            return -1;
        }
        // Another hard link shares the same data, so overwriting would destroy the contents under
        // that name as well.
        if (st.st_nlink > 1) {
            observer_.has_other_links();
            return interactive() ? wipe_other_links : -1;
        }
        if (!ops_.clear_attributes(path_)) {
            observer_.attributes_not_cleared();
            return interactive() ? -5 : -1;
        }
        // Every pass writes the records of the original size and one more.
        const qint64 records = qint64(st.st_size) / wipe_record_size + 1;
        int result = 0;
        for (int pass = 1; pass <= passes_; ++pass) {
            const int fd = ops_.open_for_writing(path_);
            if (fd < 0) {
                if (interactive())
                    return -6;
                raise("open", errno);
            }
            observer_.pass_started(pass, passes_);
            if (!write_records(fd, records, false))
                result = interactive() ? -10 : -1;
            // Flushed in every pass: otherwise later passes could replace earlier ones in the
            // system's cache, and only the last would reach the device.
            if (!ops_.flush(fd)) {
                // Saved because the close below may change errno.
                const int e = errno;
                if (!interactive()) {
                    ops_.close(fd);
                    raise("flush", e);
                }
                result = -11;
                observer_.close_failed();
            }
            if (!ops_.close(fd)) {
                if (!interactive())
                    raise("close", errno);
                result = -11;
                observer_.close_failed();
            }
        }

        // The final record; a file that cannot be reopened raises.
        const int fd = ops_.open_for_writing(path_);
        if (fd < 0)
            raise("open", errno);
        // Rewrites only the first record. This also happens when passes is 0 and the loop above
        // did not run.
        if (!write_records(fd, 1, true))
            result = interactive() ? -10 : -1;
        const bool flushed = ops_.flush(fd);
        // Kept apart because close() follows; if both fail, the flush error is the one raised.
        const int flush_errno = errno;
        const bool closed = ops_.close(fd);
        if (!flushed || !closed) {
            if (!interactive())
                raise(flushed ? "close" : "flush", flushed ? errno : flush_errno);
            result = -11;
            observer_.close_failed();
        }

        // The new name stays in the same folder, so the rename does not cross file systems.
        QString new_name = utilities::folder_part(path_) + random_wipe_name();
        observer_.renaming(path_, new_name);
        bool renamed = ops_.rename(path_, new_name);
        // Only a taken name is worth another try, at most 20 more with a fresh name each time.
        // Other errors end the loop at once.
        for (int attempt = 0; !renamed && errno == EEXIST && attempt < 20; ++attempt) {
            new_name = utilities::folder_part(path_) + random_wipe_name();
            renamed = ops_.rename(path_, new_name);
        }
        if (!renamed) {
            observer_.rename_failed(path_, new_name);
            if (interactive())
                result = -12;
            // A failed rename does not stop the removal; the file is deleted under its old name.
            new_name = path_;
        }
        if (!ops_.remove(new_name)) {
            observer_.delete_failed(new_name);
            // Replaces whatever result had gathered so far; the overwritten file remains under
            // new_name.
            return interactive() ? -13 : -1;
        }
        observer_.finished();
        return result;
    }

private:
    bool interactive() const { return mode_ == WipeMode::Interactive; }

    [[noreturn]] void raise(const char *what, int e)
    {
        // The error number comes in as an argument, so building this text cannot disturb it.
        throw WipeError(std::string(what) + " " + native(path_).toStdString() + ": "
                        + std::strerror(e));
    }

    // Writes records from offset 0, each drawn anew; reports every record
    // that could not be written and goes on with the next. true when all
    // were written.
    bool write_records(int fd, qint64 records, bool final_record)
    {
        bool all = true;
        qint64 next = 0;  // first record of the batch
        while (next < records) {
            // 2500 records go out as batches of 1024, 1024 and 452.
            const qint64 count = std::min(records - next, records_per_batch);
            const qint64 bytes = count * wipe_record_size;
            if (static_cast<qint64>(buffer_.size()) < bytes)
                buffer_.resize(static_cast<std::size_t>(bytes));
            fill_wipe_bytes(buffer_.data(), static_cast<std::size_t>(bytes));
            const qint64 base = next * wipe_record_size;
            qint64 done = 0;
            while (done < bytes) {
                const qint64 n = ops_.write_at(fd, base + done,
                                               reinterpret_cast<const char *>(buffer_.data()) + done,
                                               bytes - done);
                // A count of 0 is treated like an error, as repeating it might never end.
                if (n > 0) {
                    done += n;
                    continue;
                }
                // The record at done could not be written: skip to the next.
                all = false;
                observer_.record_not_written(final_record);
                // Rounds up to the next record start: 10 bytes into record 2 moves on to record 3,
                // and so does a failure right at the start of record 2. It always advances, so the
                // loop ends.
                done = (done / wipe_record_size + 1) * wipe_record_size;
            }
            next += count;
            observer_.progress();
        }
        return all;
    }

    QString path_;
    int passes_;
    WipeMode mode_;
    WipeObserver &observer_;
    WipeFileOps &ops_;
    std::vector<unsigned char> buffer_;
};

}  // namespace

void remove_leftover(const QString &path) noexcept
{
    const QByteArray name = native(path);
    // lstat makes a symbolic link count as itself, so the link is removed and not its target.
    // Folders are left alone and errors are ignored.
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(name.constData());
}

int wipe_file_with(const QString &path, int passes, WipeMode mode, WipeObserver &observer, WipeFileOps *ops)
{
    // The real operations keep no state: every wipe may share them.
    static WipeFileOps real;
    // A null ops selects the shared real operations.
    return Wipe(path, passes, mode, observer, ops ? *ops : real).run();
}

}  // namespace engine
