#pragma once

// The secure wipe shared by the interactive variant (wipe_file) and the
// workers' silent variants: overwrite a regular file in place with records
// of random filler, pass after pass, give it a random name and delete it.
// Symbolic links and other non-regular files are never touched.

#include <QString>

#include <cstddef>
#include <stdexcept>

namespace engine {

inline constexpr qint64 wipe_record_size = 1024;

// Raised where a wipe cannot reopen or flush a file (the worker variants
// for every open, flush and close failure, the interactive one only for the
// reopen before the final record).
class WipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file operations of the wipe. Tests hand a wipe their own to provoke
// the failures a healthy disk never shows.
class WipeFileOps {
public:
    virtual ~WipeFileOps() = default;
    virtual bool clear_attributes(const QString &path);
    // A descriptor open for writing, or -1 with errno set. Links refused.
    virtual int open_for_writing(const QString &path);
    // Bytes written at offset, or -1 with errno set.
    virtual qint64 write_at(int fd, qint64 offset, const char *data, qint64 size);
    virtual bool flush(int fd);
    virtual bool close(int fd);
    // Renames without replacing an existing file; false with errno set.
    virtual bool rename(const QString &from, const QString &to);
    virtual bool remove(const QString &path);
};

// What a wipe reports as it goes; every call is made on the wiping thread.
class WipeObserver {
public:
    virtual ~WipeObserver() = default;
    virtual void started() {}
    virtual void missing() {}
    virtual void attributes_not_cleared() {}
    // The file has other names (hard links): overwriting it would destroy
    // their data, so it is left as it is.
    virtual void has_other_links() {}
    virtual void pass_started(int /*pass*/, int /*passes*/) {}
    // One record could not be written (final: the record after the passes).
    virtual void record_not_written(bool /*final_record*/) {}
    // A batch of records has been written (the interactive variant lets the
    // message loop run here).
    virtual void progress() {}
    virtual void close_failed() {}
    // About to rename path to new_name; the file is complete and closed.
    virtual void renaming(const QString & /*path*/, const QString & /*new_name*/) {}
    virtual void rename_failed(const QString & /*path*/, const QString & /*new_name*/) {}
    virtual void delete_failed(const QString & /*name*/) {}
    virtual void finished() {}
};

enum class WipeMode {
    Interactive,  // codes 0, -1, -5, -6, -7, -10, -11, -12, -13
    Worker,       // codes 0 and -1; open, flush and close failures raise
};

// The interactive code for a file with other hard links (not touched); the
// worker variant gives -1.
inline constexpr int wipe_other_links = -7;

// Wipes path with passes overwrite passes (none when passes < 1) and the
// final record, through ops (none: the real file operations). Raises
// WipeError as WipeMode says. A record that could not be written makes the
// result a failure (-10, or -1 for the worker variant), although the wipe
// goes on to the end.
int wipe_file_with(const QString &path, int passes, WipeMode mode, WipeObserver &observer,
                   WipeFileOps *ops = nullptr);

// Removes path (not followed when a link) when a wipe left it behind: a
// plaintext temporary file is better gone unwiped than kept. Folders and
// missing names are left alone.
void remove_leftover(const QString &path) noexcept;

// Fills size bytes with filler: each byte from 61 to 199, all equally likely.
void fill_wipe_bytes(unsigned char *data, std::size_t size);

// A new name for a wiped file: 7 to 14 upper-case letters "B" to "Y".
QString random_wipe_name();

}  // namespace engine
