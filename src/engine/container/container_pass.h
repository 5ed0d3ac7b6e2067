#pragma once

// One pass through a container's payload, with no plaintext copy anywhere:
// encryption reads the source once, hashing its bytes and enciphering the
// plain container (name length, stored name, file) chunk by chunk straight
// into the output; decryption deciphers the payload chunk by chunk, takes the
// stored name from its first bytes and hands the file's bytes to a sink while
// hashing them.
//
// A large payload runs as a pipeline: reading (and, when encrypting,
// hashing) on one thread, the cipher on the calling thread, writing (and,
// when decrypting, hashing) on a third, over a few buffers reused from chunk
// to chunk. A small one runs on the calling thread alone. Buffers are sized
// to the payload (up to pass_chunk_cap), never zero-filled, and cleared
// when the pass ends, since they held plaintext. Plain C++ (no Qt).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/container/pass_times.h"

namespace container {

// The largest buffer of a pass; a multiple of every cipher's block.
inline constexpr std::size_t pass_chunk_cap = std::size_t(1) << 20;

// Where the file held in a deciphered payload goes.
class PlainSink {
public:
    virtual ~PlainSink() = default;
    // The stored name has been read and file_size bytes of the file follow.
    // Called on the thread that runs the pass, before any write. false ends
    // the pass (DecryptEnd::declined).
    virtual bool begin(const std::string &stored_name, std::int64_t file_size) = 0;
    // The file's next bytes, in order; may be called on another thread.
    // Raises WriteError when they cannot be kept.
    virtual void write(const char *data, std::size_t size) = 0;
};

// Writes size bytes to fd at its current offset, asking the system now and
// then to start writing back what it holds, so that the final flush has
// little left to do. Raises WriteError.
class FdSink : public PlainSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    bool begin(const std::string &, std::int64_t) override { return true; }
    void write(const char *data, std::size_t size) override;

private:
    int fd_;
    std::uint64_t written_ = 0;
    std::uint64_t kicked_ = 0;  // bytes already handed to write-back
};

// Enciphers the plain container (stored_name's length as 4 bytes
// little-endian, stored_name, then size bytes of source_fd from offset 0)
// with the cipher of cipher_code keyed from password, appending it to out
// at its current offset. With record, returns the SHA-1 text of the size
// bytes read (upper-case hex), else "". Raises ECX_cipher for an unknown
// cipher code or a failing key set-up, ReadError when the source cannot be
// read or ends early, WriteError when out cannot take the bytes.
std::string encrypt_pass(int cipher_code, std::string_view password, std::string_view stored_name,
                         int source_fd, std::int64_t size, PlainSink &out, bool record,
                         PassTimes *times = nullptr);

// Fills the record field of the container being written to fd (written by
// make_header_bytes with a place holder) with the 40-digit record. Raises
// WriteError.
void write_record_at(int fd, std::string_view record);

enum class DecryptEnd {
    done,
    bad_name_length,  // the stored name's length does not fit the payload
    declined,         // the sink's begin refused
};

struct DecryptPass {
    DecryptEnd end = DecryptEnd::done;
    std::string stored_name;  // the stored bytes, once read
    std::string record;       // with record: SHA-1 text of the file's bytes
};

// Deciphers payload_size bytes of in_fd from payload_offset with the cipher
// of cipher_code keyed from password, reads the stored name, calls
// sink.begin and hands the file's bytes to sink.write. With record, hashes
// them. Raises ECX_cipher (unknown cipher, key set-up), ReadError (the
// container cannot be read or ends early) and what the sink raises.
DecryptPass decrypt_pass(int cipher_code, std::string_view password, int in_fd,
                         std::int64_t payload_offset, std::int64_t payload_size, PlainSink &sink,
                         bool record, PassTimes *times = nullptr);
// The same for a payload held in memory: payload_size bytes from the start
// of payload (ReadError when payload is shorter).
DecryptPass decrypt_pass(int cipher_code, std::string_view password, std::string_view payload,
                         std::int64_t payload_size, PlainSink &sink, bool record,
                         PassTimes *times = nullptr);

}  // namespace container
