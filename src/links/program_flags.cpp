#include "links/program_flags.h"

namespace links {

std::atomic<bool> thumbs_paused{false};
std::atomic<bool> startup_done{false};
std::atomic<bool> exclude_lnk_files{false};
std::atomic<std::int32_t> sort_type{0};
std::atomic<bool> sort_ascending{false};
std::atomic<bool> save_settings_on_exit{false};
std::atomic<bool> outlook_available{false};

}  // namespace links
