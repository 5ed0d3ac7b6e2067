#pragma once

// Where a deciphered container's file goes, shared by the synchronous
// routine and the decryption worker: the output file, opened when the
// stored name has been read.

#include "engine/container/container_io.h"
#include "engine/container/container_pass.h"
#include "engine/status_output.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class DecryptedFileSink : public container::PlainSink {
public:
    // input: the container, open as container_fd. output: the output's full
    // path, which the caller named and which is replaced when it exists; or
    // empty for input's folder + the stored name, where an existing file is
    // kept and the output takes the first free numbered name. with_length
    // adds " len:" + the name's length to the stored-name line (the
    // worker's form). The output goes through ops (none: the real file
    // operations).
    DecryptedFileSink(const QString &input, int container_fd, const QString &output,
                      StatusSink status, bool with_length, platform::OutputFileOps *ops = nullptr);

    // Reports "Decr. file name :" + the stored name, then "Writing to file: "
    // + the output's name (the free name when the wanted one is taken) and
    // opens it under a temporary name (mode 0600). false, after "Error
    // writing to file: " + output, when the stored name cannot be a file
    // name, the output would be the container itself, or it cannot be
    // opened.
    bool begin(const std::string &stored_name, std::int64_t file_size) override;
    void write(const char *data, std::size_t size) override;

    // Flushes the output, gives it the container's permission bits and
    // renames it into place. Raises container::WriteError.
    void commit();
    // commit adds the seconds it spends flushing to times->flush (not owned;
    // none: not timed).
    void add_flush_time_to(container::PassTimes *times) { out_.add_flush_time_to(times); }

    // The output's path (after begin: the name it takes).
    const QString &output() const { return output_; }
    // Why begin could not open the output, in the system's words (empty when
    // it opened, or when the stored name is no file name).
    const QString &error() const { return error_; }
    bool opened() const { return opened_; }

private:
    QString input_;
    int container_fd_;
    QString output_;
    QString error_;
    StatusSink status_;
    bool with_length_;
    bool opened_ = false;
    std::int64_t file_size_ = 0;
    container::AtomicOutput out_;
    std::unique_ptr<container::FdSink> fd_sink_;
};

}  // namespace engine
