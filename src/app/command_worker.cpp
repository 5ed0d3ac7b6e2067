/*
 * Runs a command's file loop on a worker that fetches each next file through a blocking call to
 * the window's thread and reports progress through a queued one.
 */
#include "app/command_worker.h"

#include "platform/window_messages.h"
#include "platform/worker_thread.h"
#include "utilities/path_parts.h"

#include <utility>

namespace app {

void start_command_thread(std::function<void()> body, std::function<void()> end,
                          platform::ThreadFailures &failures)
{
    platform::start_worker(std::move(body), std::move(end), &failures);
}

std::optional<QString> take_next_file(CommandContext &ctx, bool holds_lock)
{
    std::optional<QString> path;
    // Blocking lets the lambda write to the local path by reference. Testing lock, count and Stop
    // in the same call as take() leaves the worker no gap between test and removal.
    platform::run_on_gui_blocking([&] {
        if ((!holds_lock || ctx.selection.locked()) && ctx.selection.count() > 0 && !ctx.window.stop_requested())
            path = ctx.selection.take();
    });
    return path;
}

QString progress_line_text(int n, const QString &name)
{
    return QStringLiteral("[") + QString::number(n) + QStringLiteral("] File: <") + name + QStringLiteral(">");
}

void show_progress_line(CommandContext &ctx, int n, const QString &path)
{
    const QString line = progress_line_text(n, utilities::file_name_part(path));
    // Nothing waits here, so line is captured by copy; ctx.progress is held by address and must
    // outlive the queued call.
    platform::run_on_gui_queued([progress = &ctx.progress, line] {
        progress->add_line(line);
        progress->step();
    });
}

}  // namespace app
