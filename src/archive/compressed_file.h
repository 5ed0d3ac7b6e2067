#pragma once

// The compressed file: a 4-byte little-endian length of the data followed by
// one zlib stream (RFC 1950) holding it, at zlib's default level. Plain C++
// on zlib (no Qt).
//
// Large sources are deflated in chunks on several threads: each chunk is
// primed with the 32 KiB before it and ends on a byte boundary, so the chunks
// joined behind one zlib header form one ordinary stream whose Adler-32 is
// combined from theirs. A source of one chunk or less is deflated in one
// piece, byte for byte what zlib's own compress would give.

#include "engine/container/container_io.h"
#include "engine/outcome.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

namespace archive {

// Bytes of source handed to one deflate job.
inline constexpr std::int64_t chunk_size = std::int64_t(1) << 20;
// Largest source whose length fits the 32-bit size field.
inline constexpr std::int64_t largest_source = (std::int64_t(1) << 32) - 1;

// Result codes of compressing a file (archive::compress_file).
inline constexpr int CF_OK = 1;
inline constexpr int CF_SOURCE = -1;       // source not opened or not read
inline constexpr int CF_DESTINATION = -2;  // destination not created or written
inline constexpr int CF_STREAM = -3;       // compression stream not created
inline constexpr int CF_RELEASE = -4;      // output not completed
inline constexpr int CF_TOO_LARGE = -5;    // source of 4 GiB or more

// Result codes of decompressing one (archive::decompress_file).
inline constexpr int DF_OK = 1;
inline constexpr int DF_SOURCE = -1;       // source not opened
inline constexpr int DF_SIZE = -2;         // size field not read
inline constexpr int DF_DESTINATION = -3;  // destination not created
inline constexpr int DF_DATA = -4;         // data damaged, short, past its size, or not written
inline constexpr int DF_RELEASE = -5;      // output not completed

// Number of threads a compressor job that asks for wanted uses: wanted, or
// the machine's count (at least 1) for 0.
unsigned compressor_threads(unsigned wanted = 0);

class ChunkBufferPool;

// Bytes of a deflated piece. They are not zero-filled when the space is
// made; with a pool the memory comes from it and goes back to it when
// dropped, so a run reuses a few buffers instead of clearing new ones.
class ChunkBytes {
public:
    ChunkBytes() = default;
    explicit ChunkBytes(ChunkBufferPool *pool) : pool_(pool) {}
    ChunkBytes(ChunkBytes &&other) noexcept;
    ChunkBytes &operator=(ChunkBytes &&other) noexcept;
    ~ChunkBytes();

    unsigned char *data() { return data_.get(); }
    const unsigned char *data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    // Space for at least n bytes; the first size() bytes are kept.
    void reserve(std::size_t n);
    // n must not exceed capacity(); bytes past the old size are undefined.
    void set_size(std::size_t n) { size_ = n; }

private:
    void release() noexcept;

    ChunkBufferPool *pool_ = nullptr;
    std::unique_ptr<unsigned char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Spare buffers of one run's pieces, shared by its workers. It must outlive
// the ChunkBytes made from it; its buffers are freed with it.
class ChunkBufferPool {
public:
    ChunkBufferPool() = default;
    ChunkBufferPool(const ChunkBufferPool &) = delete;
    ChunkBufferPool &operator=(const ChunkBufferPool &) = delete;

    // The smallest spare buffer of at least n bytes, or a new one (not
    // cleared), with its capacity.
    std::pair<std::unique_ptr<unsigned char[]>, std::size_t> take(std::size_t n);
    void give(std::unique_ptr<unsigned char[]> data, std::size_t capacity);

private:
    std::mutex mutex_;
    std::vector<std::pair<std::unique_ptr<unsigned char[]>, std::size_t>> spare_;
};

// One deflated piece of a source.
struct DeflatedChunk {
    ChunkBytes bytes;                  // zlib stream (whole source) or raw deflate (a chunk)
    std::uint32_t adler = 1;           // Adler-32 of a raw chunk's input
    std::int64_t input_length = 0;
    std::string error;                 // empty when it went well
};

// The jobs of one source of `size` bytes: how many chunks it is cut into
// (1 for an empty or small source).
std::int64_t chunk_count(std::int64_t size);
// One worker's deflate state: a zlib stream of each kind, made on first use
// and reset between pieces, and the buffer its pieces are read into. The
// pieces' bytes come from pool (none: plain memory). One thread at a time.
class ChunkDeflater {
public:
    explicit ChunkDeflater(ChunkBufferPool *pool = nullptr);
    ChunkDeflater(const ChunkDeflater &) = delete;
    ChunkDeflater &operator=(const ChunkDeflater &) = delete;
    ~ChunkDeflater();

