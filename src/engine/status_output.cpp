/*
 * Keeps the process-wide status writers and the wipe pass count, which starts at 1. No lock guards
 * them, so set and use them from one thread.
 */
#include "engine/status_output.h"

namespace engine {

namespace {
StatusSink &memo_sink()
{
    // Built on first use, so it exists however early a caller asks.
    static StatusSink sink;
    return sink;
}
StatusSink &progress_sink()
{
    static StatusSink sink;
    return sink;
}
int interactive_wipe_passes = 1;
}  // namespace

void set_status_memo(StatusSink sink) { memo_sink() = std::move(sink); }
void set_progress_status(StatusSink sink) { progress_sink() = std::move(sink); }

void write_status_memo(const QString &text)
{
    if (memo_sink())
        memo_sink()(text);
}

void write_progress_status(const QString &text)
{
    if (progress_sink())
        progress_sink()(text);
}

void set_wipe_passes(int passes) { interactive_wipe_passes = passes; }
int wipe_passes() { return interactive_wipe_passes; }

}  // namespace engine
