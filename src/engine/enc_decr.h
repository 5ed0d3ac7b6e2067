#pragma once

// The container's header reader and SHA-1 texts for the main thread, and the
// synchronous decryption of a container to a file or to memory.

#include "cipher/CXstream.h"
#include "engine/container/container_format.h"
#include "engine/outcome.h"
#include "engine/password_bytes.h"
#include "engine/status_output.h"

#include <QByteArray>
#include <QString>

namespace engine {

// Reads the header of the container file_name into header: container::
// header_ok, header_too_short, header_cannot_open (with the box "Could not
// open the file:" + file_name appended to boxes) or header_format_error
// (with the format box). Does not check the password; header is set only on
// success.
int read_container_header(const QString &file_name, container::Header &header, Boxes &boxes);

}  // namespace engine

// Reads the header of the container file_name: 0 read; -2 the file is 85
// bytes or shorter; -3 it cannot be opened for reading (with boxes, the box
// "Could not open the file:" + file_name is appended); -5 format error (with
// boxes, the format box). Without boxes nothing is reported. Does not check
// the password. The out values are set only when the result is 0.
int read_encrypted_header(const QString &file_name, QString &header_text, QString &record,
                          int &cipher_code, int &version, bool &has_record, engine::Boxes *boxes,
                          QString &signature, qint64 &payload_offset);

// The 40-digit SHA-1 text (upper case) of text's UTF-8 bytes: the password
// signature.
QString sha1_hex_of_string(const QString &text);
QString sha1_hex_of_password(const engine::PasswordBytes &password);

// 1 with hex := the SHA-1 text of the whole file; -1 with hex empty when it
// cannot be read, with the error box "Unable to open file\r" + path.
int sha1_hex_of_file(const QString &path, QString &hex, engine::Boxes &boxes);

// Appends text + "#" to status's memo and shows text in its progress label.
void report_decrypt_status(const engine::StatusLines &status, const QString &text);

// Deciphers from in's position to its end into out with the cipher of
// cipher_code keyed from password. 0 on success; -1 for a cipher code other
// than 1 to 6 (nothing done, no box) or when the decryption fails (warning
// box "An error occured while trying to decrypt." appended to boxes). A read
// or write failure of the streams is not a decryption failure:
// container::ReadError and container::WriteError reach the caller.
int decrypt_stream_by_code(int cipher_code, TCX_stream &in, TCX_stream &out,
                           const engine::PasswordBytes &password, engine::Boxes &boxes);

// Decrypts the container input into output_name (a full path, replaced
// when it exists: the caller named it), or, when that is empty, into input's
// folder under the name stored in the container (an existing file of that
// name is kept and the output takes the first free numbered name). The file
// is streamed through the cipher in one pass; nothing goes to the temporary
// folder. The output is private while written, takes the container's
// permission bits and is renamed into place only when complete.
// result_text: the output's extension (lower case, with its dot) on success;
// "hash" when the password does not match; "err" on every failure, an
// integrity record that does not match the output included. code is set on
// failures: -100 header unreadable, a damaged stored-name length or an
// unexpected failure, -2 input not read (its text in the status memo), -3
// not deciphered, -4 output not written (also a stored name that cannot be a
// file name, or a named output that would be the container itself), -15
// integrity record mismatch (the output is kept, the container untouched);
// otherwise it keeps the caller's value.
// The boxes the caller shows are appended to boxes (the header reader's,
// and the warning of a decryption that raised); the steps go to status.
void decrypt_file_to_file(const QString &input, const QString &output_name,
                          const engine::PasswordBytes &password, int &code, QString &result_text,
                          engine::Boxes &boxes, const engine::StatusLines &status);

// Decrypts the container input into memory: on success stream holds exactly
// the plaintext file, stored_name the file-name part of the stored name and
// result_text its extension (lower case, with its dot). "hash" for a
// password that does not match, "err" for every failure. Nothing is written
// to disk and no integrity record is checked.
// The boxes the caller shows are appended to boxes; the steps go to status.
void decrypt_file_to_memory(const QString &input, QString &stored_name,
                            const engine::PasswordBytes &password,
                            QByteArray &stream, QString &result_text, engine::Boxes &boxes,
                            const engine::StatusLines &status);
