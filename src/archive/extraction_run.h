#pragma once

// An extraction (read_archive in extract mode) on a worker thread for a
// window on the GUI thread. The request's progress and questions are the
// window's and are reached on the GUI thread only: progress is queued there
// in order, and a question waits there for its answer. Both reach them only
// while the window (guard) lives; once it is gone, progress is dropped and
// the questions get NoQuestions' answers. The end runs on the GUI thread,
// while the window lives, with what the reader returned.

#include "archive/big_archive_ops.h"
#include "platform/worker_thread.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

namespace archive {

// Starts the extraction and returns its stop: once set, the extraction ends
// after the entry in hand. The request's stop is replaced by it.
// start runs the worker (none: platform::start_worker).
std::shared_ptr<std::atomic<bool>> start_extraction(ReadRequest request, QPointer<QObject> guard,
                                                    std::function<void(const ArchiveContents &)> end,
                                                    const platform::WorkerStart &start = {});

}  // namespace archive
