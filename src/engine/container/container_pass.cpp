#include "engine/container/container_pass.h"

#include "cipher/CXconst.h"
#include "cipher/CXcrypt.h"
#include "cipher/CXsha1.h"
#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/container_io.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace container {

namespace {

// Bytes written between two requests to start write-back.
constexpr std::uint64_t writeback_step = std::uint64_t(8) << 20;
// Buffers of a threaded pass.
constexpr std::size_t pipeline_slots = 6;
// Chunks are a multiple of the library's stream piece (every cipher's block
// divides it), so only the last piece of a stream is short.
constexpr std::size_t chunk_granule = cx_stream_chunk;
static_assert(pass_chunk_cap % chunk_granule == 0);

struct Slot {
    char *data = nullptr;
    std::size_t size = 0;      // bytes in this chunk
    std::uint64_t index = 0;   // chunk number
    std::size_t skip = 0;      // leading bytes that are not the file's (name prefix)
};

// Chunks of a stream of total bytes.
struct Geometry {
    std::size_t chunk = 0;
    std::uint64_t chunks = 0;
    std::uint64_t total = 0;

    explicit Geometry(std::uint64_t total_bytes) : total(total_bytes)
    {
        const std::uint64_t rounded =
            (std::max<std::uint64_t>(total_bytes, 1) + chunk_granule - 1) / chunk_granule * chunk_granule;
        chunk = static_cast<std::size_t>(std::min<std::uint64_t>(rounded, pass_chunk_cap));
        chunks = total_bytes == 0 ? 0 : (total_bytes + chunk - 1) / chunk;
    }
    std::size_t size_of(std::uint64_t index) const
    {
        return static_cast<std::size_t>(std::min<std::uint64_t>(chunk, total - index * chunk));
    }
};

// Ends a decryption pass early without an error.
struct PassEnded {
    DecryptEnd end;
};

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs every chunk through the stages in order. With more than one chunk
// each stage runs on its own thread (caller_stage on the calling thread)
// and chunks travel between them in a ring of reused buffers; with one, all
// stages run here. The first exception of any stage stops every stage and
// is raised here once all have ended. Buffers are cleared before the
// pipeline goes.
class Pipeline {
public:
    using Stage = std::function<void(Slot &)>;

    Pipeline(const Geometry &geometry, std::vector<Stage> stages, std::size_t caller_stage)
        : geometry_(geometry), stages_(std::move(stages)), caller_stage_(caller_stage),
          queues_(stages_.size())
    {
        const std::size_t count =
            geometry_.chunks > 1 ? std::size_t(std::min<std::uint64_t>(geometry_.chunks, pipeline_slots)) : 1;
        for (std::size_t i = 0; i < count; ++i) {
            // Uninitialised: every byte handed on has been read first.
            buffers_.emplace_back(new char[geometry_.chunk]);
            queues_[0].push_back(i);
        }
        slots_.resize(count);
        used_.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i)
            slots_[i].data = buffers_[i].get();
    }

    // The bytes the chunks reached are cleared; the rest of a buffer never
    // held any (clearing it would only fault its pages in).
    ~Pipeline()
    {
        for (std::size_t i = 0; i < buffers_.size(); ++i)
            cipher::secure_zero(buffers_[i].get(), used_[i]);
    }

