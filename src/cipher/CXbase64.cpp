/*
 * Converts between bytes and Base64 text, three bytes to four characters. The buffer functions do
 * the work and return the length written; the string functions size a buffer for them. Both
 * directions use one alphabet, which the decoder inverts into a table at compile time.
 */
#include "cipher/CXbase64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t pad_value = 255;

constexpr std::array<std::uint8_t, 256> make_decode_table()
{
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 64; ++i)
        t[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::uint8_t>(i);
    // The mark 255 lies outside the values 0 to 63, so the decoder can tell padding from data.
    t['='] = pad_value;
    return t;
}
constexpr auto decode_table = make_decode_table();

} // namespace

std::size_t Base64EncodeBuffer(const void *Input, void *Output, std::size_t Size)
{
    const auto *in = static_cast<const std::uint8_t *>(Input);
    auto *out = static_cast<char *>(Output);
    std::size_t o = 0;
    std::size_t i = 0;
    for (; i + 3 <= Size; i += 3) {
        const unsigned b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        out[o++] = alphabet[b0 >> 2];
        out[o++] = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[o++] = alphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out[o++] = alphabet[b2 & 63];
    }
    // One byte left gives two characters and two pads: "M" is 77, so 77 >> 2 = 19 gives T, (77 &
    // 3) << 4 = 16 gives Q, and the result is "TQ==".
    if (Size - i == 1) {
        const unsigned b0 = in[i];
        out[o++] = alphabet[b0 >> 2];
        out[o++] = alphabet[(b0 & 3) << 4];
        out[o++] = '=';
        out[o++] = '=';
    } else if (Size - i == 2) {
        const unsigned b0 = in[i], b1 = in[i + 1];
        out[o++] = alphabet[b0 >> 2];
        out[o++] = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[o++] = alphabet[(b1 & 15) << 2];
        out[o++] = '=';
    }
    return o;
}

std::string Base64EncodeString(std::string_view Input)
{
    std::string out((Input.size() + 2) / 3 * 4, '\0');
    Base64EncodeBuffer(Input.data(), out.data(), Input.size());
    return out;
}

std::size_t Base64DecodeBuffer(const void *Input, void *Output, std::size_t Size)
{
    const auto *in = static_cast<const std::uint8_t *>(Input);
    auto *out = static_cast<std::uint8_t *>(Output);
    std::size_t o = 0;
    for (std::size_t g = 0; g < Size / 4; ++g, in += 4) {
        const unsigned c0 = decode_table[in[0]], c1 = decode_table[in[1]];
        const unsigned c2 = decode_table[in[2]], c3 = decode_table[in[3]];
        // The cast drops the bits above the byte. For "TQ==" this is (19 << 2) | (16 >> 4) = 77,
        // and the pad in third place ends the group after one byte.
        out[o++] = static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4));
        if (c2 != pad_value) {
            out[o++] = static_cast<std::uint8_t>((c1 << 4) | (c2 >> 2));
            if (c3 != pad_value)
                out[o++] = static_cast<std::uint8_t>((c2 << 6) | c3);
        }
    }
    return o;
}

std::string Base64DecodeString(std::string_view Input)
{
    std::string out(Input.size() / 4 * 3, '\0');
    // The buffer has room for full groups; padding makes the result shorter, so "TQ==" reserves 3
    // bytes and keeps 1.
    out.resize(Base64DecodeBuffer(Input.data(), out.data(), Input.size()));
    return out;
}
