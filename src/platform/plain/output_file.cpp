/*
 * Gives an output its final name only after its bytes are flushed, and clears up after runs that
 * ended before that point. An output goes through create(), the caller's writes to its descriptor
 * and then name(); the destructor discards one that took no name. Until it is named, the output is
 * either an unnamed file known just by its descriptor or a named part known by its path as well,
 * and both the naming and the discarding depend on which it is. With a record, a part's path is
 * listed before the part exists and taken out after it was renamed or removed, and that order must
 * hold for a crash to leave nothing unlisted. A later run's sweep reads the records, passes over
 * those still locked, and zeroes and removes the parts it finds.
 */
#include "platform/plain/output_file.h"

#include "platform/plain/path_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The highest number tried, so that a search through taken names ends. The wanted name itself
// counts as number 0.
constexpr int max_numbered_names = 1000000;


// Takes the error as a value because later calls may change errno: ("flush", ENOSPC) gives "flush:
// " and the system's text for ENOSPC.
std::string errno_text(const char *what, int e) { return std::string(what) + ": " + std::strerror(e); }

// The real operations keep no state: every output may share them.
OutputFileOps &real_ops()
{
    static OutputFileOps real;
    return real;
}

// Pads one 32-bit value to exactly eight lower-case digits (255 becomes "000000ff").
// is_temporary_output_name() accepts no other length or case, so a change here must be made there
// too.
std::string random_hex8()
{
    // One device per thread, so that concurrent outputs need no lock around it.
    static thread_local std::random_device device;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(device()));
    return hex;
}

// ---- the record of named parts ---------------------------------------------------

std::string absolute(const std::string &path)
{
    // The record is read by a later run, which may have another current folder, so its entries
    // have to be absolute; sweep_part() passes over a line that does not start with "/". In
    // /home/u, "./a.part" and "a.part" both become "/home/u/a.part".
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr)
        return path;
    std::string p = path;
    if (p.rfind("./", 0) == 0)
        p.erase(0, 2);
    return std::string(cwd) + "/" + p;
}

// Makes folder and the folders above it (mode 0700): 0 or errno.
int make_folders(const std::string &folder)
{
    std::string path;
    std::size_t from = 0;
    while (from < folder.size()) {
        // Searching from the character after the last slash steps over a leading "/". "/a/b/" is
        // made as "/a", "/a/b" and "/a/b/", the last of which just answers EEXIST.
        const std::size_t slash = folder.find('/', from + 1);
        path = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
        from = slash == std::string::npos ? folder.size() : slash;
        if (path.empty() || path == "/")
            continue;
        // EEXIST is also the answer when a plain file has the name, so it is let through here and
        // the stat after the loop decides.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// One path per line in the set's order, each line ended by a newline; sweep_record() splits at the
// same character.
std::string record_text(const std::set<std::string> &paths)
{
    std::string text;
    for (const std::string &p : paths)
        text += p + "\n";
    return text;
}

std::string record_error(int e)
{
    return std::string("cannot list the unfinished file: ") + std::strerror(e);
}

// A new or renamed entry is durable only once its folder is flushed as well. Best effort: the
// output already has its name, so a failure is not reported. An empty folder means the current
// one.
void sync_folder(const std::string &folder)
{
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Must keep to the pattern that is_temporary_output_name() checks, or the sweep would leave the
// parts of a crashed run where they are.
std::string random_temporary_name() { return "~@~mvn" + random_hex8() + ".part"; }

}  // namespace

// ---- LeftoverRecord --------------------------------------------------------------

LeftoverRecord::LeftoverRecord(std::string record_base) : base_(std::move(record_base)) {}

LeftoverRecord::~LeftoverRecord()
{
    // Closing the descriptor also gives up the lock, which lets a later sweep take over a record
    // that still lists something.
    if (fd_ >= 0)
        ::close(fd_);
}

std::string LeftoverRecord::file() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return file_;
}

std::vector<std::string> LeftoverRecord::unremoved() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return unremoved_;
}

