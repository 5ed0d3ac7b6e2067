/*
 * Turns a source into a size field plus one zlib stream, and back again. For compression, a
 * worker's ChunkDeflater reads one chunk together with the bytes before it and deflates it into a
 * ChunkBytes, and CompressedFileJoiner writes the results in index order while folding their
 * checksums together. Decompression reads the size field first, then inflates piece by piece and
 * holds the output against that size. Workers share the source descriptor and the buffer pool,
 * while zlib state belongs to a single deflater. Compression and format failures come back inside
 * the results; stream failures arrive as exceptions.
 */
#include "archive/compressed_file.h"

#include "engine/container/little_endian.h"
#include "platform/plain/status.h"

#include <zlib.h>

#include <algorithm>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

// Spare buffers kept at once; one given back beyond this number is freed instead.
constexpr std::size_t pooled_at_most = 64;
constexpr std::size_t buffer_granule = std::size_t(64) << 10;

// The farthest distance deflate can refer back, so priming a chunk with more than this would gain
// nothing.
constexpr std::int64_t dictionary_size = 32768;

// Reads exactly length bytes at offset; a failure on an error or when the
// file is shorter.
platform::Status pread_all(int fd, unsigned char *into, std::int64_t length, std::int64_t offset)
{
    // One pread may return less than asked, so the loop goes on from where it stopped. The
    // explicit offset leaves the descriptor's file position alone, which lets several workers read
    // through the same fd.
    while (length > 0) {
        const ssize_t n = ::pread(fd, into, static_cast<std::size_t>(length), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return platform::Status::failure(std::string("read: ") + std::strerror(errno));
        // End of file before length bytes: the source shrank after its size was taken.
        if (n == 0)
            return platform::Status::failure("read: the file became shorter while it was read");
        into += n;
        length -= n;
        offset += n;
    }
    return {};
}

std::int64_t chunk_begin(std::int64_t index) { return index * chunk_size; }

}  // namespace

std::pair<std::unique_ptr<unsigned char[]>, std::size_t> ChunkBufferPool::take(std::size_t n)
{
    {
        // Held for the search alone; a new buffer is allocated after the lock is dropped, so a
        // slow allocation does not hold up other workers.
        std::lock_guard lock(mutex_);
        // Best fit: taking the smallest buffer that is large enough leaves the bigger ones for
        // bigger requests.
        auto best = spare_.end();
        for (auto it = spare_.begin(); it != spare_.end(); ++it)
            if (it->second >= n && (best == spare_.end() || it->second < best->second))
                best = it;
        if (best != spare_.end()) {
            auto found = std::move(*best);
            spare_.erase(best);
            return found;
        }
    }
    // Rounding up makes buffers for slightly different requests interchangeable: 70000 bytes give
    // (70000 + 65535) / 65536 = 2 granules, so 131072 bytes.
    const std::size_t rounded = (n + buffer_granule - 1) / buffer_granule * buffer_granule;
    return {std::make_unique_for_overwrite<unsigned char[]>(rounded), rounded};
}

void ChunkBufferPool::give(std::unique_ptr<unsigned char[]> data, std::size_t capacity)
{
    std::lock_guard lock(mutex_);
    // When the pool is full, the buffer stays in the parameter and is freed with it.
    if (spare_.size() < pooled_at_most)
        spare_.emplace_back(std::move(data), capacity);
}

ChunkBytes::ChunkBytes(ChunkBytes &&other) noexcept
    : pool_(other.pool_), data_(std::move(other.data_)), size_(other.size_), capacity_(other.capacity_)
{
    // The other object has lost its memory, so its sizes must say so; with the old capacity, its
    // next reserve would return early with no buffer behind it.
    other.size_ = other.capacity_ = 0;
}

