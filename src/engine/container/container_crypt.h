#pragma once

// SHA-1 texts, the plain container's name prefix, and the payload's
// encryption and decryption. Plain C++ (no Qt).

#include "platform/plain/status.h"

#include "cipher/CXstream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace container {

// 40 upper-case hexadecimal digits of a 20-byte digest.
std::string digest_hex(const unsigned char *digest, std::size_t size);
// The signature form: SHA-1 of bytes as 40 upper-case hexadecimal digits.
std::string sha1_hex(std::string_view bytes);
// SHA-1 text of size bytes read from the stream's position.
std::string sha1_hex_of_stream(TCX_stream &stream, std::uint64_t size);
// SHA-1 text of a whole file into hex; a failure when it cannot be read.
platform::Status sha1_hex_of_path(const std::string &path, std::string &hex);

// True when the signature of password equals the stored one (exact text).
bool signature_matches(std::string_view password, std::string_view stored_signature);

// True for the codes of the cipher table, the ciphers a payload can be made with.
bool cipher_code_known(int cipher_code);

// Writes the plain container: the stored name's length, the stored name,
// then size bytes of source. Raises ReadError when source ends early, and
// whatever the streams raise. Returns the bytes written.
std::uint64_t write_plain_container(std::string_view stored_name, TCX_stream &source,
                                    std::uint64_t size, TCX_stream &out);

// Reads the name prefix from the start of a deciphered payload of
// payload_size bytes (from plain's position). false when the length does not
// fit the payload (stored_name_length_ok). Raises what plain raises.
bool read_name_prefix(TCX_stream &plain, std::int64_t payload_size, std::string &stored_name);

// Enciphers or deciphers size bytes from in's position to out's position
// with the cipher of cipher_code keyed from password (SHA-1), as one stream;
// the key material is cleared afterwards on every path. Raises ECX_cipher
// for an unknown cipher code or a failing key set-up, ReadError when in ends
// early, and whatever the streams raise. Returns the bytes processed.
std::uint64_t encrypt_payload(int cipher_code, std::string_view password, TCX_stream &in,
                              TCX_stream &out, std::uint64_t size);
std::uint64_t decrypt_payload(int cipher_code, std::string_view password, TCX_stream &in,
                              TCX_stream &out, std::uint64_t size);

}  // namespace container
