#pragma once

// How a step of the Qt-free layers (output files, the container, the
// extractor) ends: done, or failed with the text of why. The layers above
// turn a failure into an engine::Outcome's box.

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

}  // namespace platform