// Writes the live set to the record (the caller holds the mutex), made on
// first need; durable: flushed before it returns. 0 or errno.
int LeftoverRecord::write(bool durable, OutputFileOps &ops)
{
    // An empty base turns the record off: nothing is listed and every call succeeds.
    if (base_.empty())
        return 0;
    if (live_.empty()) {
        if (fd_ >= 0) {
            // Emptied first: a sweep that opened it meanwhile finds nothing.
            (void)ops.write_record(fd_, {});
            ops.remove(file_);
            ::close(fd_);
            // Back to the state before the first part: the next add() makes a new record under a
            // new random name.
            fd_ = -1;
            file_.clear();
        }
        return 0;
    }
    if (fd_ < 0) {
        if (const int e = make_folders(folder_of(base_)); e != 0)
            return e;
        // O_EXCL refuses a name that exists, so a clash only leads to another random name. After
        // 100 clashes the caller gets EEXIST.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            const std::string candidate = base_ + "." + random_hex8();
            const int fd = ::open(candidate.c_str(),
                                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return errno;
            }
            // Held while the record lives: a sweep leaves a locked record alone.
            ::flock(fd, LOCK_EX | LOCK_NB);
            fd_ = fd;
            file_ = candidate;
        }
        if (fd_ < 0)
            return EEXIST;
    }
    // The whole list is written anew each time, so the file always follows from live_ alone and
    // needs no editing in place.
    if (const int e = ops.write_record(fd_, record_text(live_)); e != 0)
        return e;
    // Only add() asks for the flush. A removal lost in a crash does no harm: the sweep finds the
    // part missing and drops the entry. EIO stands in when the operations report failure without
    // setting errno.
    if (durable && !ops.flush(fd_))
        return errno != 0 ? errno : EIO;
    return 0;
}

int LeftoverRecord::add(const std::string &path, OutputFileOps &ops)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (base_.empty())
        return 0;
    const std::string full = absolute(path);
    // A path that is already listed succeeds without another write.
    if (!live_.insert(full).second)
        return 0;
    const int e = write(true, ops);
    if (e != 0) {
        // The part will not be made, so it must not stay listed. The second write brings the file
        // back in line with live_, and removes it when nothing else is listed.
        live_.erase(full);
        write(false, ops);
    }
    return e;
}

void LeftoverRecord::remove(const std::string &path, OutputFileOps &ops)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (base_.empty())
        return;
    // The path is made absolute again and must give the same text as in add(), so for a relative
    // path the current folder has to be the same in both calls.
    if (live_.erase(absolute(path)) > 0)
        write(false, ops);
}

// Only stores the message for unremoved(). The path stays in live_ because the caller does not
// call remove() for it.
void LeftoverRecord::keep_unremoved(const std::string &line)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    unremoved_.push_back(line);
}

// ---- the real file operations ---------------------------------------------------

int OutputFileOps::open_unnamed(const std::string &folder)
{
    // O_EXCL is left out on purpose of the later step: together with O_TMPFILE it would forbid
    // linking the file to a name.
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

int OutputFileOps::create_part(const std::string &path)
{
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool OutputFileOps::flush(int fd) { return ::fsync(fd) == 0; }

int OutputFileOps::link(int fd, const std::string &to)
{
    char proc[64];
    // The entry in /proc is a symbolic link to the open file, and AT_SYMLINK_FOLLOW makes linkat
    // name that file instead of the link.
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int e = errno;
    if (e != ENOENT)
        return e;
    // No /proc: the direct form (needs the right to link by descriptor).
    if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    // The direct form answers ENOENT or EPERM when the right is missing, which says nothing about
    // the target, so the first call's error is reported then.
    return errno == ENOENT || errno == EPERM ? e : errno;
}

int OutputFileOps::rename(const std::string &from, const std::string &to, bool replace)
{
    if (!replace)
        return rename_no_replace(from, to);
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int OutputFileOps::remove(const std::string &path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int OutputFileOps::write_record(int fd, const std::string &text)
{
    // Emptied first, so that a shorter list leaves no tail of the longer one. Reads and writes
    // give their own offsets and do not depend on the descriptor's position.
    if (::ftruncate(fd, 0) != 0)
        return errno;
    const char *data = text.data();
    std::size_t left = text.size();
    off_t at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, data, left, at);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno; reporting it as ENOSPC keeps the loop from
        // running forever.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        at += n;
        left -= std::size_t(n);
    }
    return 0;
}

// Appends to *text, so the caller passes an empty string. What was read before an error stays in
// it, and sweep_record() uses the complete lines.
int OutputFileOps::read_record(int fd, std::string *text)
{
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        text->append(buffer, std::size_t(n));
        at += n;
    }
}


void overwrite_with_zeros(int fd) noexcept
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    static const char zeros[65536] = {};
    off_t pos = 0;
    while (pos < st.st_size) {
        // Writes at most one buffer at a time and stops at the size found at the start, so the
        // file does not grow: 150000 bytes go as 65536, 65536 and 18928.
        const std::size_t n = std::size_t(std::min<off_t>(off_t(sizeof zeros), st.st_size - pos));
        const ssize_t w = ::pwrite(fd, zeros, n, pos);
        if (w <= 0)
            break;
        pos += w;
    }
    ::fsync(fd);
}

