#pragma once
// Wiping memory that held secrets, in a way the compiler cannot drop.

#include <cstddef>
#include <cstdint>

namespace cipher {

// Overwrites Size bytes with Value.
void secure_fill(void *Data, std::uint8_t Value, std::size_t Size) noexcept;
inline void secure_zero(void *Data, std::size_t Size) noexcept { secure_fill(Data, 0, Size); }

// Wipes an object's bytes when it leaves its scope (also on an exception).
template <class T>
class scoped_wipe {
public:
    explicit scoped_wipe(T &Object) noexcept : object_(Object) {}
    ~scoped_wipe() { secure_zero(&object_, sizeof(T)); }
    scoped_wipe(const scoped_wipe &) = delete;
    scoped_wipe &operator=(const scoped_wipe &) = delete;

private:
    T &object_;
};

} // namespace cipher
