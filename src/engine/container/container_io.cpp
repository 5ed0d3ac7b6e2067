/*
 * Carries bytes between descriptors or memory and the cipher library's stream interface, and gives
 * an output its name only after its content has been checked. The readers serve a window of their
 * source and count positions from the window's start, while the writer accepts bytes strictly in
 * order. An AtomicOutput must be opened before its stream is used: bytes then collect in the
 * writer's buffer, and commit flushes them, compares the size, sets the mode and names the file.
 * Stream failures travel as exceptions, which commit turns into a Status, as the file operations
 * around it report theirs.
 */
#include "engine/container/container_io.h"

#include "platform/plain/output_file.h"
#include "platform/plain/path_parts.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace container {

// errno_value is a copy, so building the message cannot change which error is reported.
void raise_read_error(const std::string &what, int errno_value)
{
    throw ReadError(what + ": " + std::strerror(errno_value));
}

void raise_write_error(const std::string &what, int errno_value)
{
    throw WriteError(what + ": " + std::strerror(errno_value));
}

// ---- File ------------------------------------------------------------------

File::~File()
{
    if (fd_ >= 0)
        ::close(fd_);
}

File &File::operator=(File &&other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its dead number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
        open_error_ = other.open_error_;
    }
    return *this;
}

File File::open_read(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // errno is taken right after the failed open, before another call can overwrite it, and kept
    // for why().
    return fd < 0 ? File(-1, errno) : File(fd);
}

std::string File::why() const
{
    // A file that was never opened, or was closed or released, has no stored error and reports
    // EBADF.
    return fd_ >= 0 ? std::string() : std::strerror(open_error_ ? open_error_ : EBADF);
}

platform::Status File::close()
{
    if (fd_ < 0)
        return {};
    // Ownership is given up before closing, so the destructor cannot close the number again, even
    // when close fails. By then the number may belong to a file another thread opened.
    const int fd = release();
    if (::close(fd) != 0)
        return platform::Status::failure(std::strerror(errno));
    return {};
}

platform::Status File::size(std::int64_t &size) const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return platform::Status::failure(std::strerror(errno));
    size = st.st_size;
    return {};
}

bool File::is_regular() const
{
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

// ---- FdReader --------------------------------------------------------------

FdReader::FdReader(int fd, std::int64_t begin, std::int64_t length)
    : fd_(fd), begin_(begin), length_(std::max<std::int64_t>(length, 0))
{
}

// Alternates between refilling an empty buffer and copying from it until Count bytes are delivered
// or the source ends. A request may therefore span several refills.
std::size_t FdReader::Read(void *Buffer, std::size_t Count)
{
    auto *out = static_cast<char *>(Buffer);
    std::size_t done = 0;
    while (done < Count) {
        if (taken_ == buffered_) {
            const std::int64_t left = length_ - pos_;
            if (left <= 0)
                break;
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t(buffer_.size())));
            ssize_t n;
            do {
                // pread takes its offset explicitly, so the descriptor's own offset neither
                // matters nor moves.
                n = ::pread(fd_, buffer_.data(), want, begin_ + pos_);
            } while (n < 0 && errno == EINTR);
            if (n < 0)
                raise_read_error("read", errno);
            if (n == 0)
                break;
            buffered_ = static_cast<std::size_t>(n);
            taken_ = 0;
            // pos_ moves by the whole refill, not by what the caller has taken, so it marks the
            // end of the buffered bytes.
            pos_ += n;
        }
        const std::size_t take = std::min(Count - done, buffered_ - taken_);
        std::memcpy(out + done, buffer_.data() + taken_, take);
        taken_ += take;
        done += take;
    }
    return done;
}

void FdReader::Write(const void *, std::size_t)
{
    throw WriteError("write: the stream is read only");
}

std::uint64_t FdReader::Seek(std::int64_t Offset, TCX_seekorigin Origin)
{
    // The caller's position is pos_ less the bytes still waiting. After a full refill of 1048576
    // bytes of which 10 were read, pos_ is 1048576, 1048566 bytes wait, and the current position
    // is 10.
    const std::int64_t current = pos_ - std::int64_t(buffered_ - taken_);
    std::int64_t target = Offset;
    if (Origin == TCX_seekorigin::soCurrent)
        target = current + Offset;
    else if (Origin == TCX_seekorigin::soEnd)
        target = length_ + Offset;
    if (target < 0)
        throw ECX_stream("seek: invalid position");
    // Asking for the current position keeps the buffer; a move to another place drops it, even
    // when the target lies inside it. A target past the end is accepted, and the next Read then
    // returns 0.
    if (target != current) {
        pos_ = target;
        buffered_ = taken_ = 0;
    }
    return static_cast<std::uint64_t>(target);
}

void FdReader::SetSize(std::uint64_t)
{
    throw ECX_stream("set size: the stream is read only");
}

// ---- MemoryReader ----------------------------------------------------------

