#include "links/program_flags.h"

namespace links {

std::atomic<bool> thumbs_paused{false};

}  // namespace links