    // Deflates chunk `index` of the source open as fd (size bytes). A source
    // of one chunk gives a whole zlib stream; otherwise raw deflate ending on
    // a byte boundary (the last chunk ends the stream).
    DeflatedChunk chunk(int fd, std::int64_t size, std::int64_t index);
    // Deflates input (primed with dict) into chunk.bytes. whole: a complete
    // zlib stream; otherwise raw deflate ending with a sync flush, or with
    // the final block when last.
    void piece(const unsigned char *dict, std::size_t dict_length, const unsigned char *input, std::size_t length,
               bool whole, bool last, DeflatedChunk &chunk);

private:
    struct Stream;
    // The stream of the kind asked, ready for a new piece; null when zlib
    // could not make it.
    Stream *stream(bool whole);
    // Space for n bytes of input.
    unsigned char *input(std::size_t n);

    ChunkBufferPool *pool_;
    std::unique_ptr<Stream> streams_[2];
    std::unique_ptr<unsigned char[]> input_;
    std::size_t input_capacity_ = 0;
};

// The deflaters of a run's workers, one each, with the pool of their pieces.
class RunDeflaters {
public:
    explicit RunDeflaters(unsigned threads);
    ChunkDeflater &of_worker(std::size_t worker) { return *deflaters_.at(worker); }
    // What a piece's buffers weigh while it waits for its turn.
    static std::size_t weight(const DeflatedChunk &chunk) { return chunk.bytes.capacity(); }

private:
    ChunkBufferPool pool_;  // before the deflaters, which use it
    std::vector<std::unique_ptr<ChunkDeflater>> deflaters_;
};

// Joins the chunks of one source into its compressed file, written to out as
// they arrive in order: the size field, then (several chunks) the zlib
// header, the chunks and the combined Adler-32.
class CompressedFileJoiner {
public:
    CompressedFileJoiner(TCX_stream &out, std::int64_t size);
    // Takes chunk index (in order). Raises what out raises.
    void add(std::int64_t index, const DeflatedChunk &chunk);
    // Bytes written so far.
    std::int64_t written() const { return written_; }

private:
    TCX_stream &out_;
    std::int64_t size_;
    std::int64_t chunks_;
    std::uint32_t adler_ = 1;
    std::int64_t written_ = 0;
};

// The compressed file of bytes in memory (one piece, on this thread).
std::vector<unsigned char> compress_bytes(const unsigned char *data, std::size_t size);

// What inflating a compressed file ended with.
struct Inflation {
    // Done, or Failed with the box that says why.
    engine::Outcome outcome;
    // DF_OK, DF_SIZE (in ends inside the size field) or DF_DATA.
    int code = DF_OK;
    // The size field, once read.
    std::int64_t unpacked_size = -1;
};

// Inflates a compressed file read from in (its size field first) into out.
// The stream must end, with a correct checksum, after exactly the number of
// bytes its size field gives; bytes after it are ignored. A read failure of
// in raises ReadError, a write failure of out WriteError.
Inflation inflate_compressed(TCX_stream &in, TCX_stream &out);
// The same into memory; at most limit bytes are accepted before it fails.
Inflation inflate_compressed(TCX_stream &in, std::vector<unsigned char> &out, std::int64_t limit);

// How run_ordered hands out its jobs. The defaults: in index order, at most
// three jobs per thread past the one consumed next.
template <class R>
struct OrderedPlan {
    // The order in which jobs are started: a permutation of [0, count), or
    // empty for 0, 1, 2 ... The job consumed next is started first whenever
    // it is not running yet, so no order can hold the run up.
    std::vector<std::size_t> start_order;
    // Jobs past the one consumed next that may be running or waiting
    // (0: three per thread).
    std::size_t ahead = 0;
    // With weight: while the finished results waiting for their turn weigh
    // more than waiting_limit, only the job consumed next is started.
    std::function<std::size_t(const R &)> weight;
    std::size_t waiting_limit = 0;
};

// A start order for jobs of the given costs: in index order, except that the
// last `stretch` jobs start biggest first, so that a run ends on its small
// jobs and its threads run out of work together.
std::vector<std::size_t> small_jobs_last(const std::vector<std::int64_t> &costs, std::size_t stretch);

// Runs produce(i, worker) for i in [0, count) on worker threads (worker: the
// thread's number, below compressor_threads(threads)) and hands each result
// to consume(i, result) on the calling thread in order. consume returns false
// to stop: no new job is started and the call returns false once the running
// ones have ended. plan says in which order jobs start and how many results
// may wait. idle runs on the calling thread now and then while it waits.
// threads: as compressor_threads reads it.
template <class R>
bool run_ordered(unsigned threads, std::size_t count, const std::function<R(std::size_t, std::size_t)> &produce,
                 const std::function<bool(std::size_t, R &)> &consume,
                 const std::function<void()> &idle = {}, const OrderedPlan<R> &plan = {});

}  // namespace archive

#include "archive/ordered_runner.inl"
