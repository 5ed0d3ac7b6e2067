#pragma once

// Where the engine's main-thread routines write their progress: the main
// window's status memo and the progress window's status label. The windows
// install their writers when they are created; until then lines are dropped.
// Main thread only.

#include <QString>

#include <functional>

namespace engine {

using StatusSink = std::function<void(const QString &text)>;

// The status memo's writer (appends one line, as into_m3 does).
void set_status_memo(StatusSink sink);
// The progress window's status label: sets the text and repaints at once.
void set_progress_status(StatusSink sink);

void write_status_memo(const QString &text);
void write_progress_status(const QString &text);

// Passes of the interactive wipe (the main window's wipe_loop); 1 at start.
void set_wipe_passes(int passes);
int wipe_passes();

}  // namespace engine