    void run()
    {
        if (geometry_.chunks == 0)
            return;
        if (geometry_.chunks == 1) {
            Slot &slot = slots_[0];
            slot.index = 0;
            slot.size = geometry_.size_of(0);
            used_[0] = slot.size;
            for (const Stage &stage : stages_)
                stage(slot);
            return;
        }
        std::vector<std::thread> threads;
        try {
            for (std::size_t k = 0; k < stages_.size(); ++k) {
                if (k != caller_stage_)
                    threads.emplace_back([this, k] { loop(k); });
            }
        } catch (...) {
            fail(std::current_exception());
        }
        loop(caller_stage_);
        for (std::thread &t : threads)
            t.join();
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    void loop(std::size_t k)
    {
        try {
            for (std::uint64_t i = 0; i < geometry_.chunks; ++i) {
                std::size_t s = 0;
                if (!pop(k, s))
                    return;
                Slot &slot = slots_[s];
                if (k == 0) {
                    slot.index = i;
                    slot.size = geometry_.size_of(i);
                    slot.skip = 0;
                    used_[s] = std::max(used_[s], slot.size);
                }
                stages_[k](slot);
                push((k + 1) % stages_.size(), s);
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    bool pop(std::size_t queue, std::size_t &slot)
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stopped_ || !queues_[queue].empty(); });
        if (stopped_)
            return false;
        slot = queues_[queue].front();
        queues_[queue].pop_front();
        return true;
    }

    void push(std::size_t queue, std::size_t slot)
    {
        {
            std::lock_guard lock(mutex_);
            queues_[queue].push_back(slot);
        }
        ready_.notify_all();
    }

    void fail(std::exception_ptr e)
    {
        {
            std::lock_guard lock(mutex_);
            if (!error_)
                error_ = e;
            stopped_ = true;
        }
        ready_.notify_all();
    }

    const Geometry &geometry_;
    std::vector<Stage> stages_;
    std::size_t caller_stage_;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::vector<Slot> slots_;
    std::vector<std::size_t> used_;  // bytes of each buffer any chunk reached
    std::vector<std::deque<std::size_t>> queues_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool stopped_ = false;
    std::exception_ptr error_;
};

// Reads exactly size bytes at offset; ReadError when the file ends first.
void read_exactly(int fd, char *data, std::size_t size, std::int64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raise_read_error("read", errno);
        if (n == 0)
            throw ReadError("read: unexpected end of file");
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
}

// The keyed cipher of a pass; its key material is cleared when it goes.
class PassCipher {
public:
    PassCipher(int cipher_code, std::string_view password)
    {
        cipher_ = create_cipher(cipher_code);
        if (!cipher_)
            throw ECX_cipher("Cipher code not recognized");
        try {
            cipher_->InitFromPassword(password, TCX_sha1::ClassRef());
        } catch (...) {
            cipher_->ClearKeyMaterial();
            throw;
        }
    }
    ~PassCipher() { cipher_->ClearKeyMaterial(); }
    TCX_cipher &operator*() { return *cipher_; }
    TCX_cipher *operator->() { return cipher_.get(); }

private:
    std::unique_ptr<TCX_cipher> cipher_;
};

class Hash {
public:
    explicit Hash(bool on) : on_(on)
    {
        if (on_)
            sha1_.Init();
    }
    void update(const char *data, std::size_t size)
    {
        if (on_ && size > 0)
            sha1_.UpdateBuffer(data, size);
    }
    std::string finish()
    {
        if (!on_)
            return {};
        sha1_digest digest{};
        sha1_.FinishDigest(digest.data());
        sha1_.ClearHashState();
        return digest_hex(digest.data(), digest.size());
    }

private:
    bool on_;
    TCX_sha1 sha1_;
};

// The cipher is called on the stream in pieces of cx_stream_chunk bytes, as
// the library's stream calls do: RC4 starts its indices anew on every call,
// so the stored bytes depend on the pieces.
void encipher_pieces(TCX_cipher &cipher, char *data, std::size_t size, bool encrypt)
{
    for (std::size_t done = 0; done < size; done += cx_stream_chunk) {
        const std::size_t n = std::min(cx_stream_chunk, size - done);
        if (encrypt)
            cipher.EncryptBuffer(data + done, data + done, n);
        else
            cipher.DecryptBuffer(data + done, data + done, n);
    }
}

// Wraps a stage so that its time is added to total.
Pipeline::Stage timed(double &total, std::function<void(Slot &)> stage)
{
    return [&total, stage = std::move(stage)](Slot &slot) {
        const auto t0 = std::chrono::steady_clock::now();
        stage(slot);
        total += since(t0);
    };
}

}  // namespace

void FdSink::write(const char *data, std::size_t size)
{
    if (written_ == 0 && kicked_ == 0) {
        const off_t start = ::lseek(fd_, 0, SEEK_CUR);
        kicked_ = start > 0 ? std::uint64_t(start) : 0;
        written_ = kicked_;
    }
    write_all(fd_, data, size);
    written_ += size;
    if (written_ - kicked_ >= writeback_step) {
        // Only a hint: a file system that cannot start write-back early
        // flushes it all at the end.
        ::sync_file_range(fd_, off_t(kicked_), off_t(written_ - kicked_), SYNC_FILE_RANGE_WRITE);
        kicked_ = written_;
    }
}

