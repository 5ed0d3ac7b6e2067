#pragma once

// A command's loop over its files on a thread of its own. The body runs on
// the worker; what it shows (progress lines, memo lines) is queued to the
// window's thread in the order it was handed, and what it must read there
// (the next selected file, the Stop flag) is read there while the worker
// waits. The end runs on the window's thread once the body has returned.

#include "app/command_context.h"
#include "platform/worker_thread.h"

#include <functional>
#include <optional>

namespace app {

// Starts body on a worker thread that frees itself when it ends; end runs on
// the GUI thread after body has returned. When no thread can be had (failures
// gives the worker none), body and end run here, one after the other.
void start_command_thread(std::function<void()> body, std::function<void()> end,
                          platform::ThreadFailures &failures);

// Between files: the front file of the selection, taken on the window's
// thread; nullopt once the list is empty or Stop was pressed. A run that
// holds the list's lock (holds_lock) is over too once something else has
// released it (Stop, the window closing): files selected after that are not
// its own. Callable from the worker and from the window's thread.
std::optional<QString> take_next_file(CommandContext &ctx, bool holds_lock = true);

// The per-file line of the progress window for the file called name; n
// counts from 1.
QString progress_line_text(int n, const QString &name);
// That line for the file at path and one step of the window's bar, shown on
// the window's thread without waiting.
void show_progress_line(CommandContext &ctx, int n, const QString &path);

}  // namespace app