MemoryReader::MemoryReader(const void *data, std::size_t size, std::int64_t begin, std::int64_t length)
    : data_(static_cast<const char *>(data)), size_(size), begin_(std::max<std::int64_t>(begin, 0)),
      length_(std::max<std::int64_t>(length, 0))
{
}

std::size_t MemoryReader::Read(void *Buffer, std::size_t Count)
{
    const std::int64_t in_region = length_ - pos_;
    const std::int64_t at = begin_ + pos_;
    // Seek may have left pos_ past the end. Both limits are tested before the subtraction below,
    // which would otherwise wrap to a huge unsigned count.
    if (in_region <= 0 || std::uint64_t(at) >= size_)
        return 0;
    // The smallest of request, region and memory wins: with size 100, begin 90 and length 50, a
    // first Read of 20 gives 10 bytes.
    const std::uint64_t n = std::min<std::uint64_t>(
        {std::uint64_t(Count), std::uint64_t(in_region), size_ - std::uint64_t(at)});
    std::memcpy(Buffer, data_ + at, std::size_t(n));
    pos_ += std::int64_t(n);
    return std::size_t(n);
}

void MemoryReader::Write(const void *, std::size_t)
{
    throw WriteError("write: the stream is read only");
}

std::uint64_t MemoryReader::Seek(std::int64_t Offset, TCX_seekorigin Origin)
{
    std::int64_t target = Offset;
    if (Origin == TCX_seekorigin::soCurrent)
        target = pos_ + Offset;
    else if (Origin == TCX_seekorigin::soEnd)
        target = length_ + Offset;
    if (target < 0)
        throw ECX_stream("seek: invalid position");
    pos_ = target;
    return static_cast<std::uint64_t>(target);
}

void MemoryReader::SetSize(std::uint64_t)
{
    throw ECX_stream("set size: the stream is read only");
}

// ---- FdWriter --------------------------------------------------------------

FdWriter::FdWriter(int fd) : fd_(fd) {}

FdWriter::~FdWriter() = default;

std::size_t FdWriter::Read(void *, std::size_t)
{
    throw ReadError("read: the stream is write only");
}

// write may accept only part of the bytes, so the loop goes on from where it stopped. An error
// midway leaves the earlier part in the file.
void write_all(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raise_write_error("write", errno);
        // No progress without an error would make this loop endless, so it counts as an I/O error.
        if (n == 0)
            raise_write_error("write", EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void FdWriter::write_out(const char *data, std::size_t size) { write_all(fd_, data, size); }

void FdWriter::Write(const void *Buffer, std::size_t Count)
{
    const auto *in = static_cast<const char *>(Buffer);
    // Buffered bytes must go out first to keep the order. With 1000000 bytes waiting, a Write of
    // 100000 flushes and is then buffered, while one of 2097152 flushes and goes straight to the
    // file.
    if (buffered_ + Count > buffer_.size()) {
        flush();
        if (Count >= buffer_.size()) {
            write_out(in, Count);
            written_ += Count;
            return;
        }
    }
    std::memcpy(buffer_.data() + buffered_, in, Count);
    buffered_ += Count;
    // Buffered bytes count as written, so Size and Seek report the stream's position, not what the
    // file holds so far.
    written_ += Count;
}

void FdWriter::flush()
{
    if (buffered_ == 0)
        return;
    const std::size_t n = buffered_;
    // The buffer is marked empty before the write, so a flush after a failure does not repeat
    // bytes that may already be partly in the file.
    buffered_ = 0;
    write_out(buffer_.data(), n);
}

std::uint64_t FdWriter::Seek(std::int64_t Offset, TCX_seekorigin Origin)
{
    // Writing is sequential, so the current position is also the end, and both queries have the
    // same answer.
    if ((Origin == TCX_seekorigin::soCurrent || Origin == TCX_seekorigin::soEnd) && Offset == 0)
        return written_;
    // A negative offset becomes a huge unsigned number here and ends in the error below.
    if (Origin == TCX_seekorigin::soBeginning && static_cast<std::uint64_t>(Offset) == written_)
        return written_;
    throw ECX_stream("seek: the stream is written sequentially");
}

void FdWriter::SetSize(std::uint64_t)
{
    throw ECX_stream("set size: the stream is written sequentially");
}

// ---- helpers ---------------------------------------------------------------

bool same_file(int fd, const std::string &path)
{
    struct stat a {};
    struct stat b {};
    if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

FileState state_from(const struct stat &st)
{
    // Seconds and nanoseconds are joined into one number: 5 s and 7 ns give 5000000007.
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, true};
}

}  // namespace

FileState state_of(int fd)
{
    struct stat st {};
    // The default state has known false, which unchanged() answers with false, so a file that
    // could not be examined never passes as unchanged.
    if (::fstat(fd, &st) != 0)
        return {};
    return state_from(st);
}

bool unchanged(const std::string &path, const FileState &state)
{
    struct stat st {};
    if (!state.known || ::lstat(path.c_str(), &st) != 0)
        return false;
    const FileState now = state_from(st);
    return now.device == state.device && now.inode == state.inode && now.size == state.size
           && now.mtime_ns == state.mtime_ns;
}

std::string numbered_name(const std::string &wanted, int n)
{
    return platform::numbered_name(wanted, n);
}

std::string free_output_name(const std::string &wanted) { return platform::free_output_name(wanted); }

int rename_no_replace(const std::string &from, const std::string &to)
{
    return platform::rename_no_replace(from, to);
}

mode_t creation_mask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                // For "Umask:" followed by a tab and "0022", stoul skips the tab and reads the
                // rest as octal, giving 022.
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
            } catch (const std::exception &) {
                break;
            }
        }
    }
    // Used when the status file cannot be read, has no such line or its number does not parse; new
    // files then get mode 0644.
    return 022;
}

