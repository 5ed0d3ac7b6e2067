#pragma once
// Loads and stores of words in a given byte order, for the cipher code.
// The little-endian forms are plain copies: the processor is little-endian.

#include <cstdint>
#include <cstring>

namespace cipher {

inline std::uint32_t load_le(const std::uint8_t *p) noexcept
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store_le(std::uint8_t *p, std::uint32_t v) noexcept { std::memcpy(p, &v, 4); }

inline std::uint32_t load_be(const std::uint8_t *p) noexcept
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline void store_be(std::uint8_t *p, std::uint32_t v) noexcept
{
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline std::uint64_t load_be64(const std::uint8_t *p) noexcept
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

inline void store_be64(std::uint8_t *p, std::uint64_t v) noexcept
{
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

} // namespace cipher
