#pragma once

// The last step of decrypting a container to a file, shared by the
// synchronous routine and the decryption worker: the file held in the
// deciphered payload is written to its output.

#include "engine/container/container_io.h"
#include "engine/status_output.h"

#include <QString>

#include <cstdint>
#include <string>

namespace engine {

// in: the open container input; plain_in: the deciphered payload of
// payload_size bytes, read up to just after the stored name name_bytes.
// output: the output's full path, or empty for input's folder + the stored
// name (then set to that path even when the name cannot be a file name).
// Reports "Writing to file: " + output through status and writes the output
// under a temporary name, renamed into place when complete. The container
// itself is never the output. in is closed before the copy. false, after
// "Error writing to file: " + output, when no output could be opened; a
// failure while copying raises container::ReadError or WriteError.
bool write_decrypted_output(container::File &in, const QString &input,
                            const std::string &name_bytes, container::FdReader &plain_in,
                            std::int64_t payload_size, QString &output, const StatusSink &status);

}  // namespace engine
