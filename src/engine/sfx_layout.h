#pragma once

// Byte layout of a self-extracting file, shared by the builder and the
// extractor stub "kesta". Plain C++ (no Qt): the stub includes it too.
//
//   stub (S bytes) | header (56 bytes) | C entries | S (int64) | magic (int64)
//
// header: protected (int32), has-encrypted (int32), reserved 0 (int32),
//         password signature (40 ASCII bytes), entry count C (int32)
// entry:  L (int32), name (L bytes, UTF-8), F (int64), F bytes
// All integers are little-endian.

#include <cstddef>
#include <cstdint>

namespace sfx_layout {

inline constexpr std::int64_t magic = 6717155;  // 0x667EE3
inline constexpr std::size_t signature_size = 40;
inline constexpr std::size_t header_size = 56;
inline constexpr std::size_t trailer_size = 16;
inline constexpr std::size_t offset_protected = 0;
inline constexpr std::size_t offset_has_encrypted = 4;
inline constexpr std::size_t offset_reserved = 8;
inline constexpr std::size_t offset_signature = 12;
inline constexpr std::size_t offset_count = 52;

// The built-in password of files built without password protection: the
// setting "sfx_default_password" starts with this one ASCII digit.
inline constexpr char default_password_digit = '7';

inline void put_le32(unsigned char *p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

inline void put_le64(unsigned char *p, std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

inline std::int32_t get_le32(const unsigned char *p)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | p[i];
    return static_cast<std::int32_t>(u);
}

inline std::int64_t get_le64(const unsigned char *p)
{
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | p[i];
    return static_cast<std::int64_t>(u);
}

}  // namespace sfx_layout
