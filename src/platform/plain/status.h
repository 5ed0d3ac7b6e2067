#pragma once

// How a step of the Qt-free layers (output files, the container, the
// extractor) ends: done, or failed with the text of why. The layers above
// turn a failure into an engine::Outcome's box. A step that also makes a
// value returns a Result: the value and its Status together.
// platform/status_text.h gives both in Qt text.

#include <string>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
public:
    Status() = default;  // done

    static Status failure(std::string why)
    {
        Status s;
        s.failed_ = true;
        s.error_ = std::move(why);
        return s;
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    // Why it failed; empty when it did not.
    const std::string &error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

// For steps that all run even when one fails: kept takes step's failure,
// so the last failure is the one reported.
inline void keep_failure(Status &kept, Status step)
{
    if (!step)
        kept = std::move(step);
}

// A value and how the step that made it ended; value is left as it was
// made (usually empty) when the step failed.
template <class T>
struct [[nodiscard]] Result {
    T value{};
    Status status;

    bool ok() const { return status.ok(); }
    explicit operator bool() const { return status.ok(); }
};

}  // namespace platform
