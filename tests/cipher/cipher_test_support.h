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

// Runs a test once with the processor's instructions and once with the
// portable code.
class AccelerationTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { cipher::use_cpu_acceleration(GetParam()); }
    void TearDown() override { cipher::use_cpu_acceleration(true); }
};

inline std::string acceleration_name(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "accelerated" : "portable";
}

} // namespace cipher_test