// ---- names ---------------------------------------------------------------------

std::string numbered_name(const std::string &wanted, int n)
{
    if (n <= 0)
        return wanted;
    // Only a dot inside the last path component counts. "/a.d/file" with 1 becomes "/a.d/file
    // (1)", and "report.tar.gz" with 2 becomes "report.tar (2).gz", since the last dot decides.
    const std::size_t slash = wanted.rfind('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = wanted.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot <= name_start)
        dot = wanted.size();
    return wanted.substr(0, dot) + " (" + std::to_string(n) + ")" + wanted.substr(dot);
}

// Something has the name path. The numbered names are tried with links and
// renames that never replace, so a name whose state cannot be read is tried
// too: its own error then ends the search.
namespace {

bool name_exists(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// Uses lstat, so a link whose target is missing counts as taken. A name that cannot be examined
// counts as taken too, unlike in name_exists().
bool name_taken(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// The answer holds only for the moment of the check. Whoever uses the name still needs a step that
// does not replace, such as rename_no_replace().
std::string free_output_name(const std::string &wanted)
{
    for (int n = 0; n <= max_numbered_names; ++n) {
        std::string candidate = numbered_name(wanted, n);
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) == 0)
            continue;
        // Any other answer than "no such file" (a name too long for its
        // folder, a folder that cannot be searched) holds for every number.
        return errno == ENOENT ? candidate : std::string();
    }
    return {};
}

int rename_no_replace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two errors mean that the flag is not supported. Any other, EEXIST among them, is
    // the real answer and must not lead to the fallback, in which the file has both names for a
    // moment.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link cannot replace
    // either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

bool is_temporary_output_name(const std::string &file_name)
{
    static const std::string head = "~@~mvn";
    static const std::string tail = ".part";
    // Exactly 19 characters: 6 of head, 8 digits and 5 of tail. The size is checked first, so the
    // comparisons below stay within the name.
    if (file_name.size() != head.size() + 8 + tail.size() || file_name.rfind(head, 0) != 0
        || file_name.compare(head.size() + 8, tail.size(), tail) != 0)
        return false;
    return std::all_of(file_name.begin() + long(head.size()), file_name.begin() + long(head.size() + 8),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ---- OutputFile ----------------------------------------------------------------

OutputFile::OutputFile(OutputFileOps *ops)
    : ops_(ops ? ops : &real_ops()), record_(ops_->record())
{
}

// Without a record this succeeds, so outputs whose operations carry none are written all the same,
// just unlisted.
int OutputFile::list(const std::string &path) { return record_ ? record_->add(path, ops()) : 0; }

void OutputFile::unlist(const std::string &path)
{
    if (record_)
        record_->remove(path, ops());
}

OutputFile::~OutputFile() { discard(false); }

// The path in /proc leads to the file only within this process and while the descriptor is open.
// Empty when there is no output, or once a named part has been placed.
std::string OutputFile::path() const
{
    if (!unnamed_)
        return temp_path_;
    return "/proc/self/fd/" + std::to_string(fd_);
}

Status OutputFile::create(const std::string &folder)
{
    // Lets one object be used for several outputs in turn: an earlier one that took no name is
    // dropped first.
    discard(false);
    folder_ = folder;
    const std::string dir = folder.empty() ? std::string(".") : folder;
    const int unnamed = ops().open_unnamed(dir);
    if (unnamed >= 0) {
        fd_ = unnamed;
        unnamed_ = true;
        return {};
    }
    // Only a file system (or kernel) without unnamed files falls back.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
        return Status::failure(std::strerror(errno));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + random_temporary_name();
        // Listed before it exists: a crash at any later point leaves it listed.
        if (const int e = list(candidate); e != 0)
            return Status::failure(record_error(e));
        const int fd = ops().create_part(candidate);
        if (fd >= 0) {
            fd_ = fd;
            unnamed_ = false;
            temp_path_ = candidate;
            return {};
        }
        // Saved before unlist(), whose own file calls may change errno.
        const int e = errno;
        unlist(candidate);  // someone else's name, or none made
        if (e != EEXIST)
            return Status::failure(std::strerror(e));
    }
    return Status::failure(std::strerror(EEXIST));
}

Status OutputFile::name(const std::string &wanted, OutputPlacement placement, std::string *taken)
{
    if (fd_ < 0)
        return Status::failure(std::strerror(EBADF));
    // The bytes reach the device before any name leads to them.
    if (!ops().flush(fd_)) {
        // Saved because discard() makes system calls of its own before the message is built.
        const int e = errno;
        discard(false);
        return Status::failure(errno_text("flush", e));
    }
    return unnamed_ ? name_unnamed(wanted, placement, taken)
                    : name_temporary(wanted, placement, taken);
}

Status OutputFile::name_unnamed(const std::string &wanted, OutputPlacement placement, std::string *taken)
{
    auto fail = [&](const std::string &text) {
        discard(false);
        return Status::failure(text);
    };
    std::string linked;
    if (placement == OutputPlacement::replace) {
        // Linked under a listed part name of ours, then renamed over the
        // target; the part leaves the record once the target is in place.
        std::string temp;
        // Starting with EEXIST gets the loop going; it goes on only while the random name is
        // taken. Each name that was not linked is unlisted at once, so the record keeps just the
        // one in use. The detour is needed because a link cannot replace an existing file.
        int e = EEXIST;
        for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
            temp = folder_ + random_temporary_name();
            if (const int r = list(temp); r != 0)
                return fail(record_error(r));
            e = ops().link(fd_, temp);
            if (e != 0)
                unlist(temp);
        }
        if (e != 0)
            return fail(errno_text("link", e));
        if (const int r = ops().rename(temp, wanted, true); r != 0) {
            // A part that cannot be removed stays in the record, so that a later sweep tries
            // again.
            if (ops().remove(temp) == 0)
                unlist(temp);
            return fail(errno_text("rename", r));
        }
        // The folder is flushed before the part is unlisted, so the record gives up the part only
        // after the rename was sent to the device.
        sync_folder(folder_);
        unlist(temp);
        linked = wanted;
    } else {
        // only_free tries number 0 alone.
        const int last = placement == OutputPlacement::only_free ? 0 : max_numbered_names;
        int e = EEXIST;
        for (int n = 0; n <= last && e == EEXIST; ++n) {
            linked = numbered_name(wanted, n);
            // The check only saves a link call on names known to be taken; the link itself
            // decides, so a file that appears in between is not replaced. The last number skips
            // the check. With "a.txt" and "a (1).txt" present, keep_others passes over 0 and 1 and
            // links "a (2).txt".
            if (n < last && name_exists(linked))
                continue;
            e = ops().link(fd_, linked);
        }
        if (e != 0)
            return fail(e == EEXIST ? std::string(std::strerror(EEXIST)) : errno_text("link", e));
        sync_folder(folder_);
    }
    const int fd = fd_;
    // Cleared before close(), so that a later discard() does not close the same number again,
    // which might belong to another file by then.
    fd_ = -1;
    unnamed_ = false;
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(linked.c_str());
        return Status::failure(errno_text("close", e));
    }
    if (taken)
        *taken = linked;
    return {};
}

// Here the file already has a path, so it is closed first and then renamed. From the close on,
// discard() finds the part through temp_path_ alone.
Status OutputFile::name_temporary(const std::string &wanted, OutputPlacement placement, std::string *taken)
{
    auto fail = [&](const std::string &text) {
        discard(false);
        return Status::failure(text);
    };
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(errno_text("close", errno));
    std::string placed = wanted;
    if (placement == OutputPlacement::replace) {
        if (const int e = ops().rename(temp_path_, wanted, true); e != 0)
            return fail(errno_text("rename", e));
    } else {
        const int last = placement == OutputPlacement::only_free ? 0 : max_numbered_names;
        int e = EEXIST;
        for (int n = 0; n <= last && e == EEXIST; ++n) {
            placed = numbered_name(wanted, n);
            if (n < last && name_exists(placed))
                continue;
            // Never replaces: EEXIST moves on to the next number, and any other error ends the
            // search.
            e = ops().rename(temp_path_, placed, false);
        }
        if (e != 0)
            return fail(e == EEXIST ? std::string(std::strerror(EEXIST)) : errno_text("rename", e));
    }
    // The final name is in place (durably) before the part leaves the record.
    sync_folder(folder_);
    unlist(temp_path_);
    temp_path_.clear();
    if (taken)
        *taken = placed;
    return {};
}

void OutputFile::discard(bool wipe) noexcept
{
    // name_temporary() closes the part before it renames it. To wipe it after that, it has to be
    // opened again.
    if (!temp_path_.empty() && fd_ < 0 && wipe)
        fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0) {
        if (wipe)
            overwrite_with_zeros(fd_);
        ::close(fd_);
        // For an unnamed file the close is the whole removal: with no link left, the system frees
        // it with its last descriptor.
        fd_ = -1;
    }
    if (!temp_path_.empty()) {
        const int e = ops().remove(temp_path_);
        // A part that is already missing counts as removed, so its entry can go.
        if (e == 0 || e == ENOENT) {
            unlist(temp_path_);
        } else {
            // Stays listed: the next start tries again.
            if (record_)
                record_->keep_unremoved(temp_path_ + ": " + std::strerror(e));
        }
        temp_path_.clear();
    }
    unnamed_ = false;
}

