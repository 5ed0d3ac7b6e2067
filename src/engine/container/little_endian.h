#pragma once

// Little-endian integers in byte buffers, for the container and the
// self-extracting file layouts. Plain C++ (no Qt).

#include <cstdint>

namespace container {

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

}  // namespace container
