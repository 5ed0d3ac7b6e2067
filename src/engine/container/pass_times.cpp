/*
 * Sums the seconds of successive passes into one total; a null total means nobody is timing.
 */
#include "engine/container/pass_times.h"

namespace container {

void report_pass_times(PassTimes *times, const PassTimes &t)
{
    if (!times)
        return;
    times->read += t.read;
    times->cipher += t.cipher;
    times->hash += t.hash;
    times->write += t.write;
    times->flush += t.flush;
}

}  // namespace container