// ---- the sweep -------------------------------------------------------------------

namespace {

// Sweeps one listed part: true when it is gone (or was never ours to
// touch), false with *problem set when it stays.
bool sweep_part(const std::string &path, int *wiped, std::string *problem, OutputFileOps &ops)
{
    // A line that is not an absolute path with a part's name is dropped from the record and its
    // file is not touched, whatever the record says.
    if (path.empty() || path[0] != '/' || !is_temporary_output_name(file_name_of(path)))
        return true;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a folder on the way is now something else, so the part cannot exist
        // there any more.
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        *problem = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return true;
    // With other links the file is someone's under those names (a named
    // part whose rename ended as link and unlink): only the part's name goes.
    const bool alone = st.st_nlink == 1;
    bool zeroed = false;
    if (alone) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat now {};
            // The path may lead to another file since the lstat. Device and inode show that the
            // opened file is the one examined, and the link count is read again so that zeros
            // never reach a file that has gained another name.
            if (::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino
                && now.st_nlink == 1) {
                overwrite_with_zeros(fd);
                zeroed = true;
            }
            ::close(fd);
        }
    }
    // Tried even when the part could not be opened for zeroing. An ENOENT here still counts as
    // wiped.
    const int e = ops.remove(path);
    if (e == 0 || e == ENOENT) {
        ++*wiped;
        return true;
    }
    *problem = path + ": " + std::strerror(e)
               + (zeroed ? " (its content was overwritten with zeros)" : "");
    return false;
}

