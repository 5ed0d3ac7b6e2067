#pragma once

// Files for the container code: an owned descriptor, buffered reading and
// writing through the cipher library's stream interface (a failure raises
// ECX_stream with the system's text), and an output that is written into an
// unnamed file beside its target and named only when complete.
// Plain C++ (no Qt).

#include "cipher/CXstream.h"
#include "engine/container/pass_times.h"
#include "platform/plain/output_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace container {

// Failures of the streams below: reading the source, writing the output.
class ReadError : public ECX_stream {
public:
    using ECX_stream::ECX_stream;
};
class WriteError : public ECX_stream {
public:
    using ECX_stream::ECX_stream;
};

// Size of the buffers of the readers and writers below.
inline constexpr std::size_t io_buffer_size = std::size_t(1) << 20;

// The buffer of a reader or writer: io_buffer_size bytes made on first use
// and not zero-filled, so only the pages its bytes reach are touched.
class IoBuffer {
public:
    char *data()
    {
        if (!bytes_)
            bytes_.reset(new char[io_buffer_size]);
        return bytes_.get();
    }
    static constexpr std::size_t size() { return io_buffer_size; }

private:
    std::unique_ptr<char[]> bytes_;
};

// An owned file descriptor.
class File {
public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    ~File();
    File(File &&other) noexcept : fd_(other.release()), open_error_(other.open_error_) {}
    File &operator=(File &&other) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Opens an existing file for reading (symbolic links followed). When it
    // cannot, the file is not open and why() says why.
    static File open_read(const std::string &path);

    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    int release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Why the file could not be opened (empty when it is open).
    std::string why() const;
    // Closes, reporting a failure.
    platform::Status close();
    // Size of the open file into size.
    platform::Status size(std::int64_t &size) const;
    bool is_regular() const;

private:
    File(int fd, int open_error) : fd_(fd), open_error_(open_error) {}

    int fd_ = -1;
    int open_error_ = 0;  // errno of a failed open
};

// Reads bytes [begin, begin + length) of a descriptor it does not own,
// sequentially, through a large buffer. A read error raises ReadError;
// the end of the region, or of the file when it is shorter, gives a short
// read.
class FdReader : public TCX_stream {
public:
    FdReader(int fd, std::int64_t begin, std::int64_t length);

    std::size_t Read(void *Buffer, std::size_t Count) override;
    void Write(const void *Buffer, std::size_t Count) override;  // raises
    std::uint64_t Seek(std::int64_t Offset, TCX_seekorigin Origin) override;
    std::uint64_t Size() override { return static_cast<std::uint64_t>(length_); }
    void SetSize(std::uint64_t NewSize) override;  // raises

private:
    int fd_;
    std::int64_t begin_;
    std::int64_t length_;
    std::int64_t pos_ = 0;           // position in the region
    IoBuffer buffer_;
    std::size_t buffered_ = 0;       // bytes in buffer_
    std::size_t taken_ = 0;          // of them already read
};

// Reads bytes [begin, begin + length) of size bytes in memory it does not
// own, as FdReader reads a file: the end of the region, or of the bytes when
// they are shorter, gives a short read.
class MemoryReader : public TCX_stream {
public:
    MemoryReader(const void *data, std::size_t size, std::int64_t begin, std::int64_t length);

    std::size_t Read(void *Buffer, std::size_t Count) override;
    void Write(const void *Buffer, std::size_t Count) override;  // raises
    std::uint64_t Seek(std::int64_t Offset, TCX_seekorigin Origin) override;
    std::uint64_t Size() override { return static_cast<std::uint64_t>(length_); }
    void SetSize(std::uint64_t NewSize) override;  // raises

private:
    const char *data_;
    std::size_t size_;
    std::int64_t begin_;
    std::int64_t length_;
    std::int64_t pos_ = 0;  // position in the region
};

// Writes sequentially at the current offset of a descriptor it does not own
// through a large buffer. Write raises WriteError when the bytes cannot be
// written; flush() writes what is buffered and must be called before the
// file is used otherwise. The destructor drops unflushed bytes.
class FdWriter : public TCX_stream {
public:
    explicit FdWriter(int fd);
    ~FdWriter() override;

    std::size_t Read(void *Buffer, std::size_t Count) override;  // raises
    void Write(const void *Buffer, std::size_t Count) override;
    std::uint64_t Seek(std::int64_t Offset, TCX_seekorigin Origin) override;  // only the current position
    std::uint64_t Size() override { return written_; }
    void SetSize(std::uint64_t NewSize) override;  // raises

    void flush();
    std::uint64_t written() const { return written_; }

private:
    void write_out(const char *data, std::size_t size);

    int fd_;
    IoBuffer buffer_;
    std::size_t buffered_ = 0;
    std::uint64_t written_ = 0;
};

using platform::overwrite_with_zeros;

// Writes all size bytes at fd's current offset; WriteError when it cannot.
void write_all(int fd, const char *data, std::size_t size);