std::string encrypt_pass(int cipher_code, std::string_view password, std::string_view stored_name,
                         int source_fd, std::int64_t size, PlainSink &out, bool record,
                         PassTimes *times)
{
    PassCipher cipher(cipher_code, password);
    std::string prefix(std::size_t(name_length_size), '\0');
    put_le32(reinterpret_cast<unsigned char *>(prefix.data()), static_cast<std::int32_t>(stored_name.size()));
    prefix.append(stored_name);
    const Geometry geometry(prefix.size() + std::uint64_t(std::max<std::int64_t>(size, 0)));
    Hash hash(record);
    PassTimes t;

    auto read = [&](Slot &slot) {
        const std::uint64_t begin = slot.index * geometry.chunk;
        std::size_t filled = 0;
        if (begin < prefix.size()) {
            filled = std::min<std::size_t>(slot.size, prefix.size() - std::size_t(begin));
            std::copy_n(prefix.data() + begin, filled, slot.data);
        }
        slot.skip = filled;
        const std::int64_t file_offset = std::int64_t(begin + filled - prefix.size());
        read_exactly(source_fd, slot.data + filled, slot.size - filled, file_offset);
    };
    auto hash_stage = [&](Slot &slot) { hash.update(slot.data + slot.skip, slot.size - slot.skip); };
    auto encipher = [&](Slot &slot) { encipher_pieces(*cipher, slot.data, slot.size, true); };
    auto write = [&](Slot &slot) { out.write(slot.data, slot.size); };

    Pipeline pipeline(geometry,
                      {timed(t.read, read), timed(t.hash, hash_stage), timed(t.cipher, encipher),
                       timed(t.write, write)},
                      2);
    pipeline.run();
    report_pass_times(times, t);
    return hash.finish();
}

void write_record_at(int fd, std::string_view record)
{
    const std::int64_t offset = written_payload_offset - std::int64_t(record_length);
    if (record.size() != record_length)
        throw WriteError("write: the record must have 40 digits");
    ssize_t n;
    do {
        n = ::pwrite(fd, record.data(), record.size(), offset);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        raise_write_error("write", errno);
    if (std::size_t(n) != record.size())
        raise_write_error("write", EIO);
}

namespace {

// Fills data with size bytes of the payload from offset in it.
using PayloadRead = std::function<void(char *data, std::size_t size, std::int64_t offset)>;

DecryptPass run_decrypt_pass(int cipher_code, std::string_view password, const PayloadRead &read_at,
                             std::int64_t payload_size, PlainSink &sink, bool record, PassTimes *times)
{
    DecryptPass result;
    if (payload_size < name_length_size) {
        result.end = DecryptEnd::bad_name_length;
        return result;
    }
    PassCipher cipher(cipher_code, password);
    const Geometry geometry{std::uint64_t(payload_size)};
    Hash hash(record);
    PassTimes t;

    auto read = [&](Slot &slot) {
        read_at(slot.data, slot.size, std::int64_t(slot.index * geometry.chunk));
    };
    auto decipher = [&](Slot &slot) {
        encipher_pieces(*cipher, slot.data, slot.size, false);
        if (slot.index != 0)
            return;
        // The whole name prefix lies in the first chunk: a chunk is the whole
        // payload or larger than the longest name allowed.
        const std::int32_t n = get_le32(reinterpret_cast<const unsigned char *>(slot.data));
        if (!stored_name_length_ok(n, payload_size))
            throw PassEnded{DecryptEnd::bad_name_length};
        result.stored_name.assign(slot.data + name_length_size, std::size_t(n));
        slot.skip = std::size_t(name_length_size) + std::size_t(n);
        if (!sink.begin(result.stored_name, payload_size - std::int64_t(slot.skip)))
            throw PassEnded{DecryptEnd::declined};
    };
    auto hash_stage = [&](Slot &slot) { hash.update(slot.data + slot.skip, slot.size - slot.skip); };
    auto write = [&](Slot &slot) {
        if (slot.size > slot.skip)
            sink.write(slot.data + slot.skip, slot.size - slot.skip);
    };

    try {
        Pipeline pipeline(geometry,
                          {timed(t.read, read), timed(t.cipher, decipher), timed(t.hash, hash_stage),
                           timed(t.write, write)},
                          1);
        pipeline.run();
        report_pass_times(times, t);
    } catch (const PassEnded &ended) {
        result.end = ended.end;
        hash.finish();
        return result;
    }
    result.record = hash.finish();
    return result;
}

}  // namespace

DecryptPass decrypt_pass(int cipher_code, std::string_view password, int in_fd,
                         std::int64_t payload_offset, std::int64_t payload_size, PlainSink &sink,
                         bool record, PassTimes *times)
{
    return run_decrypt_pass(
        cipher_code, password,
        [&](char *data, std::size_t size, std::int64_t offset) {
            read_exactly(in_fd, data, size, payload_offset + offset);
        },
        payload_size, sink, record, times);
}

DecryptPass decrypt_pass(int cipher_code, std::string_view password, std::string_view payload,
                         std::int64_t payload_size, PlainSink &sink, bool record, PassTimes *times)
{
    return run_decrypt_pass(
        cipher_code, password,
        [&](char *data, std::size_t size, std::int64_t offset) {
            if (offset < 0 || std::uint64_t(offset) > payload.size()
                || size > payload.size() - std::size_t(offset))
                throw ReadError("read: unexpected end of file");
            std::memcpy(data, payload.data() + offset, size);
        },
        payload_size, sink, record, times);
}

}  // namespace container
