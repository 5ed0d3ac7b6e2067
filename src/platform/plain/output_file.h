#pragma once

// The one way every writer makes a file: the bytes go into an unnamed file in
// the target's folder (O_TMPFILE, mode 0600), which gets its name only when
// it is complete and flushed, so a crash leaves nothing with a name. Where a
// named part "~@~mvn<8 hex>.part" must exist (a file system that refuses
// unnamed files; an output that replaces a file goes through one), it is
// listed in the leftover record (when its ops carry one) before it exists, and
// leaves the record only once the output has its final name, so that the
// next start can wipe what a crashed run left.
// Plain C++ (no Qt): the container code and the extractor stub use it too.

#include "platform/plain/status.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// Overwrites the whole of the regular file open as fd with zeros and flushes
// it (a plaintext about to be removed). Best effort: failures are ignored.
void overwrite_with_zeros(int fd) noexcept;

// How a finished output takes its name.
enum class OutputPlacement {
    // The name itself, replacing a file of that name: the user named it (or
    // agreed to replace it).
    replace,
    // The name when it is free, else the first free numbered name; an
    // existing file is never replaced.
    keep_others,
    // The name only when it is free; refused otherwise.
    only_free,
};

class OutputFileOps;
class LeftoverRecord;

class OutputFile {
public:
    // ops: the file operations (not owned; none: the real ones, which carry
    // no record); a named part is listed in the record they carry and the
    // record is written through them too.
    explicit OutputFile(OutputFileOps *ops = nullptr);
    ~OutputFile();  // discards an output that took no name
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the file in folder (a path ending with "/", or "" for the
    // current folder).
    Status create(const std::string &folder);
    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // True for an unnamed file; false for the named fallback.
    bool unnamed() const { return unnamed_; }
    // A path that leads to the file while it is written ("/proc/self/fd/N"
    // for an unnamed one).
    std::string path() const;

    // Flushes the written file to the device, gives it the name wanted as
    // placement says and closes it; *taken (may be nullptr) gets the name it
    // took. The caller has set the mode. On failure the file is discarded
    // (the failure's text is EEXIST's when only_free finds the name taken).
    Status name(const std::string &wanted, OutputPlacement placement, std::string *taken = nullptr);
    // Removes the file without a name; with wipe, its bytes are overwritten
    // with zeros first. Harmless when already done. A named part that cannot
    // be removed stays listed and joins its record's unremoved().
    void discard(bool wipe) noexcept;

private:
    Status name_unnamed(const std::string &wanted, OutputPlacement placement, std::string *taken);
    Status name_temporary(const std::string &wanted, OutputPlacement placement, std::string *taken);
    OutputFileOps &ops() const { return *ops_; }
    // Lists path before it exists: 0 (also without a record) or errno.
    int list(const std::string &path);
    void unlist(const std::string &path);

    OutputFileOps *ops_;
    LeftoverRecord *record_;  // none: nothing is listed
    int fd_ = -1;
    bool unnamed_ = false;
    std::string folder_;
    std::string temp_path_;  // the named fallback
};

// ---- names ------------------------------------------------------------------

// The n-th alternative of wanted (n >= 1): " (n)" before the extension,
// "report.txt" -> "report (1).txt", ".profile" -> ".profile (1)"; wanted
// itself for 0.
std::string numbered_name(const std::string &wanted, int n);
// True when something (a file, folder, link, anything) has the name path.
bool name_taken(const std::string &path);
// wanted when nothing of that name exists, else the first free numbered
// name; empty when none of the first million is free, or when the name
// cannot be had in its folder (too long, a folder that cannot be searched).
std::string free_output_name(const std::string &wanted);
// Renames from to to unless to exists: 0, or the errno value (EEXIST when to
// is taken).
int rename_no_replace(const std::string &from, const std::string &to);
// True for a name of the named fallback's pattern: "~@~mvn" + 8 hex digits +
// ".part".
bool is_temporary_output_name(const std::string &file_name);

// ---- the leftover record ------------------------------------------------------

// The record of one run's named parts: record_base + "." + 8 hex digits, made
// (with its folder, mode 0700) when the first part is listed and locked while
// the record lives; removed when nothing is listed. An output whose part
// cannot be listed fails. The run's start makes it and hands it to the
// writers through their OutputFileOps; safe to share between threads.
class LeftoverRecord {
public:
    explicit LeftoverRecord(std::string record_base);
    // Whatever it still lists is left for a later sweep.
    ~LeftoverRecord();
    LeftoverRecord(const LeftoverRecord &) = delete;
    LeftoverRecord &operator=(const LeftoverRecord &) = delete;

