#pragma once

// The archive routines' progress shown in the program's progress window.

#include "archive/big_archive_ops.h"

namespace settings {
struct RunWindows;
}

namespace archive {

// Drives the run's progress window, read from windows at each call (heading,
// file lines, bar; its Stop button stays off). Nothing shows while there is
// no progress window.
class ProgressWindow : public ArchiveProgress {
public:
    explicit ProgressWindow(const settings::RunWindows &windows) : windows_(windows) {}
    void begin(const QString &heading, int count) override;
    void line(const QString &text, bool step) override;
    void set_visible(bool on) override;
    void end() override;

private:
    const settings::RunWindows &windows_;
};

}  // namespace archive
