#pragma once

// The ".mvn" container: its header, the password signature and integrity
// record texts, and the rules for the file name stored inside the payload.
// Plain C++ (no Qt): the extractor stub uses it too.
//
//   "5" | header text (5) | signature (40) | record (40) | payload
//   payload = enciphered ( N (int32 LE) | stored name (N) | file bytes )

#include "engine/container/little_endian.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// True for "0" to "9" and upper-case "A" to "F" only.
bool is_hex_digit(char c);
// The value of text read as upper-case hexadecimal digits; -1 when text is
// empty, holds any other character or does not fit in 31 bits.
std::int32_t hex_to_int(std::string_view text);

namespace container {

inline constexpr char written_header_length_digit = '5';
inline constexpr char written_version_digit = '1';
inline constexpr std::size_t signature_length = 40;
inline constexpr std::size_t record_length = 40;
// The fixed part the writer puts before the payload.
inline constexpr std::int64_t written_payload_offset = 86;
// Bytes the writer adds besides the stored name and the file: the header
// and the name length.
inline constexpr std::int64_t written_overhead = 90;
// A file of this size or less cannot hold a container.
inline constexpr std::int64_t too_short_size = 85;
// The longest header a reader may meet: 1 + 15 + 255 + 40.
inline constexpr std::size_t max_header_bytes = 311;
// What the record field holds when no integrity record was made.
inline constexpr std::string_view record_filler = "B23456789012345678901234567890123456789X";
// Bytes of the name length in front of the stored name.
inline constexpr std::int64_t name_length_size = 4;
// The longest stored name a reader accepts.
inline constexpr std::int64_t max_stored_name_length = 4096;

// Results of the header readers.
enum header_result : int {
    header_ok = 0,
    header_wrong_password = -1,
    header_too_short = -2,
    header_cannot_open = -3,
    header_format_error = -5,
};

struct Header {
    std::string text;            // the header characters after the length digit
    std::string signature;       // the stored password signature
    std::string record;          // the record field (record or filler)
    int cipher_code = 0;
    int version = 0;
    bool has_record = false;
    std::int64_t payload_offset = 0;  // from the start of the container
    std::int64_t container_size = 0;

    std::int64_t payload_size() const { return container_size - payload_offset; }
};

// The five header characters the writer uses: cipher digit, "A" (record) or
// "B" (filler), version "1", signature length "28".
std::string make_header_text(int cipher_code, bool has_record);
// The 86 bytes in front of the payload.
std::string make_header_bytes(int cipher_code, bool has_record, std::string_view signature,
                              std::string_view record);

// Reads a header from the first bytes of a container of container_size bytes
// (prefix holds at least min(container_size, max_header_bytes) of them).
// header_ok, header_too_short or header_format_error; out is changed only on
// success.
int parse_header(std::string_view prefix, std::int64_t container_size, Header &out);

// Reads the header of the container that lies in fd from offset base,
// size bytes long. header_cannot_open when the bytes cannot be read.
int read_header_at(int fd, std::int64_t base, std::int64_t size, Header &out);

// Opens path and reads its header. header_cannot_open when it cannot be
// opened for reading or is not a regular file.
int read_header_file(const std::string &path, Header &out);

// ---- stored name -----------------------------------------------------------

// text with its ASCII letters lower-cased, every other byte as it is.
std::string ascii_lower(std::string_view text);

// True when a stored name length n can stand in a payload of payload_size
// bytes: 0 <= n <= min(4096, payload_size - 4).
bool stored_name_length_ok(std::int64_t n, std::int64_t payload_size);

// The stored bytes as UTF-8: kept when they are valid UTF-8, otherwise read
// as Windows-1252.
std::string stored_name_to_utf8(std::string_view bytes);

// The name a stored name (UTF-8) may be written under: what follows its last
// "/", "\" or ":". Nothing when that is "", "." or "..", or holds a zero byte.
std::optional<std::string> output_file_name(std::string_view utf8_stored_name);

// The extension of name (its last "." and what follows, ASCII lower-cased),
// or "" when the name has no dot.
std::string lower_extension(std::string_view name);

}  // namespace container