ChunkBytes &ChunkBytes::operator=(ChunkBytes &&other) noexcept
{
    if (this != &other) {
        // Must come before pool_ is replaced, so that the old buffer goes back to the pool it came
        // from.
        release();
        pool_ = other.pool_;
        data_ = std::move(other.data_);
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

ChunkBytes::~ChunkBytes() { release(); }

void ChunkBytes::release() noexcept
{
    // Runs in the destructor and in noexcept moves, so an exception from give, for example when
    // its list cannot grow, must not escape. The buffer is then freed rather than pooled.
    if (data_ && pool_) {
        try {
            pool_->give(std::move(data_), capacity_);
        } catch (...) {
        }
    }
    data_.reset();
    size_ = capacity_ = 0;
}

void ChunkBytes::reserve(std::size_t n)
{
    if (n <= capacity_)
        return;
    // A pool may hand out more than n, so the capacity comes back with the buffer; without a pool
    // it is exactly n.
    auto [bigger, bigger_capacity] =
        pool_ ? pool_->take(n)
              : std::pair{std::make_unique_for_overwrite<unsigned char[]>(n), n};
    if (size_)
        std::memcpy(bigger.get(), data_.get(), size_);
    // release() zeroes size_, so it is saved first and restored once the new buffer is in place.
    const std::size_t kept = size_;
    release();
    data_ = std::move(bigger);
    capacity_ = bigger_capacity;
    size_ = kept;
}

unsigned compressor_threads(unsigned wanted)
{
    if (wanted)
        return wanted;
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

std::int64_t chunk_count(std::int64_t size)
{
    // An empty source still counts as one chunk, so a valid stream is written for it. Above that
    // the count rounds up: 1048577 bytes give 2 chunks.
    if (size <= chunk_size)
        return 1;
    return (size + chunk_size - 1) / chunk_size;
}

// Allocated on its own and not moved afterwards, because zlib's internal state keeps a pointer
// back to its z_stream.
struct ChunkDeflater::Stream {
    z_stream z{};
    bool ready = false;  // made
    bool used = false;   // holds a piece: reset before the next one
};

ChunkDeflater::ChunkDeflater(ChunkBufferPool *pool) : pool_(pool) {}

ChunkDeflater::~ChunkDeflater()
{
    for (auto &s : streams_)
        if (s && s->ready)
            deflateEnd(&s->z);
}

unsigned char *ChunkDeflater::input(std::size_t n)
{
    if (n > input_capacity_) {
        // The old contents are not needed, so the old buffer goes before the new one is made and
        // the two do not take memory together.
        input_.reset();
        input_ = std::make_unique_for_overwrite<unsigned char[]>(n);
        input_capacity_ = n;
    }
    return input_.get();
}

ChunkDeflater::Stream *ChunkDeflater::stream(bool whole)
{
    // Slot 0 holds the zlib-wrapped stream and slot 1 the raw one, as the wrapping is fixed when a
    // stream is made.
    std::unique_ptr<Stream> &s = streams_[whole ? 0 : 1];
    if (!s)
        s = std::make_unique<Stream>();
    if (!s->ready) {
        // Negative window bits ask zlib for raw deflate, without header or checksum; the joiner
        // adds those around several chunks.
        const int bits = whole ? MAX_WBITS : -MAX_WBITS;
        if (deflateInit2(&s->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return nullptr;
        // Set after success, so a stream that could not be made is tried again at the next piece.
        s->ready = true;
    } else if (s->used && deflateReset(&s->z) != Z_OK) {
        return nullptr;
    }
    s->used = true;
    return s.get();
}

void ChunkDeflater::piece(const unsigned char *dict, std::size_t dict_length, const unsigned char *input,
                          std::size_t length, bool whole, bool last, DeflatedChunk &chunk)
{
    Stream *s = stream(whole);
    if (!s) {
        chunk.error = "the compression stream could not be made";
        return;
    }
    z_stream *z = &s->z;
    // Raw deflate takes the dictionary at a block boundary; here it is set on a fresh or reset
    // stream, before any input. The inflater needs no dictionary, since these bytes directly
    // precede the chunk in the joined stream.
    if (dict_length > 0 && deflateSetDictionary(z, dict, static_cast<uInt>(dict_length)) != Z_OK) {
        chunk.error = "the compression stream could not be primed";
        return;
    }
    chunk.bytes = ChunkBytes(pool_);
    // Usually enough for one deflate call, with some room beyond the bound; the loop below grows
    // the buffer if it is not.
    chunk.bytes.reserve(deflateBound(z, static_cast<uLong>(length)) + 16);
    // Offers the whole buffer to zlib, including what a pooled one has beyond the request; the
    // size is cut back after the loop.
    chunk.bytes.set_size(chunk.bytes.capacity());
    z->next_in = const_cast<unsigned char *>(input);
    z->avail_in = static_cast<uInt>(length);
    z->next_out = chunk.bytes.data();
    z->avail_out = static_cast<uInt>(chunk.bytes.size());
    // Z_FINISH writes the final block. Z_SYNC_FLUSH ends on a byte boundary without one, so that
    // the next chunk can follow in the same stream.
    const int flush = (whole || last) ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        const int rc = deflate(z, flush);
        if (rc == Z_STREAM_ERROR) {
            chunk.error = "the data could not be compressed";
            return;
        }
        // For a sync flush, consumed input is not enough: with the output full, zlib may still
        // hold pending bytes, so there must be space left as well.
        const bool done = flush == Z_FINISH ? rc == Z_STREAM_END : (z->avail_in == 0 && z->avail_out != 0);
        if (done)
            break;
        // The buffer is full and its size equals its capacity, so reserve carries over what was
        // written. The memory moves, hence next_out is set anew behind the old bytes.
        if (z->avail_out == 0) {
            const std::size_t used = chunk.bytes.size();
            chunk.bytes.reserve(used * 2);
            chunk.bytes.set_size(chunk.bytes.capacity());
            z->next_out = chunk.bytes.data() + used;
            z->avail_out = static_cast<uInt>(chunk.bytes.size() - used);
        }
    }
    // Drops the unused tail: 131072 bytes offered with 31072 left give a size of 100000.
    chunk.bytes.set_size(chunk.bytes.size() - z->avail_out);
    // A whole stream carries its own checksum; a raw piece's is combined by
    // the joiner.
    if (!whole)
        chunk.adler = static_cast<std::uint32_t>(adler32(1, input, static_cast<uInt>(length)));
    chunk.input_length = static_cast<std::int64_t>(length);
}

DeflatedChunk ChunkDeflater::chunk(int fd, std::int64_t size, std::int64_t index)
{
    DeflatedChunk chunk;
    const std::int64_t chunks = chunk_count(size);
    const std::int64_t begin = chunk_begin(index);
    // For a source of 2500000 bytes, index 2 begins at 2097152 and has 402848 bytes; with its
    // dictionary, 435616 bytes are read from offset 2064384.
    const std::int64_t length = std::min(chunk_size, size - begin);
    const std::int64_t dict = index == 0 ? 0 : std::min(dictionary_size, begin);
    // The extra byte keeps the allocation from being empty for an empty source.
    unsigned char *buffer = input(static_cast<std::size_t>(dict + std::max<std::int64_t>(length, 0)) + 1);
    if (dict + length > 0) {
        if (const platform::Status read = pread_all(fd, buffer, dict + length, begin - dict); !read) {
            chunk.error = read.error();
            return chunk;
        }
    }
    // A source that grew is noticed by its caller through its size; one that
    // shrank by the short read above.
    piece(buffer, static_cast<std::size_t>(dict), buffer + dict, static_cast<std::size_t>(length), chunks == 1,
          index == chunks - 1, chunk);
    return chunk;
}

RunDeflaters::RunDeflaters(unsigned threads)
{
    // The same count run_ordered uses for its worker numbers, so of_worker finds a deflater when
    // both are given the same threads value.
    const unsigned count = compressor_threads(threads);
    deflaters_.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        deflaters_.push_back(std::make_unique<ChunkDeflater>(&pool_));
}

std::vector<std::size_t> small_jobs_last(const std::vector<std::int64_t> &costs, std::size_t stretch)
{
    std::vector<std::size_t> order(costs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto tail = order.end() - static_cast<std::ptrdiff_t>(std::min(stretch, order.size()));
    // Costs {5, 1, 9, 3} with a stretch of 3 give the order 0, 2, 3, 1. Equal costs stay in index
    // order, and a stretch beyond the count sorts the whole list.
    std::stable_sort(tail, order.end(), [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
    return order;
}

CompressedFileJoiner::CompressedFileJoiner(TCX_stream &out, std::int64_t size)
    : out_(out), size_(size), chunks_(chunk_count(size))
{
}

void CompressedFileJoiner::add(std::int64_t index, const DeflatedChunk &chunk)
{
    if (index == 0) {
        unsigned char field[6];
        // The cast keeps the low 32 bits, so sizes from 2 GiB up are stored correctly although the
        // signed value is negative; read_size_field undoes it.
        container::put_le32(field, static_cast<std::int32_t>(size_));
        field[4] = 0x78;  // deflate, 32 KiB window, default level
        field[5] = 0x9C;
        // A single chunk is a whole zlib stream with its own header, so just the size field goes
        // before it.
        const std::size_t head = chunks_ == 1 ? 4 : 6;
        out_.Write(field, head);
        written_ += static_cast<std::int64_t>(head);
    }
    if (!chunk.bytes.empty())
        out_.Write(chunk.bytes.data(), chunk.bytes.size());
    written_ += static_cast<std::int64_t>(chunk.bytes.size());
    if (chunks_ == 1)
        return;
    // Combining needs the length of the part being appended and depends on the order, which is why
    // chunks must arrive by index.
    adler_ = index == 0 ? chunk.adler
                        : static_cast<std::uint32_t>(adler32_combine(adler_, chunk.adler,
                                                                     static_cast<z_off_t>(chunk.input_length)));
    if (index == chunks_ - 1) {
        // The zlib format stores its checksum with the high byte first, unlike the little-endian
        // size field.
        const unsigned char trailer[4] = {static_cast<unsigned char>(adler_ >> 24),
                                          static_cast<unsigned char>(adler_ >> 16),
                                          static_cast<unsigned char>(adler_ >> 8),
                                          static_cast<unsigned char>(adler_)};
        out_.Write(trailer, 4);
        written_ += 4;
    }
}

std::vector<unsigned char> compress_bytes(const unsigned char *data, std::size_t size)
{
    std::vector<unsigned char> result(4);
    container::put_le32(result.data(), static_cast<std::int32_t>(size));
    DeflatedChunk whole;
    ChunkDeflater deflater;
    // As a whole stream the piece brings its own header and checksum, so the size field is all
    // that is put before it.
    deflater.piece(nullptr, 0, data, size, true, true, whole);
    result.insert(result.end(), whole.bytes.data(), whole.bytes.data() + whole.bytes.size());
    return result;
}

namespace {

// Records a failure of an inflation: code and why.
bool inflation_failed(Inflation &inflation, int code, const std::string &why)
{
    inflation.code = code;
    inflation.outcome.fail(QString::fromStdString(why));
    return false;
}

// Reads the size field into inflation; false (DF_SIZE) when in ends inside it.
bool read_size_field(TCX_stream &in, Inflation &inflation)
{
    unsigned char field[4];
    std::size_t got = 0;
    // Read may deliver the field in parts; 0 means the end of the input.
    while (got < 4) {
        const std::size_t n = in.Read(field + got, 4 - got);
        if (n == 0)
            break;
        got += n;
    }
    if (got < 4)
        return inflation_failed(inflation, DF_SIZE, "the file is shorter than its size field");
    // Passing through uint32_t keeps large sizes positive: the bytes 00 00 00 80 mean 2147483648.
    inflation.unpacked_size = static_cast<std::uint32_t>(container::get_le32(field));
    return true;
}

// Inflates the rest of in, handing each piece of output to take (which may
// refuse it by returning false). limit: the size field.
template <class Take>
void inflate_rest(TCX_stream &in, std::uint64_t limit, Inflation &inflation, Take take)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        inflation_failed(inflation, DF_DATA, "the decompression stream could not be made");
        return;
    }
    ChunkBytes input;
    ChunkBytes output;
    input.reserve(std::size_t(1) << 18);
    output.reserve(std::size_t(1) << 18);
    input.set_size(input.capacity());
    output.set_size(output.capacity());
    std::uint64_t produced = 0;
    int rc = Z_OK;
    std::string error;
    while (rc != Z_STREAM_END) {
        // Refilled when used up; after a full output buffer, the loop first goes on with the input
        // that is left.
        if (z.avail_in == 0) {
            const std::size_t n = in.Read(input.data(), input.size());
            if (n == 0) {
                error = "the compressed data ends early";
                break;
            }
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(output.size());
        rc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR means no progress was possible this time and is not fatal; the next round
        // brings new output space and, if needed, more input.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            error = std::string("the compressed data is damaged") + (z.msg ? std::string(" (") + z.msg + ")" : "");
            break;
        }
        const std::size_t have = output.size() - z.avail_out;
        // Tested before the piece is handed on, so take gets nothing past the limit: with a limit
        // of 300000, a second piece of 50000 after 262144 is refused whole.
        if (produced + have > limit) {
            error = "the compressed data holds more than its size field says";
            break;
        }
        produced += have;
        if (have && !take(output.data(), have)) {
            error = "the data is larger than allowed";
            break;
        }
    }
    inflateEnd(&z);
    // An earlier error is kept, as it is the real reason for the missing bytes.
    if (error.empty() && produced != limit)
        error = "the compressed data holds fewer bytes than its size field says";
    if (!error.empty())
        inflation_failed(inflation, DF_DATA, error);
}

}  // namespace

Inflation inflate_compressed(TCX_stream &in, TCX_stream &out)
{
    Inflation inflation;
    if (!read_size_field(in, inflation))
        return inflation;
    // Pieces are written as they are produced, so a failure found late leaves data in out; the
    // caller has to discard it.
    inflate_rest(in, std::uint64_t(inflation.unpacked_size), inflation, [&](const unsigned char *p, std::size_t n) {
        out.Write(p, n);
        return true;
    });
    return inflation;
}

Inflation inflate_compressed(TCX_stream &in, std::vector<unsigned char> &out, std::int64_t limit)
{
    out.clear();
    Inflation inflation;
    if (!read_size_field(in, inflation))
        return inflation;
    // Checked before inflating. Since inflate_rest stops at the size field, out cannot grow past
    // limit afterwards.
    if (inflation.unpacked_size > limit) {
        inflation_failed(inflation, DF_DATA, "the size field is larger than allowed");
        return inflation;
    }
    inflate_rest(in, std::uint64_t(inflation.unpacked_size), inflation, [&](const unsigned char *p, std::size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
    });
    return inflation;
}

}  // namespace archive
