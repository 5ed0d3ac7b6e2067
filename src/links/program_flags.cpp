/*
 * Defines the shared atomic flags, which all start out false.
 */
#include "links/program_flags.h"

namespace links {

std::atomic<bool> thumbs_paused{false};
std::atomic<bool> startup_done{false};
std::atomic<bool> outlook_available{false};

}  // namespace links