mode_t new_file_mode() { return 0666 & ~creation_mask(); }

mode_t permission_bits(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return new_file_mode();
    // Drops the file type bits: 0100644 becomes 0644.
    return st.st_mode & 07777;
}

// ---- AtomicOutput ----------------------------------------------------------

AtomicOutput::~AtomicOutput()
{
    discard();
}

platform::Status AtomicOutput::open(const std::string &target, Placement placement)
{
    // An earlier unfinished output is dropped first. discard() reads committed_, so the flag must
    // still describe that earlier output and is reset only afterwards.
    discard();
    committed_ = false;
    placement_ = placement;
    wanted_ = target;
    target_ = target;
    // A folder cannot be replaced by a file; an output that keeps what is
    // there takes the next free name instead.
    struct stat st {};
    // stat follows links, so a link to a folder is refused too; a target that does not exist
    // passes.
    if (placement == Placement::replace && ::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return platform::Status::failure(std::strerror(EISDIR));
    }
    if (placement == Placement::keep_others) {
        target_ = free_output_name(target);
        if (target_.empty()) {
            // Every numbered name is taken, or the name cannot be one in
            // its folder (too long): say which.
            struct stat taken {};
            const int why = ::lstat(target.c_str(), &taken) == 0 ? EEXIST : errno;
            // ENOENT would say that the name is free although no free name was found, so it is
            // reported as EEXIST. Other errors, such as a name that is too long, pass through.
            return platform::Status::failure(std::strerror(why == ENOENT ? EEXIST : why));
        }
    }
    if (platform::Status created = file_.create(platform::folder_of(target)); !created)
        return created;
    // The writer borrows the descriptor that file_ owns, so it is dropped before the file is
    // discarded.
    writer_ = std::make_unique<FdWriter>(file_.fd());
    return {};
}

std::string AtomicOutput::temp_path() const { return file_.is_open() ? file_.path() : std::string(); }

platform::Status AtomicOutput::commit(std::int64_t expected_size)
{
    return commit(expected_size, new_file_mode());
}

platform::Status AtomicOutput::commit(std::int64_t expected_size, mode_t mode)
{
    if (!file_.is_open())
        return platform::Status::failure(std::strerror(EBADF));
    // The reason is already a finished string when discard() runs, so the clean-up cannot change
    // it.
    auto fail = [&](const std::string &text) {
        discard();
        return platform::Status::failure(text);
    };
    try {
        // Must come before the size check: 3000 bytes still in the buffer would show as a file of
        // 0 bytes.
        writer_->flush();
    } catch (const ECX_stream &e) {
        return fail(e.what());
    }
    struct stat st {};
    if (::fstat(file_.fd(), &st) != 0)
        return fail(std::strerror(errno));
    if (expected_size >= 0 && std::int64_t(st.st_size) != expected_size)
        return fail("the file has " + std::to_string(st.st_size) + " bytes instead of "
                    + std::to_string(expected_size));
    if (::fchmod(file_.fd(), mode & 07777) != 0)
        return fail(std::string("mode: ") + std::strerror(errno));
    writer_.reset();
    const platform::OutputPlacement how = placement_ == Placement::replace
                                              ? platform::OutputPlacement::replace
                                              : platform::OutputPlacement::keep_others;
    // Naming flushes the file first: its time is the flush's.
    const auto flush_start = std::chrono::steady_clock::now();
    // Naming starts again from wanted_, not from the name chosen in open: numbering "report
    // (1).txt" would give "report (1) (1).txt". target_ receives the name really taken.
    platform::Status named = file_.name(wanted_, how, &target_);
    // The time is added even when naming failed.
    if (flush_times_)
        flush_times_->flush +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - flush_start).count();
    if (!named) {
        discard();
        return named;
    }
    // From here on discard() leaves the file alone, so the destructor keeps the finished output.
    committed_ = true;
    return {};
}

void AtomicOutput::discard() noexcept
{
    // Dropping the writer does not flush it, so nothing more is written through it to a file about
    // to be removed.
    writer_.reset();
    if (!committed_)
        file_.discard(plaintext_);
}

}  // namespace container
