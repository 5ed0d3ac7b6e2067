#pragma once

// An output file written into an unnamed file in its target folder and
// linked under its own name only when it is whole. It never replaces an
// existing file; an unfinished one is wiped and removed.

#include "cipher/CXstream.h"
#include "platform/plain/output_file.h"

#include <cstdint>
#include <string>

namespace kesta {

class OutputFile : public TCX_stream {
public:
    // ops: the file operations, with the record a named part is listed in
    // (not owned; none: the real ones, listing nothing).
    explicit OutputFile(platform::OutputFileOps *ops = nullptr) : file_(ops) {}
    ~OutputFile() override;

    // Creates the temporary file in folder (ending with "/").
    platform::Status create(const std::string &folder);

    // Appends; raises ECX_stream on a failed write.
    void Write(const void *Buffer, std::size_t Count) override;
    // A write-only stream: reading raises, seeking only reports the position.
    std::size_t Read(void *Buffer, std::size_t Count) override;
    std::uint64_t Seek(std::int64_t Offset, TCX_seekorigin Origin) override;
    std::uint64_t Size() override { return written_; }
    void SetSize(std::uint64_t NewSize) override;

    // Flushes the file to the device and gives it the name folder + name
    // (normal permissions). A failure (and the file discarded) when the name
    // exists already or anything fails.
    platform::Status commit(const std::string &name);
    // Overwrites the unfinished file and removes it.
    void discard() noexcept;

    std::uint64_t written() const { return written_; }

private:
    std::string folder_;
    platform::OutputFile file_;
    std::uint64_t written_ = 0;
};

}  // namespace kesta
