/*
 * Turns a deciphered payload into a file on disk in steps that must run in order: begin settles
 * the path and opens the output, write passes each chunk to the descriptor sink made there, and
 * commit puts the file in place. fd_sink_ stays null until begin returns true, so write must not
 * come earlier.
 */
#include "engine/decrypted_output.h"

#include "engine/container/container_format.h"
#include "engine/engine_paths.h"
#include "engine/file_worker.h"
#include "utilities/path_parts.h"

#include <optional>

namespace engine {

DecryptedFileSink::DecryptedFileSink(const QString &input, int container_fd, const QString &output,
                                     StatusSink status, bool with_length, platform::OutputFileOps *ops)
    : input_(input), container_fd_(container_fd), output_(output), status_(std::move(status)),
      with_length_(with_length), out_(ops)
{
}

bool DecryptedFileSink::begin(const std::string &stored_name, std::int64_t file_size)
{
    QString line = QStringLiteral("Decr. file name :") + stored_name_text(stored_name);
    if (with_length_)
        line += QStringLiteral(" len:") + QString::number(stored_name.size());
    status_(line);

    file_size_ = file_size;
    // Taken before output_ is filled in below, since it later decides both the same-file check and
    // whether an existing file is replaced.
    const bool named = !output_.isEmpty();
    if (!named) {
        const std::optional<std::string> name =
            container::output_file_name(container::stored_name_to_utf8(stored_name));
        // Without a usable name output_ holds just the folder, which the error line then shows,
        // and error_ stays empty.
        output_ = utilities::folder_part(input_) + (name ? from_std(*name) : QString());
        if (!name) {
            status_(QStringLiteral("Error writing to file: ") + output_);
            return false;
        }
    }
    // The container itself is never the output.
    bool usable = !(named && container::same_file(container_fd_, native_path(output_)));
    if (usable) {
        const platform::Status opened =
            out_.open(native_path(output_), named ? container::Placement::replace : container::Placement::keep_others);
        usable = opened.ok();
        if (usable)
            output_ = from_native(out_.target());
        else
            error_ = system_cause(opened.error().c_str());
    }
    status_(QStringLiteral("Writing to file: ") + output_);
    if (!usable) {
        status_(QStringLiteral("Error writing to file: ") + output_
                + (error_.isEmpty() ? QString() : QStringLiteral(" (") + error_ + QLatin1Char(')')));
        return false;
    }
    out_.set_plaintext(true);
    fd_sink_ = std::make_unique<container::FdSink>(out_.fd());
    opened_ = true;
    return true;
}

void DecryptedFileSink::write(const char *data, std::size_t size) { fd_sink_->write(data, size); }

void DecryptedFileSink::commit()
{
    // Uses the size announced to begin, not a count of the bytes that went through write.
    if (const platform::Status committed = out_.commit(file_size_, container::permission_bits(container_fd_));
        !committed)
        throw container::WriteError(committed.error());
    output_ = from_native(out_.target());
}

}  // namespace engine
