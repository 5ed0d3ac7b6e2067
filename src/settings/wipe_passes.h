#pragma once

// The wipe passes the options window offers. A stored count outside them (a
// damaged or edited settings file) is brought to the nearer end where it is
// read (the "wipe_loop" row of main_table).

namespace settings {

constexpr int min_wipe_passes = 1;
constexpr int max_wipe_passes = 4;

}  // namespace settings
