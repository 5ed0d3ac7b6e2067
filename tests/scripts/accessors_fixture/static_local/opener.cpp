/*
 * Runs the callable kept between calls, only if it is set.
 */
#include <functional>

namespace fixture {

void open_help()
{
    static std::function<void()> opener;
    if (opener)
        opener();
}

}  // namespace fixture
