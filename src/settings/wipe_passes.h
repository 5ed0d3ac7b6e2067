#pragma once

// The wipe passes the options window offers. A stored count outside them (a
// damaged or edited settings file) is brought to the nearer end where it is
// read.

namespace settings {

constexpr int min_wipe_passes = 1;
constexpr int max_wipe_passes = 4;

constexpr int bounded_wipe_passes(int passes)
{
    return passes < min_wipe_passes ? min_wipe_passes : passes > max_wipe_passes ? max_wipe_passes : passes;
}

}  // namespace settings