// Raise ReadError or WriteError with the system's text for errno_value,
// prefixed by what.
[[noreturn]] void raise_read_error(const std::string &what, int errno_value);
[[noreturn]] void raise_write_error(const std::string &what, int errno_value);

// True when path names the same file (device and inode) as the open fd.
// Symbolic links in path are followed; a path that does not exist gives false.
bool same_file(int fd, const std::string &path);

// What a file was when it was read: device, inode, size and modification
// time, kept to tell later whether a name still leads to that file,
// unchanged.
struct FileState {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t mtime_ns = 0;
    bool known = false;
};
FileState state_of(int fd);
// True when path itself (a symbolic link is not followed) is the file state
// was taken from, with the same size and modification time.
bool unchanged(const std::string &path, const FileState &state);

// ---- output names ------------------------------------------------------------
//
// A writer never replaces a file the user did not name as its target. When
// the name it wants is taken (by a file, a folder, a link, anything), the new
// file goes to the first free name made by putting " (1)", " (2)", ... before
// the extension: "report.txt" -> "report (1).txt", "notes" -> "notes (1)",
// ".profile" -> ".profile (1)", "a.tar.gz" -> "a.tar (1).gz".

// The n-th alternative of wanted (n >= 1), as above; wanted itself for 0.
std::string numbered_name(const std::string &wanted, int n);

// wanted when nothing of that name exists (a link is not followed), else the
// first free numbered name. Empty when none of the first million is free.
// Another process may take the name before it is used: AtomicOutput with
// Placement::keep_others checks again when it renames.
std::string free_output_name(const std::string &wanted);

// Renames from to to unless to exists (in the same folder or file system).
// 0, or the errno value (EEXIST when to is taken).
int rename_no_replace(const std::string &from, const std::string &to);

// The process's file-creation mask, read without changing it (changing it
// would race with other threads that create files).
mode_t creation_mask();
// The permission bits a new file gets: 0666 without the creation mask.
mode_t new_file_mode();
// The permission bits (07777) of an open file; new_file_mode() when fd cannot
// be examined.
mode_t permission_bits(int fd);

// How a finished AtomicOutput takes its name.
enum class Placement {
    // The target itself, replacing a file of that name: the user named it
    // (or agreed to replace it).
    replace,
    // The target when it is free, else the first free numbered name; an
    // existing file is never replaced.
    keep_others,
};

// An output file written into an unnamed file in its target's folder (a
// named temporary one where the file system has none, see
// platform::OutputFile) and given its name only when it is complete. While it
// is written it has mode 0600, so a crash never leaves plaintext readable by
// other users, and a crash leaves nothing with a name; it gets its final mode
// before it takes its name.
class AtomicOutput {
public:
    // ops: the file operations (not owned; none: the real ones).
    explicit AtomicOutput(platform::OutputFileOps *ops = nullptr) : file_(ops) {}
    ~AtomicOutput();  // discards an uncommitted output
    AtomicOutput(const AtomicOutput &) = delete;
    AtomicOutput &operator=(const AtomicOutput &) = delete;

    // Creates the file in target's folder (mode 0600). With
    // Placement::keep_others, target() becomes the free name the output will
    // take (anything of the name, a folder too, is kept). With
    // Placement::replace, refused when target is a folder.
    platform::Status open(const std::string &target, Placement placement = Placement::replace);
    // The stream to write the output's bytes to.
    FdWriter &stream() { return *writer_; }
    int fd() const { return file_.fd(); }
    // The name the output takes (after commit: the name it took).
    const std::string &target() const { return target_; }
    // A path that leads to the file while it is written; empty after commit.
    std::string temp_path() const;

    // Writes out the buffer, checks that the file holds expected_size bytes
    // (when not negative), gives it its final permission bits (mode, or
    // new_file_mode() without one), flushes it to the device and gives it
    // the name target(). With Placement::keep_others a name taken in the
    // meantime moves the output on to the next free name. On any failure
    // the file is removed.
    platform::Status commit(std::int64_t expected_size);
    platform::Status commit(std::int64_t expected_size, mode_t mode);
    // Removes the unfinished file (nothing else); harmless when already done.
    // An output marked as plaintext is overwritten first.
    void discard() noexcept;
    // The output holds plaintext: a discarded one is overwritten with zeros
    // and flushed before it is removed.
    void set_plaintext(bool plaintext) { plaintext_ = plaintext; }
    bool committed() const { return committed_; }
    // commit adds the seconds it spends flushing to times->flush (not owned;
    // none: not timed).
    void add_flush_time_to(PassTimes *times) { flush_times_ = times; }

private:
    std::string wanted_;
    std::string target_;
    platform::OutputFile file_;
    std::unique_ptr<FdWriter> writer_;
    Placement placement_ = Placement::replace;
    bool committed_ = false;
    bool plaintext_ = false;
    PassTimes *flush_times_ = nullptr;
};

}  // namespace container
