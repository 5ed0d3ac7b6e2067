#include "app/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace app {

FontWarmUp::FontWarmUp()
{
    try {
        // Loading twice is safe: the library keeps whichever finished first.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No thread: the windows load it when they first need it.
    }
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (thread_.joinable())
        thread_.join();
}

}  // namespace app
