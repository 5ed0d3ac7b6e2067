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

#include "engine/container/little_endian.h"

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

// All integers of the layout are little-endian.
using container::get_le32;
using container::get_le64;
using container::put_le32;
using container::put_le64;

}  // namespace sfx_layout
