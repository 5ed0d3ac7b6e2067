#pragma once

namespace fixture {

// Set by whoever started last.
extern bool window_shown;

}  // namespace fixture
