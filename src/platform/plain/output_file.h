#pragma once

// The one way every writer makes a file: the bytes go into an unnamed file in
// the target's folder (O_TMPFILE, mode 0600), which gets its name only when
// it is complete, so a crash leaves nothing with a name. Where the file
// system refuses unnamed files, a named temporary file "~@~mvn<8 hex>.part"
// is used instead and listed in the leftover record (when one is set), so
// that the next start can wipe what a crashed run left.
// Plain C++ (no Qt): the container code and the extractor stub use it too.

#include <string>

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

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // discards an output that took no name
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the file in folder (a path ending with "/", or "" for the
    // current folder). false with *error set.
    bool create(const std::string &folder, std::string *error);
    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // True for an unnamed file; false for the named fallback.
    bool unnamed() const { return unnamed_; }
    // A path that leads to the file while it is written ("/proc/self/fd/N"
    // for an unnamed one).
    std::string path() const;

    // Gives the written file the name wanted as placement says and closes
    // it; *taken (may be nullptr) gets the name it took. The caller has
    // flushed the bytes and set the mode. On failure the file is discarded
    // and *error set (EEXIST's text when only_free finds the name taken).
    bool name(const std::string &wanted, OutputPlacement placement, std::string *taken,
              std::string *error);
    // Removes the file without a name; with wipe, its bytes are overwritten
    // with zeros first. Harmless when already done.
    void discard(bool wipe) noexcept;

private:
    bool name_unnamed(const std::string &wanted, OutputPlacement placement, std::string *taken,
                      std::string *error);
    bool name_temporary(const std::string &wanted, OutputPlacement placement, std::string *taken,
                        std::string *error);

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

// The file that lists the named fallbacks being written (empty: none is
// kept). The program sets it at start.
void set_leftover_record(const std::string &record_path);
// Wipes and removes every file the record lists that is still there, is a
// regular file of ours with one link and has a name of the fallback's
// pattern, then removes the record. The number of files wiped.
int wipe_leftovers(const std::string &record_path);

// For tests: false makes every output use the named fallback, as on a file
// system that refuses unnamed files.
void set_unnamed_outputs_allowed(bool allowed);
// For tests: called after a finished output's bytes are flushed and before
// it takes its name (a crash there must leave no named file).
void set_before_naming_hook(void (*hook)());

}  // namespace platform
