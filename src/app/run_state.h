#pragma once

// The flags of the running program that commands, workers and windows share:
// the stop requests, whether the start has made its windows, whether a
// container is being decrypted for viewing, and whether this run can show
// web pages, and the command line's results.

#include "app/command_line_results.h"

namespace app {

class RunState {
public:
    bool stop_requested() const { return stop_requested_; }
    void set_stop_requested(bool on) { stop_requested_ = on; }
    // The folder thumbnailing's stop flag (the thumbnail runs hold it).
    bool &stop_thumbs() { return stop_thumbs_; }
    // The windows of the start have been created (the folder runs and the
    // browser's clearing of the selection wait for it).
    const bool &startup_done() const { return startup_done_; }
    void set_startup_done(bool on) { startup_done_ = on; }
    bool decrypting_to_memory() const { return decrypting_to_memory_; }
    void set_decrypting_to_memory(bool on) { decrypting_to_memory_ = on; }
    bool web_viewer_available() const { return web_viewer_available_; }
    void set_web_viewer_available(bool on) { web_viewer_available_ = on; }
    // Every result row a job writes is noted here as well as in the log.
    CommandLineResults &command_line_results() { return command_line_results_; }
    const CommandLineResults &command_line_results() const { return command_line_results_; }

private:
    bool stop_requested_ = false;
    bool stop_thumbs_ = false;
    bool startup_done_ = false;
    bool decrypting_to_memory_ = false;
    bool web_viewer_available_ = false;
    CommandLineResults command_line_results_;
};

}  // namespace app
