// The compressed file: its exact bytes, round trips through the one-piece and
// the chunked paths, and the decoder's refusals.

#include "archive/compressed_file.h"
#include "archive/compressor.h"
#include "archive/compressor_frame.h"
#include "engine/container/container_io.h"
#include "platform/prompter.h"
#include "dialogs/run_windows.h"
#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <random>
#include <vector>

namespace {

using test_support::ScratchDir;

QByteArray hex_bytes(const char *hex) { return QByteArray::fromHex(hex); }

// Mixed data: text-like runs, zero runs and random stretches.
QByteArray sample(qsizetype size, unsigned seed)
{
    // The engine starts from the given seed, so the same size and seed give the same bytes on each
    // run and a failing size can be repeated.
    std::mt19937 rng(seed);
    QByteArray out;
    out.reserve(size);
    static const char words[] = "the quick brown fox jumps over the lazy dog ";
    while (out.size() < size) {
        switch (rng() % 3) {
        case 0:
            // The index moves on with i while rng() % 7 shifts it by 0 to 6 letters, so the run
            // looks like text but seldom repeats exactly. sizeof words counts the closing NUL
            // (45), hence the - 1: the index stays within the 44 letters and blanks.
            for (int i = 0; i < 300; ++i)
                out.append(words[(i + rng() % 7) % (sizeof words - 1)]);
            break;
        case 1:
            // A length of 0 is possible. It appends nothing, and the outer loop simply draws
            // again.
            out.append(QByteArray(int(rng() % 4000), '\0'));
            break;
        default:
            for (int i = 0; i < 500; ++i)
                out.append(char(rng()));
        }
    }
    // The last piece usually runs past the wanted size, so it is cut back here. For size 0 the
    // loop is not entered at all.
    out.truncate(size);
    return out;
}

// The data of a compressed file decoded with zlib's own one-call decoder.
QByteArray zlib_decode(const QByteArray &file)
{
    // The size field is four bytes with the lowest first: 03 00 00 00 reads as 3. The uchar casts
    // keep bytes from 0x80 up from turning negative, and the top byte is widened to uLong before
    // its shift because a shift by 24 could reach the sign bit of an int. The file must hold at
    // least these four bytes.
    const uLong size = uchar(file[0]) | uchar(file[1]) << 8 | uchar(file[2]) << 16 | uLong(uchar(file[3])) << 24;
    QByteArray out(qsizetype(size), '\0');
    uLongf out_len = size;
    uLong in_len = uLong(file.size() - 4);
    // Z_OK means the stream was complete, fitted into out and matched its checksum. A stream with
    // fewer bytes than declared would still give Z_OK, so out_len, which comes back as the number
    // of bytes produced, is compared as well.
    const int rc = uncompress2(reinterpret_cast<Bytef *>(out.data()), &out_len,
                               reinterpret_cast<const Bytef *>(file.constData() + 4), &in_len);
    EXPECT_EQ(rc, Z_OK);
    EXPECT_EQ(out_len, size);
    return out;
}

TEST(CompressedFile, KnownVectorsByteForByte)
{
    ScratchDir dir;
    // Each expected file is a size field, lowest byte first, followed by a zlib stream that begins
    // with 78 9c and ends with an Adler-32 checksum, highest byte first. For "abc" the low half is
    // 1 + 97 + 98 + 99 = 295 = 0x0127 and the high half is 98 + 196 + 295 = 589 = 0x024d, which
    // gives 024d0127. With no data the checksum is 00000001.
    const struct {
        QByteArray source;
        QByteArray expected;
    } cases[] = {
        {QByteArray(), hex_bytes("00000000789c030000000001")},
        {QByteArray("abc"), hex_bytes("03000000789c4b4c4a0600024d0127")},
    };
    // Both rounds use the same names, so the second one also compresses and decompresses onto
    // targets that already exist.
    for (const auto &c : cases) {
        const QString src = dir.write(QStringLiteral("src"), c.source);
        const QString dst = dir.file(QStringLiteral("dst.z"));
        ASSERT_EQ(archive::compress_file(src, dst).code, archive::CF_OK);
        EXPECT_EQ(ScratchDir::read(dst).toHex(), c.expected.toHex());
        const QString back = dir.file(QStringLiteral("back"));
        ASSERT_EQ(archive::decompress_file(dst, back).code, archive::DF_OK);
        EXPECT_EQ(ScratchDir::read(back), c.source);
    }
}

TEST(CompressedFile, RoundTripsThroughBothPaths)
{
    ScratchDir dir;
    // Sizes around the copy buffers, one chunk, and several chunks (the
    // threaded path), on one thread and on several.
    const qsizetype sizes[] = {0, 1, 8191, 8192, 8193, 1 << 20, (1 << 20) + 1, 3 * (1 << 20) + 17};
    for (unsigned threads : {1u, 4u}) {
        for (qsizetype size : sizes) {
            SCOPED_TRACE(testing::Message() << "size " << size << " threads " << threads);
            // The thread count goes into the seed, so the runs on one and on four threads pack
            // different data of the same size. Size 0 gives an empty file either way.
            const QByteArray data = sample(size, unsigned(size) + threads);
            const QString src = dir.write(QStringLiteral("src"), data);
            const QString packed = dir.file(QStringLiteral("packed"));
            const QString back = dir.file(QStringLiteral("back"));
            // The asserts end the whole test at the first failing code, because the reads and
            // comparisons below would say nothing useful about a file that was not written.
            ASSERT_EQ(archive::compress_file(src, packed, nullptr, threads).code, archive::CF_OK);
            const QByteArray file = ScratchDir::read(packed);
            // zlib's own decoder reads the same stream (checksum included).
            EXPECT_EQ(zlib_decode(file), data);
            ASSERT_EQ(archive::decompress_file(packed, back).code, archive::DF_OK);
            EXPECT_EQ(ScratchDir::read(back), data);
        }
    }
}

TEST(CompressedFile, ChunkedOutputDoesNotDependOnThreadCount)
{
    ScratchDir dir;
    // Five times 1 << 20 plus 3 bytes: several chunks with a very short one at the end, so the
    // threads have pieces to finish out of turn.
    const QByteArray data = sample(5 * (1 << 20) + 3, 7);
    const QString src = dir.write(QStringLiteral("src"), data);
    QByteArray first;
    for (unsigned threads : {1u, 3u, 8u}) {
        const QString packed = dir.file(QStringLiteral("p%1").arg(threads));
        ASSERT_EQ(archive::compress_file(src, packed, nullptr, threads).code, archive::CF_OK);
        const QByteArray bytes = ScratchDir::read(packed);
        // The one-thread file becomes the reference, so its own comparison holds trivially and the
        // rounds with 3 and 8 threads do the checking. A compressed file has at least its size
        // field, so first is empty in the first round only.
        if (first.isEmpty())
            first = bytes;
        EXPECT_EQ(bytes, first);
    }
}

TEST(CompressedFile, DecoderRefusesDamagedFilesAndWritesNothing)
{
    ScratchDir dir;
    const QByteArray good = hex_bytes("03000000789c4b4c4a0600024d0127");
    QByteArray bad_checksum = good;
    // The last byte belongs to the checksum. Flipping its lowest bit turns 0x27 into 0x26 and
    // leaves the compressed data intact, so only the checksum comparison can refuse this file.
    bad_checksum[bad_checksum.size() - 1] = char(bad_checksum.back() ^ 1);
    QByteArray size_past_data = good;
    size_past_data[0] = 9;  // says 9 bytes, holds 3
    QByteArray size_short = good;
    size_short[0] = 2;  // says 2 bytes, holds 3
    // The lengths are passed with the literals because these hold zero bytes. Without the length,
    // QByteArray would stop at the first NUL and "\x03\x00" would become a single byte.
    const struct {
        const char *what;
        QByteArray file;
        int code;
    } cases[] = {
        {"shorter than the size field", QByteArray("\x03\x00", 2), archive::DF_DATA},
        {"only the size field", QByteArray("\x03\x00\x00\x00", 4), archive::DF_DATA},
        {"size past the data", size_past_data, archive::DF_DATA},
        {"size short of the data", size_short, archive::DF_DATA},
        {"bad checksum", bad_checksum, archive::DF_DATA},
        {"stream cut short", good.left(good.size() - 3), archive::DF_DATA},
        {"not zlib", QByteArray("\x03\x00\x00\x00xyzxyzxyz", 13), archive::DF_DATA},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString src = dir.write(QStringLiteral("in"), c.file);
        // The target exists before the call, so a decoder that wrote into it directly, or removed
        // it on failure, would show up in the checks below.
        const QString dst = dir.write(QStringLiteral("out"), "kept");
        const archive::CompressorResult r = archive::decompress_file(src, dst);
        EXPECT_EQ(r.code, c.code);
        // The one box must be exactly what decompress_failure_box builds from the same code and
        // paths, which ties the returned code to the message the user gets.
        EXPECT_EQ(r.outcome.boxes,
                  engine::Boxes{archive::decompress_failure_box(c.code, src, dst)});
        // The existing file is kept whole; no temporary is left behind.
        EXPECT_EQ(ScratchDir::read(dst), QByteArray("kept"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
}

// A zlib stream of size zero bytes, with a size field that says declared.
QByteArray zero_bomb(std::uint64_t size, std::uint32_t declared)
{
    // The declared size is written lowest byte first and does not depend on the real one: 1000 is
    // 0x3E8 and becomes E8 03 00 00.
    QByteArray file(4, '\0');
    for (int i = 0; i < 4; ++i)
        file[i] = char(declared >> (8 * i));
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
    std::vector<unsigned char> zeros(1 << 20), piece(1 << 16);
    // The loop has no condition of its own and ends when deflate reports Z_STREAM_END. That makes
    // size 0 work too: one round with no input still writes a complete empty stream.
    for (std::uint64_t left = size;;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(left, zeros.size()));
        left -= n;
        z.next_in = zeros.data();
        z.avail_in = uInt(n);
        // left is already reduced by this piece, so the last piece itself carries Z_FINISH. For
        // 256 MiB in pieces of 1 MiB that is round 256.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        // A full output buffer means deflate may hold more, so it is called again with the buffer
        // emptied. Room left over means it has given all it has for this input, and the next piece
        // may replace next_in.
        do {
            z.next_out = piece.data();
            z.avail_out = uInt(piece.size());
            rc = deflate(&z, flush);
            file.append(reinterpret_cast<const char *>(piece.data()), qsizetype(piece.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (rc == Z_STREAM_END)
            break;
    }
    deflateEnd(&z);
    return file;
}

// Counts what is written to it and keeps nothing.
class CountingSink : public TCX_stream {
public:
    std::size_t Read(void *, std::size_t) override { return 0; }
    // Only the length is added up. A decoder that ran on past the declared size would cost no
    // memory here and would show in the count.
    void Write(const void *, std::size_t count) override { written += count; }
    // The arguments are ignored and the end is reported, so this sink fits only a caller that
    // writes straight through.
    std::uint64_t Seek(std::int64_t, TCX_seekorigin) override { return written; }
    std::uint64_t Size() override { return written; }
    void SetSize(std::uint64_t) override {}
    std::uint64_t written = 0;
};

TEST(CompressedFile, BombStopsAtItsSizeFieldWithLittleWritten)
{
    // 256 MiB of zeros in a quarter of a megabyte that says it holds 1000
    // bytes: the decoder stops before it passes the declared size.
    const std::uint32_t declared = 1000;
    const QByteArray bomb = zero_bomb(std::uint64_t(1) << 28, declared);
    // Deflate shrinks by at most about 1032 to 1, so 268435456 zeros take roughly 260000 bytes.
    // The assert makes sure the input really is small beside what it unpacks to.
    ASSERT_LT(bomb.size(), 1 << 20);
    const struct {
        const char *what;
        // Each route calls one overload of inflate_compressed and reports how many bytes reached
        // its output, so both can be held to the same expectations in the loop below.
        std::function<archive::Inflation(TCX_stream &, std::uint64_t *)> run;
    } routes[] = {
        {"to a stream", [](TCX_stream &in, std::uint64_t *written) {
             CountingSink out;
             archive::Inflation inflation = archive::inflate_compressed(in, out);
             *written = out.written;
             return inflation;
         }},
        {"to memory, under a larger limit", [](TCX_stream &in, std::uint64_t *written) {
             std::vector<unsigned char> out;
             // The limit of 2 GiB lies above both the declared 1000 bytes and the real 256 MiB. It
             // can't be what stops the decoder, which leaves the size field.
             archive::Inflation inflation = archive::inflate_compressed(in, out, std::int64_t(1) << 31);
             *written = out.size();
             return inflation;
         }},
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.what);
        // Each route gets its own reader, since the one before it has already been read from.
        container::MemoryReader in(bomb.constData(), std::size_t(bomb.size()), 0, bomb.size());
        std::uint64_t written = 0;
        const archive::Inflation inflation = route.run(in, &written);
        EXPECT_EQ(inflation.code, archive::DF_DATA);
        ASSERT_EQ(inflation.outcome.boxes.size(), 1);
        // DF_DATA also stands for early ends and damaged data, so the start of the text is needed
        // to tell that the excess over the size field was the reason.
        EXPECT_TRUE(inflation.outcome.boxes[0].text.startsWith(
            QLatin1String("the compressed data holds more than its size field says")))
            << inflation.outcome.boxes[0].text.toStdString();
        // Up to 1000 bytes may have come out before the excess is noticed, but not one more.
        EXPECT_LE(written, declared);
    }

    // A whole file: refused, the existing target kept, nothing left beside it.
    ScratchDir dir;
    const QString src = dir.write(QStringLiteral("bomb"), bomb);
    const QString dst = dir.write(QStringLiteral("out"), "kept");
    EXPECT_EQ(archive::decompress_file(src, dst).code, archive::DF_DATA);
    EXPECT_EQ(ScratchDir::read(dst), QByteArray("kept"));
    // The two entries are the packed input and the kept target. Hidden is in the filter so that a
    // leftover whose name starts with a dot is counted as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Inflating into memory: the code, the size field and the text that says
// why a file is refused.
TEST(CompressedFile, InflationSaysWhyItFailed)
{
    const QByteArray good = hex_bytes("03000000789c4b4c4a0600024d0127");
    QByteArray size_past_data = good;
    size_past_data[0] = 9;
    QByteArray size_short = good;
    size_short[0] = 2;
    const struct {
        const char *what;
        QByteArray file;
        // The largest size the caller accepts, held against the size field. 100 leaves room for
        // "abc", while 2 refuses the good file because its field says 3.
        std::int64_t limit;
        // A file too short for its size field gives DF_SIZE here, while decompress_file answers
        // DF_DATA for the same two bytes.
        int code;
        // What the size field says, also when the file is refused: the changed field of 9 comes
        // back as 9 although the stream holds 3 bytes. It is -1 when there is no whole field to
        // read.
        std::int64_t unpacked_size;
        const char *why;  // the start of the box's text, "" on success
    } cases[] = {
        {"good", good, 100, archive::DF_OK, 3, ""},
        {"shorter than the size field", QByteArray("\x03\x00", 2), 100, archive::DF_SIZE, -1,
         "the file is shorter than its size field"},
        {"size past the data", size_past_data, 100, archive::DF_DATA, 9,
         "the compressed data holds fewer bytes than its size field says"},
        {"size short of the data", size_short, 100, archive::DF_DATA, 2,
         "the compressed data holds more than its size field says"},
        {"cut short", good.left(good.size() - 3), 100, archive::DF_DATA, 3, "the compressed data ends early"},
        {"not zlib", QByteArray("\x03\x00\x00\x00xyzxyzxyz", 13), 100, archive::DF_DATA, 3,
         "the compressed data is damaged"},
        {"over the limit", good, 2, archive::DF_DATA, 3, "the size field is larger than allowed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TCX_memorystream in;
        in.Write(c.file.constData(), std::size_t(c.file.size()));
        // Writing has moved the stream on, so it is put back to the start for the decoder to begin
        // at the size field.
        in.SetPosition(0);
        std::vector<unsigned char> out;
        const archive::Inflation inflation = archive::inflate_compressed(in, out, c.limit);
        EXPECT_EQ(inflation.code, c.code);
        EXPECT_EQ(inflation.unpacked_size, c.unpacked_size);
        EXPECT_EQ(inflation.outcome.ok(), c.code == archive::DF_OK);
        if (c.code == archive::DF_OK) {
            EXPECT_TRUE(inflation.outcome.boxes.isEmpty());
            EXPECT_EQ(std::string(out.begin(), out.end()), "abc");
        } else {
            // This has to be an assert, because the next line reads the first box and a list
            // without one has no such element.
            ASSERT_EQ(inflation.outcome.boxes.size(), 1);
            EXPECT_TRUE(inflation.outcome.boxes[0].text.startsWith(QLatin1String(c.why)))
                << inflation.outcome.boxes[0].text.toStdString();
        }
    }
}

TEST(CompressedFile, TrailingBytesAreIgnored)
{
    ScratchDir dir;
    // The zlib stream marks its own end, so the five bytes behind the checksum don't count as data
    // beyond the declared 3.
    const QString src = dir.write(QStringLiteral("in"), hex_bytes("03000000789c4b4c4a0600024d0127") + "extra");
    const QString dst = dir.file(QStringLiteral("out"));
    EXPECT_EQ(archive::decompress_file(src, dst).code, archive::DF_OK);
    EXPECT_EQ(ScratchDir::read(dst), QByteArray("abc"));
}

// Runs 60 small jobs through run_ordered with different start orders, windows and limits. The jobs
// and the consumer keep shared counters, and the checks afterwards read from them that results
// were consumed in index order, that no job ran twice or too early, and that a stop ended the run
// at the right place.
TEST(OrderedRunner, ResultsComeInOrderWithinTheirLimitsWhateverOrderTheJobsStartIn)
{
    constexpr std::size_t count = 60;
    std::vector<std::size_t> reversed(count), shuffled(count);
    for (std::size_t i = 0; i < count; ++i)
        reversed[i] = count - 1 - i;
    for (std::size_t i = 0; i < count; ++i)
        shuffled[i] = i;
    // The fixed seed gives the same shuffled order each time the test runs, so a failure can be
    // repeated.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    const std::vector<std::int64_t> costs = [] {
        std::vector<std::int64_t> c(count);
        // Since 37 % 11 is 4, the costs run 0, 4, 8, 1, 5, 9 and so on and repeat after 11 jobs.
        // That gives unsorted costs from 0 to 10 with many ties.
        for (std::size_t i = 0; i < count; ++i)
            c[i] = std::int64_t((i * 37) % 11);
        return c;
    }();
    const struct {
        const char *name;
        std::vector<std::size_t> start_order;
        // How far past the consumed results a job may start. 0 leaves the choice to the runner,
        // and the full count lifts the bound.
        std::size_t ahead;
        std::size_t waiting_limit;  // SIZE_MAX: no weight
        std::size_t stop_after;     // consume says stop after this one (count: never)
    } cases[] = {
        {"in index order", {}, 0, SIZE_MAX, count},
        {"last ones first, one ahead", reversed, 1, SIZE_MAX, count},
        {"last ones first, nothing may wait", reversed, count, 0, count},
        {"shuffled, a few may wait", shuffled, 16, 3, count},
        {"small jobs last", archive::small_jobs_last(costs, 24), 32, 5, count},
        {"shuffled, stopped", shuffled, 8, 2, 20},
    };
    for (const unsigned threads : {1u, 3u, 8u}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
            // The window the runner is expected to use. For ahead 0 that is three jobs a thread:
            // 3, 9 and 24 for 1, 3 and 8 threads. The plan itself still gets the 0.
            const std::size_t ahead = c.ahead ? c.ahead : std::min<std::size_t>(threads, count) * 3;
            archive::OrderedPlan<std::size_t> plan;
            plan.start_order = c.start_order;
            plan.ahead = c.ahead;
            if (c.waiting_limit != SIZE_MAX) {
                // Every result weighs 1, so the waiting limit counts results: 3 means three of
                // them. Without a limit the weight function stays unset.
                plan.weight = [](const std::size_t &) { return std::size_t(1); };
                plan.waiting_limit = c.waiting_limit;
            }
            // Guards the counters below, which the jobs and the consumer may touch from different
            // threads.
            std::mutex mutex;
            std::vector<int> produced(count, 0);
            std::vector<std::size_t> consumed;
            std::size_t finished = 0;
            std::size_t most_waiting = 0;
            bool too_far_ahead = false;
            const bool completed = archive::run_ordered<std::size_t>(
                threads, count,
                [&](std::size_t i, std::size_t) {
                    {
                        std::lock_guard lock(mutex);
                        ++produced[i];
                        // Job i may start only while i is below the consumed count plus the
                        // window. With a window of 1 and nothing consumed only job 0 qualifies,
                        // even though the reversed order names it last. A flag is set here and
                        // checked once after the run.
                        if (i >= consumed.size() + ahead)
                            too_far_ahead = true;
                    }
                    // The inner block has released the lock by now. Yielding outside it gives
                    // other threads a chance to get in between, so jobs finish in mixed orders.
                    std::this_thread::yield();
                    std::lock_guard lock(mutex);
                    ++finished;
                    // The results finished but not yet consumed, this one included. A job counts
                    // itself before it returns its result, so finished is never below the consumed
                    // count and the unsigned subtraction can't wrap.
                    most_waiting = std::max(most_waiting, finished - consumed.size());
                    return i * 3;
                },
                [&](std::size_t i, std::size_t &result) {
                    std::lock_guard lock(mutex);
                    EXPECT_EQ(result, i * 3);
                    consumed.push_back(i);
                    // Returning false asks the runner to stop. The indexes end at 59, so a
                    // stop_after of 60 is never met and the run goes to its end.
                    return i != c.stop_after;
                },
                {}, plan);
            // The result that says stop has been consumed itself: stop_after 20 gives 21 results,
            // 0 to 20. For a full run min(60, 61) gives 60.
            const std::size_t expected = std::min(count, c.stop_after + 1);
            EXPECT_EQ(completed, c.stop_after == count);
            ASSERT_EQ(consumed.size(), expected);
            for (std::size_t i = 0; i < expected; ++i)
                EXPECT_EQ(consumed[i], i);
            // After a stop, jobs may have run without being consumed or not have run at all, so at
            // most once is all that holds for both kinds of run. The next check asks for exactly
            // once when nothing was stopped.
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_LE(produced[i], 1) << i;
            if (c.stop_after == count) {
                EXPECT_EQ(std::count(produced.begin(), produced.end(), 1), std::ptrdiff_t(count));
            }
            EXPECT_FALSE(too_far_ahead);
            // Finished results wait within the limit, beside the jobs that
            // were running when it was reached.
            if (c.waiting_limit != SIZE_MAX) {
                // With a limit of 3 and 8 threads up to 12 results may wait, and with a limit of 0
                // and one thread up to 2.
                EXPECT_LE(most_waiting, c.waiting_limit + threads + 1);
            }
        }
    }
}

TEST(OrderedRunner, SmallJobsLastOrdersOnlyTheLastStretch)
{
    // The second argument is the length of the stretch at the end that is sorted by falling cost.
    // With 4, indexes 0 to 2 stay put and the costs 2, 7, 7, 3 of indexes 3 to 6 give 4, 5, 6, 3.
    // Equal costs keep their index order, and a length beyond the list sorts all of it.
    const std::vector<std::int64_t> costs = {5, 1, 9, 2, 7, 7, 3};
    EXPECT_EQ(archive::small_jobs_last(costs, 0), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(archive::small_jobs_last(costs, 4), (std::vector<std::size_t>{0, 1, 2, 4, 5, 6, 3}));
    EXPECT_EQ(archive::small_jobs_last(costs, 100), (std::vector<std::size_t>{2, 4, 5, 0, 6, 3, 1}));
}

TEST(Compressor, FailuresEndWithTheirBoxAndCode)
{
    ScratchDir dir;
    platform::ScriptedPrompter prompts;
    const QString missing = dir.file(QStringLiteral("missing"));
    const QString out = dir.file(QStringLiteral("out"));
    const QString src = dir.write(QStringLiteral("same"), "abc");
    // The expected boxes are written out in full, with \r as the line break and the path at the
    // end, because the frame is checked against the same texts further down.
    const engine::Box compress_missing{platform::BoxKind::Error,
                                       "Compression aborted.\rCould not open file to be compressed. \rFile:" + missing};
    const engine::Box decompress_missing{
        platform::BoxKind::Error, "DeCompression aborted.\rCould not open the file to be decompressed.\rFile:" + missing};
    const engine::Box onto_source{platform::BoxKind::Error,
                                  "Compression aborted.\rCould not create the resulting file. \rFile:" + src};

    const archive::CompressorResult c = archive::compress_file(missing, out);
    EXPECT_EQ(c.code, archive::CF_SOURCE);
    EXPECT_EQ(c.outcome.code, engine::Outcome::Code::Failed);
    EXPECT_EQ(c.outcome.boxes, engine::Boxes{compress_missing});
    const archive::CompressorResult d = archive::decompress_file(missing, out);
    EXPECT_EQ(d.code, archive::DF_SOURCE);
    EXPECT_EQ(d.outcome.boxes, engine::Boxes{decompress_missing});
    // A compressed file may not replace its own source.
    EXPECT_EQ(archive::compress_file(src, src).outcome.boxes, engine::Boxes{onto_source});
    EXPECT_EQ(ScratchDir::read(src), QByteArray("abc"));
    // Neither failed call may leave a target behind, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(prompts.asked().empty());  // the jobs show nothing themselves

    // The compressor frame shows them, with the same codes.
    const settings::RunWindows no_windows;
    Tcompressor_frame frame(no_windows, prompts);
    EXPECT_EQ(frame.compress_file(missing, out), -1);
    EXPECT_EQ(frame.decompress_file(missing, out), -1);
    EXPECT_EQ(frame.compress_file(src, src), -2);
    // The frame's three calls gave one box each, in call order. The direct calls above added none,
    // or the list would be longer.
    EXPECT_EQ(prompts.box_texts(), (QStringList{compress_missing.text, decompress_missing.text, onto_source.text}));
}

TEST(Compressor, ReportsEachFileToItsProgressAndNamesWhatItWrote)
{
    ScratchDir dir;
    // Three times 1 << 20 bytes, enough for several chunks, while the progress must still hear of
    // one file.
    const QString src = dir.write(QStringLiteral("src"), QByteArray(3 * (1 << 20), 'z'));
    const QString packed = dir.file(QStringLiteral("packed"));
    const QString back = dir.file(QStringLiteral("back"));
    struct Noted : archive::ArchiveProgress {
        QStringList events;
        void file_started(archive::Direction way, const QString &source) override
        {
            events.append((way == archive::Direction::Compress ? "pack " : "unpack ") + source);
        }
        void file_done(archive::Direction, const QString &source) override { events.append("done " + source); }
        // This call is given no path, so the event is the bare word.
        void file_failed(archive::Direction) override { events.append("failed"); }
    } progress;
    const archive::CompressorResult c = archive::compress_file(src, packed, &progress);
    ASSERT_TRUE(c.outcome.ok());
    EXPECT_EQ(c.code, archive::CF_OK);
    EXPECT_EQ(c.outcome.written, QStringList{packed});
    const archive::CompressorResult d = archive::decompress_file(packed, back, &progress);
    ASSERT_TRUE(d.outcome.ok());
    EXPECT_EQ(d.outcome.written, QStringList{back});
    EXPECT_EQ(ScratchDir::read(back), ScratchDir::read(src));
    // The source is plain 'z' bytes, not a compressed file. Its first four bytes read as a size,
    // but 'z' is 0x7a, whose low half is not the 8 that a zlib header needs for deflate, so the
    // decoder refuses it.
    EXPECT_FALSE(archive::decompress_file(src, back, &progress).outcome.ok());
    // Each file gives one start and then either done or failed, never both, however many chunks it
    // was cut into.
    EXPECT_EQ(progress.events, (QStringList{"pack " + src, "done " + src, "unpack " + packed, "done " + packed,
                                            "unpack " + src, "failed"}));
}

}  // namespace
