#pragma once

// The container's header reader and SHA-1 texts for the main thread, and the
// synchronous decryption of a container to a file or to memory.

#include "cipher/CXstream.h"
#include "engine/container/container_format.h"
#include "engine/decryption.h"
#include "engine/outcome.h"
#include "engine/password_bytes.h"
#include "engine/status_output.h"

#include <QByteArray>
#include <QString>

namespace platform {
class OutputFileOps;
}

namespace engine {

// What reading a container's header ended with.
struct HeaderRead {
    // Done, or Failed; a file that cannot be opened carries the box "Could
    // not open the file:" + its name, a format error the format box, a file
    // of 85 bytes or fewer no box.
    Outcome outcome;
    // container::header_ok, header_too_short, header_cannot_open or
    // header_format_error.
    int result = container::header_cannot_open;
    // Set only when the header was read.
    container::Header header;
};

// Reads the header of the container file_name. Does not check the password.
HeaderRead read_container_header(const QString &file_name);

// The SHA-1 text of a file: Done with hex, or Failed with the error box
// "Unable to open file\r" + path when it cannot be read.
struct FileDigest {
    Outcome outcome;
    QString hex;  // 40 digits, upper case
};

}  // namespace engine

// The 40-digit SHA-1 text (upper case) of text's UTF-8 bytes: the password
// signature.
QString sha1_hex_of_string(const QString &text);
QString sha1_hex_of_password(const engine::PasswordBytes &password);

// The SHA-1 text of the whole file at path.
engine::FileDigest sha1_hex_of_file(const QString &path);

// Appends text + "#" to status's memo and shows text in its progress label.
void report_decrypt_status(const engine::StatusLines &status, const QString &text);

// Deciphers from in's position to its end into out with the cipher of
// cipher_code keyed from password. Failed without a box for a cipher code
// other than 1 to 6 (nothing done); Failed with the warning box "An error
// occured while trying to decrypt." when the decryption fails; Failed with
// the stream's own text when reading or writing a stream fails.
engine::Outcome decrypt_stream_by_code(int cipher_code, TCX_stream &in, TCX_stream &out,
                                       const engine::PasswordBytes &password);

// Decrypts the container input into output_name (a full path, replaced
// when it exists: the caller named it), or, when that is empty, into input's
// folder under the name stored in the container (an existing file of that
// name is kept and the output takes the first free numbered name). The file
// is streamed through the cipher in one pass; nothing goes to the temporary
// folder. The output is private while written, takes the container's
// permission bits and is renamed into place only when complete, through
// ops (none: the real file operations). The steps go to status.
engine::Decryption decrypt_file_to_file(const QString &input, const QString &output_name,
                                        const engine::PasswordBytes &password,
                                        const engine::StatusLines &status,
                                        platform::OutputFileOps *ops = nullptr);

// Decrypts the container input into memory. Nothing is written to disk and
// no integrity record is checked. The steps go to status.
engine::MemoryDecryption decrypt_file_to_memory(const QString &input, const engine::PasswordBytes &password,
                                                const engine::StatusLines &status);
