#include "cipher/secure_zero.h"

#include <cstring>

namespace cipher {

void secure_fill(void *Data, std::uint8_t Value, std::size_t Size) noexcept
{
    if (Size == 0)
        return;
    std::memset(Data, Value, Size);
    // The empty statement claims to read the memory, so the stores stay.
    __asm__ __volatile__("" : : "r"(Data) : "memory");
}

} // namespace cipher