    // The record file in use now; empty while nothing is listed.
    std::string file() const;
    // Parts that could not be removed (their content was overwritten when
    // they held plaintext); they stay listed.
    std::vector<std::string> unremoved() const;

    // Lists path before it exists, written through ops: 0 or errno.
    int add(const std::string &path, OutputFileOps &ops);
    void remove(const std::string &path, OutputFileOps &ops);
    // Keeps path listed and reports it in unremoved().
    void keep_unremoved(const std::string &line);

private:
    int write(bool durable, OutputFileOps &ops);

    mutable std::mutex mutex_;
    const std::string base_;
    std::string file_;  // while it lists anything
    int fd_ = -1;       // open and locked with it
    std::set<std::string> live_;
    std::vector<std::string> unremoved_;
};

struct LeftoverSweep {
    int wiped = 0;  // parts removed
    // One line per part or record that could not be dealt with; those stay
    // listed for the next start.
    std::vector<std::string> problems;
};
// Sweeps the records of runs that ended (record_base and record_base.*, not
// those a live process holds, nor the one ops carry): every listed file that
// is still there, is a regular file of ours and has a name of the part's
// pattern is overwritten with zeros (unless it has other links: then the file
// lives on under them and only the part's name goes) and removed. A record
// goes when each of its parts is gone; one that cannot be read whole keeps
// its unread entries and stays. The sweep goes through ops (none: the real
// file operations).
LeftoverSweep wipe_leftovers(const std::string &record_base, OutputFileOps *ops = nullptr);

// The file operations of the output files. Tests hand an output their own to
// see the order of the steps or to provoke failures a healthy disk never
// shows.
class OutputFileOps {
public:
    // record: where named parts are listed (not owned; none: nothing is).
    explicit OutputFileOps(LeftoverRecord *record = nullptr) : record_(record) {}
    virtual ~OutputFileOps() = default;
    OutputFileOps(const OutputFileOps &) = delete;
    OutputFileOps &operator=(const OutputFileOps &) = delete;

    LeftoverRecord *record() const { return record_; }
    void set_record(LeftoverRecord *record) { record_ = record; }

    // An unnamed file in folder (O_TMPFILE, mode 0600): the descriptor, or
    // -1 with errno set.
    virtual int open_unnamed(const std::string &folder);
    // A named part, created exclusively (mode 0600): the descriptor, or -1
    // with errno set.
    virtual int create_part(const std::string &path);
    virtual bool flush(int fd);
    // Links the unnamed file fd as to, never replacing: 0 or errno.
    virtual int link(int fd, const std::string &to);
    // Renames from to to (replacing only with replace): 0 or errno.
    virtual int rename(const std::string &from, const std::string &to, bool replace);
    // Unlinks path: 0 or errno.
    virtual int remove(const std::string &path);
    // Replaces the whole content of the record open as fd: 0 or errno.
    virtual int write_record(int fd, const std::string &text);
    // Reads the whole record open as fd into *text: 0, or errno with *text
    // holding what was read before.
    virtual int read_record(int fd, std::string *text);

private:
    LeftoverRecord *record_;
};

}  // namespace platform
