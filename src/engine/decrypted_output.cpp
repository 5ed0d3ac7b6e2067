#include "engine/decrypted_output.h"

#include "engine/container/container_format.h"
#include "engine/engine_paths.h"

#include <optional>

bool engine::write_decrypted_output(container::File &in, const QString &input,
                                    const std::string &name_bytes, container::FdReader &plain_in,
                                    std::int64_t payload_size, QString &output,
                                    const StatusSink &status)
{
    std::string error;
    bool usable = true;
    if (output.isEmpty()) {
        const std::optional<std::string> name =
            container::output_file_name(container::stored_name_to_utf8(name_bytes));
        usable = name.has_value();
        output = folder_part(input) + (name ? from_std(*name) : QString());
    }
    container::AtomicOutput out;
    if (usable) {
        status(QStringLiteral("Writing to file: ") + output);
        // The container itself is never the output.
        usable = !container::same_file(in.fd(), native_path(output))
                 && out.open(native_path(output), &error);
    }
    in.close(nullptr);
    if (!usable) {
        status(QStringLiteral("Error writing to file: ") + output);
        return false;
    }
    const std::int64_t file_size =
        payload_size - container::name_length_size - std::int64_t(name_bytes.size());
    out.stream().CopyFrom(plain_in, std::uint64_t(file_size));
    if (!out.commit(file_size, &error))
        throw container::WriteError(error);
    return true;
}
