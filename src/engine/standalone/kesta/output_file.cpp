#include "output_file.h"

#include "engine/container/container_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kesta {

namespace {

std::string errno_text(int e) { return std::strerror(e); }

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string &folder, std::string &error)
{
    discard();
    folder_ = folder;
    std::string pattern = folder + "~@~XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);  // exclusive, mode 0600
    if (fd_ < 0) {
        error = "cannot create a file in " + folder + ": " + errno_text(errno);
        return false;
    }
    temp_path_ = buffer.data();
    written_ = 0;
    return true;
}

void OutputFile::Write(const void *Buffer, std::size_t Count)
{
    if (fd_ < 0)
        throw ECX_stream("write to a closed file");
    const char *p = static_cast<const char *>(Buffer);
    while (Count > 0) {
        const ssize_t n = ::write(fd_, p, Count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw ECX_stream("write failed: " + errno_text(n < 0 ? errno : ENOSPC));
        p += n;
        Count -= std::size_t(n);
        written_ += std::uint64_t(n);
    }
}

std::size_t OutputFile::Read(void *, std::size_t) { throw ECX_stream("the output is write-only"); }

std::uint64_t OutputFile::Seek(std::int64_t Offset, TCX_seekorigin Origin)
{
    if ((Origin == TCX_seekorigin::soCurrent || Origin == TCX_seekorigin::soEnd) && Offset == 0)
        return written_;
    if (Origin == TCX_seekorigin::soBeginning && Offset >= 0 && std::uint64_t(Offset) == written_)
        return written_;
    throw ECX_stream("the output cannot seek");
}

void OutputFile::SetSize(std::uint64_t) { throw ECX_stream("the output cannot change its size"); }

bool OutputFile::commit(const std::string &name, std::string &error)
{
    if (fd_ < 0) {
        error = "no output file";
        return false;
    }
    if (::fchmod(fd_, container::new_file_mode()) != 0 || ::fsync(fd_) != 0) {
        error = errno_text(errno);
        discard();
        return false;
    }
    if (::close(fd_) != 0) {
        fd_ = -1;
        error = errno_text(errno);
        discard();
        return false;
    }
    fd_ = -1;
    const int e = container::rename_no_replace(temp_path_, folder_ + name);
    if (e != 0) {
        error = e == EEXIST ? std::string("a file of that name exists already") : errno_text(e);
        discard();
        return false;
    }
    temp_path_.clear();
    // Make the new name durable too.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void OutputFile::discard() noexcept
{
    if (temp_path_.empty()) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return;
    }
    // The unfinished file may hold plaintext: overwrite it before removing.
    if (fd_ < 0)
        fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0) {
        container::overwrite_with_zeros(fd_);
        ::close(fd_);
        fd_ = -1;
    }
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    written_ = 0;
}

}  // namespace kesta
