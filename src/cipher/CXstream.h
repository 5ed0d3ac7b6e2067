#pragma once
// Byte streams read and written by the cipher and hash classes: an abstract
// interface with 64-bit sizes, a file stream and a memory stream. A read
// error, a short write or a failed seek, flush or close raises ECX_stream.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

class ECX_stream : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TCX_seekorigin { soBeginning, soCurrent, soEnd };

class TCX_stream {
public:
    virtual ~TCX_stream() = default;

    // Reads up to Count bytes at the current position; fewer only at the end.
    virtual std::size_t Read(void *Buffer, std::size_t Count) = 0;
    // Writes all Count bytes at the current position, or raises.
    virtual void Write(const void *Buffer, std::size_t Count) = 0;
    // Moves the position and returns the new one.
    virtual std::uint64_t Seek(std::int64_t Offset, TCX_seekorigin Origin) = 0;
    virtual std::uint64_t Size() = 0;
    // Cuts or extends (with zero bytes) the stream; the position is kept
    // unless it lies beyond the new end.
    virtual void SetSize(std::uint64_t NewSize) = 0;

    std::uint64_t Position() { return Seek(0, TCX_seekorigin::soCurrent); }
    void SetPosition(std::uint64_t Pos);
    // Reads exactly Count bytes or raises.
    void ReadBuffer(void *Buffer, std::size_t Count);
    void WriteBuffer(const void *Buffer, std::size_t Count) { Write(Buffer, Count); }
    // Copies Count bytes from Source's position to this stream's position;
    // raises when Source ends first.
    std::uint64_t CopyFrom(TCX_stream &Source, std::uint64_t Count);

protected:
    TCX_stream() = default;
    TCX_stream(const TCX_stream &) = delete;
    TCX_stream &operator=(const TCX_stream &) = delete;
};

enum class TCX_filemode {
    OpenRead,       // existing file, read only
    OpenReadWrite,  // existing file, read and write
    Create,         // create or truncate, read and write
    CreateNew,      // create exclusively (fails when the name exists)
};

class TCX_filestream : public TCX_stream {
public:
    // Permissions apply to a file that is created (before the umask).
    TCX_filestream(const std::string &Path, TCX_filemode Mode, unsigned Permissions = 0666);
    ~TCX_filestream() override;

    std::size_t Read(void *Buffer, std::size_t Count) override;
    void Write(const void *Buffer, std::size_t Count) override;
    std::uint64_t Seek(std::int64_t Offset, TCX_seekorigin Origin) override;
    std::uint64_t Size() override;
    void SetSize(std::uint64_t NewSize) override;

    // Pushes the written bytes to the device (fsync).
    void Flush();
    // Closes the file, reporting a failure; later calls do nothing.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }
    const std::string &FileName() const { return path_; }

private:
    void require_open() const;
    [[noreturn]] void fail(const char *what) const;

    std::string path_;
    int fd_ = -1;
};

// Holds its bytes in one growing block, which is wiped when it is released
// or moved, since it may hold plaintext.
class TCX_memorystream : public TCX_stream {
public:
    TCX_memorystream() = default;
    ~TCX_memorystream() override;

    std::size_t Read(void *Buffer, std::size_t Count) override;
    void Write(const void *Buffer, std::size_t Count) override;
    std::uint64_t Seek(std::int64_t Offset, TCX_seekorigin Origin) override;
    std::uint64_t Size() override { return size_; }
    void SetSize(std::uint64_t NewSize) override;

    // Wipes and releases the bytes; size and position become 0.
    void Clear();
    const std::uint8_t *Memory() const { return data_; }
    std::uint8_t *Memory() { return data_; }

private:
    void reserve(std::uint64_t Capacity);

    std::uint8_t *data_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t capacity_ = 0;
    std::uint64_t pos_ = 0;
};
