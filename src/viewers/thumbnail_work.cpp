/*
 * Runs a queue of thumbnail jobs between the owner's thread and pool workers. The owner's thread
 * appends jobs and starts workers; each worker takes the next job, makes it without the lock and
 * stores the result back in its place. When the front job is ready, a queued call brings deliver
 * to the owner's thread, which hands results to their batch. The job queue and its counters are
 * shared under one mutex, while the batches and their callbacks belong to the owner's thread and
 * need no lock.
 */
#include "viewers/thumbnail_work.h"

#include "utilities/some_utility_functions.h"
#include "viewers/jpeg_codec.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QRunnable>

#include <algorithm>
#include <mutex>
#include <thread>

namespace viewers {

namespace {

// How long one turn of handing out thumbnails may hold the window's thread
// before the other events get theirs.
constexpr qint64 delivery_slice_ms = 30;

// The thumbnail as a panel shows it: decoded, and fitted into the panel less
// a 2-pixel margin when it is larger.
QImage shown_picture(const QByteArray &jpeg, const QSize &panel)
{
    QImage picture = decode_jpeg(jpeg, 1).value;
    if (picture.isNull())
        return picture;
    // The size test uses the whole panel but the fit uses 4 pixels less per side length. The
    // fitted size is already decided, so scaled must take it exactly.
    if (picture.width() > panel.width() || picture.height() > panel.height())
        picture = picture.scaled(utilities::fit_size(picture.width(), picture.height(), panel.width() - 4,
                                                     panel.height() - 4),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Owned jointly by the ThumbnailWork and its workers. jobs[i] has sequence number base + i, and
// base <= next_take <= base + jobs.size(). With base 5, three jobs and next_take 6, job 5 is taken
// or made while 6 and 7 wait.
struct ThumbnailWork::Shared {
    struct Job {
        QString path;
        QString ext;
        QSize box;
        QSize panel;
        int quality = 0;
        quint64 batch = 0;
        bool ready = false;
        ThumbOutcome outcome;
    };

    std::mutex mutex;
    std::deque<Job> jobs;     // queued and made, not yet handed out; front first
    qint64 base = 0;          // sequence number of jobs.front()
    qint64 next_take = 0;     // sequence number of the next job to make
    quint64 generation = 0;   // a stop starts a new one
    int workers = 0;          // workers running
    bool posted = false;      // a delivery is on its way to the receiver
    QObject *receiver = nullptr;

    // Under the lock.
    void post_delivery()
    {
        // At most one delivery is pending at a time. The caller's lock also keeps the receiver
        // alive through the call, because the destructor needs that lock to clear it.
        if (posted || !receiver)
            return;
        posted = true;
        QMetaObject::invokeMethod(receiver, "deliver", Qt::QueuedConnection);
    }

    // One worker: makes queued jobs until none is left.
    void work()
    {
        for (;;) {
            Job job;
            qint64 seq = 0;
            quint64 generation_taken = 0;
            {
                std::lock_guard lock(mutex);
                if (next_take >= base + qint64(jobs.size())) {
                    // Counted down under the same lock as the empty check, so a later add sees
                    // this worker gone and can start another; otherwise its jobs could be left
                    // waiting.
                    --workers;
                    return;
                }
                seq = next_take++;
                const Job &queued = jobs[std::size_t(seq - base)];
                // The inputs are copied because the making runs unlocked, when a stop may clear
                // the deque.
                job.path = queued.path;
                job.ext = queued.ext;
                job.box = queued.box;
                job.panel = queued.panel;
                job.quality = queued.quality;
                generation_taken = generation;
            }
            ThumbOutcome outcome = make_thumbnail_of_file(job.path, job.ext, job.box, job.quality);
            if (outcome.factor >= 1 && job.panel.isValid())
                outcome.shown = shown_picture(outcome.jpeg, job.panel);
            std::lock_guard lock(mutex);
            // Must precede the indexing: after a stop, base has moved past seq and seq - base
            // would be negative. Within one generation the job cannot leave the queue before it is
            // ready, so the index holds.
            if (generation_taken != generation)
                continue;  // stopped meanwhile: dropped
            Job &made = jobs[std::size_t(seq - base)];
            made.outcome = std::move(outcome);
            made.ready = true;
            // Only the front job wakes the receiver. If 6 is finished before 5, nothing is posted
            // until 5 is done, and then one delivery can hand over both.
            if (seq == base)
                post_delivery();
        }
    }
};

namespace {

class Worker : public QRunnable {
public:
    explicit Worker(std::shared_ptr<ThumbnailWork::Shared> shared) : shared_(std::move(shared)) {}
    void run() override { shared_->work(); }

private:
    std::shared_ptr<ThumbnailWork::Shared> shared_;
};

}  // namespace

// A core count of 8 gives 7 threads; a count reported as 0 gives -1, raised to 1.
ThumbnailWork::ThumbnailWork(int threads, QObject *parent)
    : QObject(parent),
      // One core stays for the window's own thread.
      threads_(threads >= 1 ? threads : std::max(1, int(std::thread::hardware_concurrency()) - 1)),
      shared_(std::make_shared<Shared>())
{
    shared_->receiver = this;
    pool_.setMaxThreadCount(threads_);
}

// No ended callback runs here. The lock is released before the wait, since workers need it to
// finish; with the queue empty they drop the file in hand and leave.
ThumbnailWork::~ThumbnailWork()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->receiver = nullptr;
        ++shared_->generation;
        shared_->jobs.clear();
        shared_->base = shared_->next_take;
    }
    pool_.waitForDone();
}

void ThumbnailWork::add(const QStringList &paths, const QSize &box, int quality, const QSize &panel, Arrived arrived,
                        Ended ended)
{
    // An empty batch ends at once, even ahead of batches still queued.
    if (paths.isEmpty()) {
        if (ended)
            ended(false);
        return;
    }
    const bool was_busy = busy();
    Batch batch;
    batch.id = next_batch_++;
    batch.remaining = int(paths.size());
    batch.arrived = std::move(arrived);
    batch.ended = std::move(ended);
    {
        std::lock_guard lock(shared_->mutex);
        for (const QString &path : paths) {
            Shared::Job job;
            job.path = path;
            job.ext = utilities::ascii_lower(utilities::extract_file_ext(path));
            job.box = box;
            job.panel = panel;
            job.quality = quality;
            job.batch = batch.id;
            shared_->jobs.push_back(std::move(job));
        }
    }
    // A running worker may already be making these jobs, but their delivery is a queued call on
    // this thread, so the batch is in place before it runs.
    batches_.push_back(std::move(batch));
    if (!was_busy && busy_changed)
        busy_changed(true);
    start_workers();
}

void ThumbnailWork::start_workers()
{
    std::lock_guard lock(shared_->mutex);
    // Jobs not yet taken: base 5, three jobs and next_take 6 give 2. Running workers count towards
    // this number because each comes back for more; with 3 waiting and 1 running, at most 2 are
    // started.
    const qint64 waiting = shared_->base + qint64(shared_->jobs.size()) - shared_->next_take;
    while (shared_->workers < threads_ && shared_->workers < waiting) {
        ++shared_->workers;
        auto *worker = new Worker(shared_);
        worker->setAutoDelete(true);
        pool_.start(worker);
    }
}

// The lock is dropped before the callbacks run, as one that calls add would lock the same mutex
// again.
void ThumbnailWork::stop()
{
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->generation;
        shared_->jobs.clear();
        shared_->base = shared_->next_take;
    }
    end_batches(true);
}

void ThumbnailWork::end_batches(bool stopped)
{
    if (batches_.empty())
        return;
    std::deque<Batch> ended;
    // Swapped out first, so a batch added by an ended callback is not ended by this loop, and
    // busy_changed(false) is held back while it is queued.
    ended.swap(batches_);
    for (Batch &b : ended)
        if (b.ended)
            b.ended(stopped);
    if (busy_changed && !busy())
        busy_changed(false);
}

void ThumbnailWork::deliver()
{
    {
        std::lock_guard lock(shared_->mutex);
        // Cleared before any job is handed over, so that workers can post again while this turn
        // runs.
        shared_->posted = false;
    }
    // A box shown by a thumbnail's arrival runs the event loop; the turn in
    // hand goes on after it.
    if (delivering_)
        return;
    delivering_ = true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Shared::Job job;
        quint64 generation = 0;
        {
            std::lock_guard lock(shared_->mutex);
            // An unready front job needs no new call here: the worker that finishes it posts one.
            if (shared_->jobs.empty() || !shared_->jobs.front().ready)
                break;
            // With arrivals of 12 ms each, three are handed over and the fourth, checked at 36 ms,
            // waits for the next turn.
            if (clock.elapsed() >= delivery_slice_ms) {
                shared_->post_delivery();
                break;
            }
            // Taken out under the lock but handed over without it, so the arrival may call add or
            // stop and the workers can go on.
            job = std::move(shared_->jobs.front());
            shared_->jobs.pop_front();
            ++shared_->base;
            generation = shared_->generation;
        }
        if (batches_.empty() || batches_.front().id != job.batch)
            continue;
        Batch &batch = batches_.front();
        const bool go_on = !batch.arrived || batch.arrived(job.path, job.outcome);
        {
            std::lock_guard lock(shared_->mutex);
            if (generation != shared_->generation)
                continue;  // stopped from inside the arrival
        }
        if (!go_on) {
            stop();
            break;
        }
        // Reached only if the generation is unchanged, since a stop would have emptied batches_.
        // The finished batch is removed before its ended callback runs, so busy() no longer counts
        // it there.
        if (--batches_.front().remaining == 0) {
            Batch done = std::move(batches_.front());
            batches_.pop_front();
            if (done.ended)
                done.ended(false);
            if (busy_changed && !busy())
                busy_changed(false);
        }
    }
    delivering_ = false;
}

}  // namespace viewers
