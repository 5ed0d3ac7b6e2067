#pragma once
// Helpers shared by the cipher tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cipher/CXcrypt.h"

namespace cipher_test {

using bytes = std::vector<std::uint8_t>;

inline bytes pattern(std::size_t size, std::uint32_t seed = 1)
{
    std::mt19937 gen(seed);
    bytes b(size);
    for (auto &x : b)
        x = static_cast<std::uint8_t>(gen());
    return b;
}

inline bytes from_hex(const std::string &hex)
{
    bytes b;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// The code paths of the library: every processor instruction it can use,
// the 128-bit AES and SHA instructions alone, and the portable code.
struct CpuPath {
    const char *name;
    cipher::cpu_features allowed;
};

inline const CpuPath cpu_paths[] = {
    {"full", {true, true, true, true}},
    {"aesni_shani", {true, true, false, false}},
    {"portable", {false, false, false, false}},
};

// What the objects of a test on that path may use.
inline const cipher::cpu_features &path_features(int path) { return cpu_paths[path].allowed; }

// Runs a test once on each code path; the test builds its objects with
// features().
class AccelerationTest : public ::testing::TestWithParam<int> {
protected:
    const cipher::cpu_features &features() const { return path_features(GetParam()); }
};

inline auto all_paths() { return ::testing::Values(0, 1, 2); }

inline std::string path_name(const ::testing::TestParamInfo<int> &info) { return cpu_paths[info.param].name; }

} // namespace cipher_test
