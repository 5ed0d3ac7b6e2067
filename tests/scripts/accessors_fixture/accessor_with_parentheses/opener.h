#pragma once

#include <functional>

namespace fixture {

// Opens the help (set by whoever starts last).
std::function<void()> &help_opener();

}  // namespace fixture