// Sweeps the record open as fd (of a run that ended), then removes it, or
// keeps in it what is left.
void sweep_record(const std::string &record, int fd, LeftoverSweep *result, OutputFileOps &ops)
{
    std::string text;
    // A read error is not acted on until the complete lines have been swept.
    const int read_error = ops.read_record(fd, &text);
    std::set<std::string> kept;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        // A line cut off by a failed read is not a name.
        if (end == std::string::npos && read_error != 0)
            break;
        // After a full read, a last line without a newline is still taken as a name.
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        std::string problem;
        if (!sweep_part(line, &result->wiped, &problem, ops)) {
            kept.insert(line);
            result->problems.push_back("cannot remove " + problem);
        }
    }
    if (read_error != 0) {
        // What could not be read may list more: the record stays as it is.
        result->problems.push_back("cannot read the list " + record + ": " + std::strerror(read_error)
                                   + "; it is kept");
        return;
    }
    // The record shrinks to the parts that stayed, so the next start tries only those.
    if (kept.empty()) {
        ops.remove(record);
    } else if (ops.write_record(fd, record_text(kept)) == 0) {
        ops.flush(fd);
    }
}

}  // namespace

LeftoverSweep wipe_leftovers(const std::string &record_base, OutputFileOps *ops)
{
    LeftoverSweep result;
    const std::string folder = folder_of(record_base);
    const std::string base_name = file_name_of(record_base);
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        if (errno != ENOENT)
            result.problems.push_back("cannot read the folder " + folder + ": " + std::strerror(errno));
        return result;
    }
    // The names are collected before any record is swept, because sweeping removes files from the
    // folder being read.
    std::vector<std::string> records;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // With the base "parts", this takes "parts" and "parts.0a1b2c3d" but not "partsold".
        if (name == base_name || name.rfind(base_name + ".", 0) == 0)
            records.push_back(folder + name);
    }
    ::closedir(dir);
    std::sort(records.begin(), records.end());
    OutputFileOps &through = ops ? *ops : real_ops();
    const LeftoverRecord *own = through.record();
    // Empty when the run lists nothing yet, and an empty name equals none of the records.
    const std::string own_file = own ? own->file() : std::string();
    for (const std::string &record : records) {
        if (record == own_file)
            continue;
        // Opened for writing too, since a record with parts left over is rewritten through the
        // same descriptor. The lock taken on it below lasts until it is closed after the sweep.
        const int fd = ::open(record.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A record that vanished after the folder was read is no problem: its run may have
            // just removed it.
            if (errno != ENOENT)
                result.problems.push_back("cannot read the list " + record + ": " + std::strerror(errno)
                                          + "; it is kept");
            continue;
        }
        // A record another run still holds is its own.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        sweep_record(record, fd, &result, through);
        ::close(fd);
    }
    return result;
}

}  // namespace platform
