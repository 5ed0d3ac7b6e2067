/*
 * Collects written bytes in a file that has no final name yet and gives it that name at the end.
 * The calls run create, Write as often as needed, then commit; Write and commit refuse to work
 * without an open descriptor. A failed commit discards the file, and so does destroying the object
 * early.
 */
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

// Callers rely on this for cleanup: they simply return when a copy or a check fails.
OutputFile::~OutputFile() { discard(); }

platform::Status OutputFile::create(const std::string &folder)
{
    discard();
    folder_ = folder;
    if (const platform::Status created = file_.create(folder); !created)
        return platform::Status::failure("cannot create a file in " + folder + ": " + created.error());
    written_ = 0;
    return {};
}

void OutputFile::Write(const void *Buffer, std::size_t Count)
{
    const int fd = file_.fd();
    if (fd < 0)
        throw ECX_stream("write to a closed file");
    const char *p = static_cast<const char *>(Buffer);
    while (Count > 0) {
        // write may take fewer bytes than asked: if 4096 of 8192 go out, the loop sends the rest.
        // written_ grows with each piece, so it stays right when a later one fails.
        const ssize_t n = ::write(fd, p, Count);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so a full device is reported in its place.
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
    // Seeking to where the stream already stands is accepted: after 100 bytes, offset 100 passes
    // and 99 raises.
    if (Origin == TCX_seekorigin::soBeginning && Offset >= 0 && std::uint64_t(Offset) == written_)
        return written_;
    throw ECX_stream("the output cannot seek");
}

void OutputFile::SetSize(std::uint64_t) { throw ECX_stream("the output cannot change its size"); }

platform::Status OutputFile::commit(const std::string &name)
{
    const int fd = file_.fd();
    if (fd < 0)
        return platform::Status::failure("no output file");
    // Permissions are set before the name appears, so nobody sees the file under its name with the
    // temporary mode. The error text is taken before discard, which may change errno.
    if (::fchmod(fd, container::new_file_mode()) != 0) {
        const std::string why = errno_text(errno);
        discard();
        return platform::Status::failure(why);
    }
    if (const platform::Status named = file_.name(folder_ + name, platform::OutputPlacement::only_free); !named) {
        discard();
        const std::string &why = named.error();
        // The status carries only text, so an existing name is recognised by comparing with the
        // system's message for EEXIST; other texts pass through unchanged.
        return platform::Status::failure(why == errno_text(EEXIST) ? std::string("a file of that name exists already")
                                                                    : why);
    }
    return {};
}

void OutputFile::discard() noexcept
{
    // The unfinished file may hold plaintext: overwritten before it goes.
    file_.discard(true);
    written_ = 0;
}

}  // namespace kesta
