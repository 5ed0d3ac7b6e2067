#pragma once

#include <functional>

namespace fixture {

// Replaces the start's check for everyone (an empty one: the default).
void set_start_check(std::function<bool(int)> check);

}  // namespace fixture
