#pragma once

// Thumbnails of picture files made on worker threads. Files are queued in
// batches; each thumbnail is handed back on the thread that owns the
// ThumbnailWork (the window's), strictly in the order the files were
// queued, as soon as it and all before it are made. A stop drops what is
// queued and what the workers are making; nothing of it arrives later.

#include "viewers/thumbnail_maker.h"

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>

namespace viewers {

class ThumbnailWork : public QObject {
    Q_OBJECT
public:
    // One file's thumbnail (outcome.factor < 1 when none could be made);
    // false stops all the work.
    using Arrived = std::function<bool(const QString &path, ThumbOutcome &outcome)>;
    // The batch is over: every file arrived, or the work was stopped.
    using Ended = std::function<void(bool stopped)>;

    // threads < 1: one less than the machine has cores (at least one), so
    // that the window's thread keeps a core.
    explicit ThumbnailWork(int threads = 0, QObject *parent = nullptr);
    // Stops the work and lets the workers finish the file in hand.
    ~ThumbnailWork() override;

    int threads() const { return threads_; }
    // Queues paths (extension taken from each name) behind the batches
    // already queued, made for box at JPEG quality. With a valid panel
    // size, each thumbnail also arrives decoded (outcome.shown) and fitted
    // into it less a 2-pixel margin, so that the window need not decode it.
    void add(const QStringList &paths, const QSize &box, int quality, const QSize &panel, Arrived arrived,
             Ended ended);
    // Drops every queued batch; each one's ended(true) runs. Does not wait.
    void stop();
    bool busy() const { return !batches_.empty(); }
    // No worker has a file in hand (after a stop: the dropped files are
    // done with; what they posted arrives, if at all, with the next events).
    bool idle() const { return pool_.activeThreadCount() == 0; }
    // Told when the work starts (true) and when nothing is left (false).
    std::function<void(bool busy)> busy_changed;

    struct Shared;

private:
    Q_INVOKABLE void deliver();
    void start_workers();
    void end_batches(bool stopped);

    struct Batch {
        quint64 id = 0;
        int remaining = 0;
        Arrived arrived;
        Ended ended;
    };

    int threads_;
    std::shared_ptr<Shared> shared_;
    QThreadPool pool_;
    std::deque<Batch> batches_;
    quint64 next_batch_ = 1;
    bool delivering_ = false;
};

}  // namespace viewers
