#pragma once

// What the archive jobs (the archive writer and reader, the compressor) are
// handed by the window that runs them: where their progress goes, and who
// answers the questions that come up in the middle of an extraction. The
// jobs themselves show no box and run no event loop; they end with an
// engine::Outcome (see engine/outcome.h).

#include "engine/outcome.h"

#include <QString>

namespace archive {

// Which way a file goes through the compressor.
enum class Direction { Compress, Decompress };

// What a job shows while it runs. Every call comes on the thread that runs
// the job. The defaults do nothing.
class ArchiveProgress {
public:
    virtual ~ArchiveProgress() = default;
    virtual void begin(const QString &heading, int count) { (void)heading, (void)count; }
    // A line of the file list; step advances the bar.
    virtual void line(const QString &text, bool step) { (void)text, (void)step; }
    // Off while a question is up.
    virtual void set_visible(bool on) { (void)on; }
    virtual void end() {}
    // One compressed file is begun, done, or has failed.
    virtual void file_started(Direction way, const QString &source) { (void)way, (void)source; }
    virtual void file_done(Direction way, const QString &source) { (void)way, (void)source; }
    virtual void file_failed(Direction way) { (void)way; }
    // Now and then while the job waits for its worker threads.
    virtual void waiting() {}
};

// The questions of an extraction, asked in order, each just before the
// entry it is about takes its name.
class ArchiveQuestions {
public:
    enum class Overwrite { Yes, No, YesToAll };

    virtual ~ArchiveQuestions() = default;
    // target exists already: is it replaced?
    virtual Overwrite overwrite(const QString &target) = 0;
    // The entry could not be extracted (failure says why, to be shown
    // first): does the extraction go on with the next one?
    virtual bool go_on_after_failure(const engine::Box &failure, const QString &entry) = 0;
};

// The answers when nobody is there to ask: nothing is replaced and an
// extraction stops at its first failure.
class NoQuestions : public ArchiveQuestions {
public:
    Overwrite overwrite(const QString &) override { return Overwrite::No; }
    bool go_on_after_failure(const engine::Box &, const QString &) override { return false; }
};

}  // namespace archive
