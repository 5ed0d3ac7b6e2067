#pragma once

// Where an engine routine of the main thread writes its status lines: the
// caller hands them in (the program points them at the main window's status
// memo and the progress window's status label; a test at lists). An empty
// writer drops its lines.

#include <QString>

#include <functional>

namespace engine {

using StatusSink = std::function<void(const QString &text)>;

struct StatusLines {
    // The status memo's writer (appends one line, as into_m3 does).
    StatusSink memo;
    // The progress window's status label: sets the text and repaints at once.
    StatusSink progress;

    void to_memo(const QString &text) const
    {
        if (memo)
            memo(text);
    }
    void to_progress(const QString &text) const
    {
        if (progress)
            progress(text);
    }
};

}  // namespace engine
