/*
 * Runs read_archive on a worker while the window it serves stays on the GUI thread. The request's
 * progress and questions are replaced by two relays: progress is posted and the worker goes on,
 * while a question holds the worker until it is answered. A shared Run keeps the request, the
 * relays, the stop flag and the result. The worker's body and its end each hold a reference to it,
 * so it can outlive the window.
 */
#include "archive/extraction_run.h"

#include "platform/window_messages.h"
#include "platform/worker_thread.h"

#include <utility>

namespace archive {

namespace {

// The window's progress, called on the GUI thread in the worker's order.
class QueuedProgress : public ArchiveProgress {
public:
    QueuedProgress(QPointer<QObject> guard, ArchiveProgress *to) : guard_(std::move(guard)), to_(to) {}

    void begin(const QString &heading, int count) override
    {
        // Arguments are captured by value, here and in the calls below: the call runs later, when
        // the worker's string may be gone.
        forward([heading, count](ArchiveProgress &p) { p.begin(heading, count); });
    }
    void line(const QString &text, bool step) override
    {
        forward([text, step](ArchiveProgress &p) { p.line(text, step); });
    }
    void set_visible(bool on) override
    {
        forward([on](ArchiveProgress &p) { p.set_visible(on); });
    }
    void end() override
    {
        forward([](ArchiveProgress &p) { p.end(); });
    }
    void file_started(Direction way, const QString &source) override
    {
        forward([way, source](ArchiveProgress &p) { p.file_started(way, source); });
    }
    void file_done(Direction way, const QString &source) override
    {
        forward([way, source](ArchiveProgress &p) { p.file_done(way, source); });
    }
    void file_failed(Direction way) override
    {
        forward([way](ArchiveProgress &p) { p.file_failed(way); });
    }
    // waiting() stays a no-op: the worker simply waits for its threads.

private:
    void forward(std::function<void(ArchiveProgress &)> call)
    {
        if (!to_)
            return;
        platform::run_on_gui_queued([guard = guard_, to = to_, call = std::move(call)] {
            // Tested when the call runs, since the window may close after it was queued. Test and
            // call share the GUI thread, so the window cannot go between them.
            if (guard)
                call(*to);
        });
    }

    QPointer<QObject> guard_;
    ArchiveProgress *to_;
};

// The window's questions, asked on the GUI thread while the worker waits.
class BlockingQuestions : public ArchiveQuestions {
public:
    BlockingQuestions(QPointer<QObject> guard, ArchiveQuestions *to) : guard_(std::move(guard)), to_(to) {}

    Overwrite overwrite(const QString &target) override
    {
        // The default answer is fetched first and stands when ask does nothing, because no
        // questions were given or the window is gone.
        Overwrite answer = nobody_.overwrite(target);
        ask([&](ArchiveQuestions &q) { answer = q.overwrite(target); });
        return answer;
    }
    bool go_on_after_failure(const engine::Box &failure, const QString &entry) override
    {
        bool answer = nobody_.go_on_after_failure(failure, entry);
        ask([&](ArchiveQuestions &q) { answer = q.go_on_after_failure(failure, entry); });
        return answer;
    }

private:
    void ask(const std::function<void(ArchiveQuestions &)> &question)
    {
        if (!to_)
            return;
        // Capturing by reference works because the worker stays in this call until the question
        // has run.
        platform::run_on_gui_blocking([&] {
            if (guard_)
                question(*to_);
        });
    }

    QPointer<QObject> guard_;
    ArchiveQuestions *to_;
    NoQuestions nobody_;
};

// What the worker uses: kept until both the worker and its end are done
// with it, whatever becomes of the window.
struct Run {
    // The relays take the window's own pointers out of request, and only then does the body point
    // request at the relays. request must stay declared before them, as members are initialised in
    // that order.
    Run(ReadRequest r, const QPointer<QObject> &guard)
        : request(std::move(r)), progress(guard, request.progress), questions(guard, request.questions)
    {
        request.progress = &progress;
        request.questions = &questions;
    }

    ReadRequest request;
    QueuedProgress progress;
    BlockingQuestions questions;
    // Shared separately from the Run, so the caller can still set it after the Run is gone.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    ArchiveContents result;
};

}  // namespace

std::shared_ptr<std::atomic<bool>> start_extraction(ReadRequest request, QPointer<QObject> guard,
                                                    std::function<void(const ArchiveContents &)> end,
                                                    const platform::WorkerStart &start)
{
    auto run = std::make_shared<Run>(std::move(request), guard);
    run->request.stop = run->stop.get();
    std::function<void()> body = [run] {
        run->result = read_archive(run->request);
        // Cleared as soon as reading is over, because the Run lives on until its end is released.
        run->request.password.clear();
    };
    // Reads the result that body leaves, so a start that is handed in must run this after body has
    // finished.
    std::function<void()> ended = [run, guard, end = std::move(end)] {
        if (guard)
            end(run->result);
    };
    if (start)
        start(std::move(body), std::move(ended));
    else
        platform::start_worker(std::move(body), std::move(ended));
    return run->stop;
}

}  // namespace archive
