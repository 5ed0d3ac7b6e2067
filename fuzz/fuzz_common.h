#pragma once

// Helpers shared by the fuzz targets.

#include "cipher/CXstream.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace fuzz {

// The password the seed generator encrypts with and the targets decrypt
// with, so that the payloads of the seeds decipher to what they were.
inline constexpr char password[] = "fuzz";

// An output stream that only counts, up to a limit (then it raises, as a
// full disk would).
class CountingSink : public TCX_stream {
public:
    explicit CountingSink(std::uint64_t limit) : limit_(limit) {}
    std::size_t Read(void *, std::size_t) override { throw ECX_stream("write only"); }
    void Write(const void *Buffer, std::size_t Count) override
    {
        if (Count > limit_ - written_)
            throw ECX_stream("the output is full");
        // Touch the bytes, so that a read past a buffer shows.
        const auto *p = static_cast<const unsigned char *>(Buffer);
        for (std::size_t i = 0; i < Count; ++i)
            sum_ += p[i];
        written_ += Count;
    }
    std::uint64_t Seek(std::int64_t, TCX_seekorigin) override { return written_; }
    std::uint64_t Size() override { return written_; }
    void SetSize(std::uint64_t) override { throw ECX_stream("cannot resize"); }
    std::uint64_t written() const { return written_; }

private:
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    unsigned sum_ = 0;
};

}  // namespace fuzz
