/*
 * Moves bytes between callers and either a file descriptor or a growing heap block behind one
 * stream interface. The base-class helpers are built on the virtual Read, Write and Seek, so they
 * work on both kinds of stream. The file stream repeats partial or interrupted transfers until the
 * request is met, and turns other failures into ECX_stream with the path and the system's error
 * text. The memory stream keeps its size and position apart from its capacity: a write first grows
 * the block, then zeroes any gap, then copies.
 */
#include "cipher/CXstream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "cipher/secure_zero.h"

// ---------------------------------------------------------------- TCX_stream

void TCX_stream::SetPosition(std::uint64_t Pos)
{
    // Seek takes a signed offset, so a larger value would turn negative in the cast.
    if (Pos > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw ECX_stream("Stream position out of range");
    Seek(static_cast<std::int64_t>(Pos), TCX_seekorigin::soBeginning);
}

void TCX_stream::ReadBuffer(void *Buffer, std::size_t Count)
{
    // Read comes back short at the end of the stream, so a mismatch means the data ran out.
    if (Read(Buffer, Count) != Count)
        throw ECX_stream("Stream read error");
}

std::uint64_t TCX_stream::CopyFrom(TCX_stream &Source, std::uint64_t Count)
{
    std::uint8_t buffer[65536];
    cipher::scoped_wipe<decltype(buffer)> wipe(buffer);
    std::uint64_t left = Count;
    while (left > 0) {
        // Copying 150000 bytes takes chunks of 65536, 65536 and 18928. Chunks already written stay
        // in the target if a later read raises.
        const std::size_t want = left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
        Source.ReadBuffer(buffer, want);
        Write(buffer, want);
        left -= want;
    }
    return Count;
}

// ---------------------------------------------------------------- TCX_filestream

TCX_filestream::TCX_filestream(const std::string &Path, TCX_filemode Mode, unsigned Permissions)
    : path_(Path)
{
    // Keeps the descriptor from being inherited by a program started with exec.
    int flags = O_CLOEXEC;
    switch (Mode) {
    case TCX_filemode::OpenRead: flags |= O_RDONLY; break;
    case TCX_filemode::OpenReadWrite: flags |= O_RDWR; break;
    case TCX_filemode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case TCX_filemode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    do {
        fd_ = ::open(Path.c_str(), flags, static_cast<mode_t>(Permissions));
    } while (fd_ < 0 && errno == EINTR);
    // A throw from the constructor means the destructor never runs; no descriptor is open at this
    // point, so nothing leaks.
    if (fd_ < 0)
        fail(Mode == TCX_filemode::OpenRead || Mode == TCX_filemode::OpenReadWrite ? "Cannot open file"
                                                                                   : "Cannot create file");
}

TCX_filestream::~TCX_filestream()
{
    // A close error is dropped here because a destructor must not throw; call Close first to have
    // it reported.
    if (fd_ >= 0)
        ::close(fd_);
}

void TCX_filestream::require_open() const
{
    if (fd_ < 0)
        throw ECX_stream("File is closed: " + path_);
}

void TCX_filestream::fail(const char *what) const
{
    // Saved first, since building the message may itself change errno.
    const int err = errno;
    throw ECX_stream(std::string(what) + " " + path_ + ": " + std::strerror(err));
}

std::size_t TCX_filestream::Read(void *Buffer, std::size_t Count)
{
    require_open();
    auto *p = static_cast<std::uint8_t *>(Buffer);
    std::size_t done = 0;
    // One read may deliver less than asked, for example from a pipe, so the loop goes on until
    // Count is met or read returns 0 at the end.
    while (done < Count) {
        const ssize_t n = ::read(fd_, p + done, Count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Read error in");
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void TCX_filestream::Write(const void *Buffer, std::size_t Count)
{
    require_open();
    const auto *p = static_cast<const std::uint8_t *>(Buffer);
    std::size_t done = 0;
    while (done < Count) {
        const ssize_t n = ::write(fd_, p + done, Count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Write error in");
        }
        // A zero return sets no errno and would make this loop spin, so it is reported as a full
        // device.
        if (n == 0) {
            errno = ENOSPC;
            fail("Write error in");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::uint64_t TCX_filestream::Seek(std::int64_t Offset, TCX_seekorigin Origin)
{
    require_open();
    const int whence = Origin == TCX_seekorigin::soBeginning ? SEEK_SET
                       : Origin == TCX_seekorigin::soCurrent ? SEEK_CUR
                                                             : SEEK_END;
    const off_t pos = ::lseek(fd_, static_cast<off_t>(Offset), whence);
    if (pos < 0)
        fail("Seek error in");
    return static_cast<std::uint64_t>(pos);
}

std::uint64_t TCX_filestream::Size()
{
    require_open();
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        fail("Cannot read the size of");
    return static_cast<std::uint64_t>(st.st_size);
}

void TCX_filestream::SetSize(std::uint64_t NewSize)
{
    require_open();
    // off_t is signed, so the limit is tested before the cast. No system call has failed yet,
    // hence errno is set by hand for fail.
    if (NewSize > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        errno = EFBIG;
        fail("Cannot resize");
    }
    int rc;
    do {
        rc = ::ftruncate(fd_, static_cast<off_t>(NewSize));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail("Cannot resize");
}

void TCX_filestream::Flush()
{
    require_open();
    if (::fsync(fd_) != 0)
        fail("Cannot flush");
}

void TCX_filestream::Close()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    // Cleared before closing, so that after a failure neither the destructor nor a second Close
    // closes the same number again, which could by then belong to another file.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        fail("Cannot close");
}

// ---------------------------------------------------------------- TCX_memorystream

TCX_memorystream::~TCX_memorystream()
{
    Clear();
}

void TCX_memorystream::Clear()
{
    if (data_) {
        // Wipes the whole capacity, not just size_ bytes, and must come before free.
        cipher::secure_zero(data_, static_cast<std::size_t>(capacity_));
        std::free(data_);
    }
    data_ = nullptr;
    size_ = capacity_ = pos_ = 0;
}

void TCX_memorystream::reserve(std::uint64_t Capacity)
{
    if (Capacity <= capacity_)
        return;
    // Besides rejecting huge requests, this bound keeps the growth arithmetic below from
    // overflowing.
    if (Capacity > std::numeric_limits<std::size_t>::max() / 2)
        throw ECX_stream("Out of memory for a memory stream");
    // Grows by half plus 4096 to keep repeated appends cheap: with 4096 bytes held, a request for
    // 5000 gives 4096 + 2048 + 4096 = 10240.
    std::uint64_t cap = capacity_ < 4096 ? 4096 : capacity_;
    while (cap < Capacity)
        cap += cap / 2 + 4096;
    // Cache-line aligned, so that copies in and out of the block run on
    // whole lines.
    cap = (cap + 63) / 64 * 64;
    auto *p = static_cast<std::uint8_t *>(std::aligned_alloc(64, static_cast<std::size_t>(cap)));
    // The old block is still untouched here, so a failed allocation leaves the contents intact.
    if (!p)
        throw ECX_stream("Out of memory for a memory stream");
    if (data_) {
        std::memcpy(p, data_, static_cast<std::size_t>(size_));
        cipher::secure_zero(data_, static_cast<std::size_t>(capacity_));
        std::free(data_);
    }
    data_ = p;
    capacity_ = cap;
}

std::size_t TCX_memorystream::Read(void *Buffer, std::size_t Count)
{
    // Seek may leave the position past the end; without this test the subtraction below would
    // wrap.
    if (pos_ >= size_)
        return 0;
    const std::uint64_t avail = size_ - pos_;
    const std::size_t n = Count < avail ? Count : static_cast<std::size_t>(avail);
    std::memcpy(Buffer, data_ + pos_, n);
    pos_ += n;
    return n;
}

void TCX_memorystream::Write(const void *Buffer, std::size_t Count)
{
    // An empty write changes nothing, even when the position lies past the end.
    if (Count == 0)
        return;
    const std::uint64_t end = pos_ + Count;
    if (end < pos_)
        throw ECX_stream("Out of memory for a memory stream");
    if (end > capacity_)
        reserve(end);
    // Bytes beyond size_ are not initialised after growth, so a gap is zeroed before it becomes
    // readable: size 10, position 20 and a 5-byte write zero bytes 10 to 19 and give size 25.
    if (pos_ > size_)
        std::memset(data_ + size_, 0, static_cast<std::size_t>(pos_ - size_));
    std::memcpy(data_ + pos_, Buffer, Count);
    pos_ = end;
    if (end > size_)
        size_ = end;
}

std::uint64_t TCX_memorystream::Seek(std::int64_t Offset, TCX_seekorigin Origin)
{
    const std::int64_t base = Origin == TCX_seekorigin::soBeginning ? 0
                              : Origin == TCX_seekorigin::soCurrent ? static_cast<std::int64_t>(pos_)
                                                                    : static_cast<std::int64_t>(size_);
    const std::int64_t pos = base + Offset;
    if (pos < 0)
        throw ECX_stream("Seek before the start of a memory stream");
    pos_ = static_cast<std::uint64_t>(pos);
    return pos_;
}

void TCX_memorystream::SetSize(std::uint64_t NewSize)
{
    if (NewSize > size_) {
        reserve(NewSize);
        std::memset(data_ + size_, 0, static_cast<std::size_t>(NewSize - size_));
    } else if (NewSize < size_) {
        // The block keeps its capacity when cut, so the dropped tail is wiped in place.
        cipher::secure_zero(data_ + NewSize, static_cast<std::size_t>(size_ - NewSize));
    }
    size_ = NewSize;
    if (pos_ > size_)
        pos_ = size_;
}
