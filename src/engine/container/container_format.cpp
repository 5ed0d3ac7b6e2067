/*
 * Builds and parses the container header and turns stored names into usable file names. On
 * reading, read_header_file opens the file, read_header_at fetches a bounded prefix, and
 * parse_header checks it and fills Header; problems travel back as integer codes. Header numbers
 * are hexadecimal text decoded by hex_to_int, whose -1 marks bad input. Names are handled apart
 * from that: stored_name_to_utf8 settles the encoding and output_file_name drops any directory
 * part.
 */
#include "engine/container/container_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

std::int32_t hex_to_int(std::string_view text)
{
    if (text.empty())
        return -1;
    for (char c : text)
        if (!is_hex_digit(c))
            return -1;
    // The 64-bit value is tested after each digit, so it cannot overflow however long the text is.
    // "28" gives 2 * 16 + 8 = 40, while "80000000" exceeds INT32_MAX and gives -1.
    std::int64_t value = 0;
    for (char c : text) {
        value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
        if (value > INT32_MAX)
            return -1;
    }
    return static_cast<std::int32_t>(value);
}

namespace container {

std::string make_header_text(int cipher_code, bool has_record)
{
    std::string text;
    // The code must be 0 to 9 to fit one digit; parse_header rejects other characters here.
    text += static_cast<char>('0' + cipher_code);
    text += has_record ? 'A' : 'B';
    text += written_version_digit;
    // The signature length in hexadecimal, 40 characters, as parse_header reads it back.
    text += "28";
    return text;
}

std::string make_header_bytes(int cipher_code, bool has_record, std::string_view signature,
                              std::string_view record)
{
    std::string bytes;
    bytes.reserve(written_payload_offset);
    // Signature and record are appended as given, so their lengths must match what parse_header
    // expects. The record's bytes are needed even when has_record is false, because parse_header
    // counts them in both cases.
    bytes += written_header_length_digit;
    bytes += make_header_text(cipher_code, has_record);
    bytes += signature;
    bytes += record;
    return bytes;
}

int parse_header(std::string_view prefix, std::int64_t container_size, Header &out)
{
    if (container_size <= too_short_size)
        return header_too_short;
    if (prefix.empty())
        return header_format_error;
    const std::int32_t length = hex_to_int(prefix.substr(0, 1));
    // The fields below use text positions 0 to 4, so at least 5 characters are needed. The test
    // also catches the -1 of an invalid digit.
    if (length < 5)
        return header_format_error;
    if (prefix.size() < static_cast<std::size_t>(1 + length))
        return header_format_error;
    const std::string_view text = prefix.substr(1, length);
    if (text[0] < '0' || text[0] > '9')
        return header_format_error;
    const int cipher = text[0] - '0';
    // Any character other than 'A' means no record.
    const bool has_record = text[1] == 'A';
    const std::int32_t version = hex_to_int(text.substr(2, 1));
    if (version < 0)
        return header_format_error;
    const std::int32_t sig_length = hex_to_int(text.substr(3, 2));
    if (sig_length < 0)
        return header_format_error;
    // With length 5 and a 40-character signature, the signature starts at 6, the record at 46 and
    // the payload at 46 + record_length.
    const std::int64_t needed = 1 + std::int64_t(length) + sig_length + std::int64_t(record_length);
    if (needed > container_size || needed > static_cast<std::int64_t>(prefix.size()))
        return header_format_error;

    // out is filled only after the checks have passed, so a rejected header leaves it unchanged.
    out.text = std::string(text);
    out.cipher_code = cipher;
    out.has_record = has_record;
    out.version = version;
    out.signature = std::string(prefix.substr(1 + length, sig_length));
    out.record = std::string(prefix.substr(1 + length + sig_length, record_length));
    out.payload_offset = needed;
    out.container_size = container_size;
    return header_ok;
}

int read_header_at(int fd, std::int64_t base, std::int64_t size, Header &out)
{
    if (size <= too_short_size)
        return header_too_short;
    // size counts from base, and so does the payload_offset that parse_header derives; a caller
    // reading at a non-zero base must add base to it.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(size, max_header_bytes));
    std::string prefix(want, '\0');
    std::size_t got = 0;
    while (got < want) {
        // pread leaves the descriptor's own position alone. It may return fewer bytes than asked,
        // hence the loop, and an interrupted call is repeated.
        const ssize_t n = ::pread(fd, prefix.data() + got, want - got, base + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return header_cannot_open;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // After an early end of file only the bytes read are kept, and parse_header decides whether
    // they suffice.
    prefix.resize(got);
    return parse_header(prefix, size, out);
}

int read_header_file(const std::string &path, Header &out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return header_cannot_open;
    struct stat st {};
    int result = header_cannot_open;
    // fstat examines the opened descriptor, so the type and size belong to the file that is read
    // even if the path changes meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        result = read_header_at(fd, 0, st.st_size, out);
    ::close(fd);
    return result;
}

// ---- stored name -----------------------------------------------------------

std::string ascii_lower(std::string_view text)
{
    // Only A to Z change, so the bytes of multi-byte UTF-8 characters stay intact and the locale
    // has no influence.
    std::string bytes(text);
    for (char &c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return bytes;
}

bool stored_name_length_ok(std::int64_t n, std::int64_t payload_size)
{
    // For a payload shorter than the length field the right side is negative, so no n passes.
    // Equality is allowed: the name then fills the payload and the contents are empty.
    return n >= 0 && n <= max_stored_name_length && n <= payload_size - name_length_size;
}

namespace {

bool valid_utf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            // Lead bytes start at C2 because C0 and C1 could only begin overlong forms, and end at
            // F4 because higher ones lie past U+10FFFF.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed, so a sequence cut off by the end of the
        // text is refused before it is read.
        if (i + extra >= s.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Windows-1252 code points of the bytes 0x80 to 0x9F; the five unassigned
// ones map to the C1 control of the same value.
constexpr std::uint16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough here, since the callers pass at most 0x2122 from the table. 0xE9 becomes
// C3 A9.
void append_utf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string stored_name_to_utf8(std::string_view bytes)
{
    // One invalid sequence makes the whole name count as Windows-1252: in 63 61 66 E9 the last
    // byte lacks its followers, so the name is converted to "café".
    if (valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F)
            append_utf8(out, cp1252_high[c - 0x80]);
        else
            append_utf8(out, c);
    }
    return out;
}

std::optional<std::string> output_file_name(std::string_view utf8_stored_name)
{
    // Both slash kinds and the colon separate, whatever the platform: "C:\dir\a.txt" and "C:a.txt"
    // both give "a.txt".
    const std::size_t cut = utf8_stored_name.find_last_of("/\\:");
    const std::string_view name =
        cut == std::string_view::npos ? utf8_stored_name : utf8_stored_name.substr(cut + 1);
    // A name ending in a separator leaves nothing and is refused, as are the two directory names
    // and a name with a zero byte, which would end a C path early.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return std::string(name);
}

std::string lower_extension(std::string_view name)
{
    // The directory part goes first so that its dots do not count: "v1.2/readme" has no extension,
    // and "a.tar.GZ" gives ".gz".
    const std::size_t cut = name.find_last_of("/\\:");
    if (cut != std::string_view::npos)
        name = name.substr(cut + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return ascii_lower(name.substr(dot));
}

}  // namespace container
