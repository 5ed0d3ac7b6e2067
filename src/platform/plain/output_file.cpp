#include "platform/plain/output_file.h"

#include "platform/plain/path_parts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int max_numbered_names = 1000000;

std::atomic<bool> g_unnamed_allowed{true};
std::atomic<void (*)()> g_before_naming{nullptr};

std::string errno_text(const char *what, int e) { return std::string(what) + ": " + std::strerror(e); }

// ---- the record of named fallbacks --------------------------------------------

std::mutex g_record_mutex;
std::string g_record_path;
std::set<std::string> g_live;

std::string absolute(const std::string &path)
{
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

// Writes the live set to the record (the caller holds the mutex); a record
// that cannot be written is no error of the output.
void write_record(bool durable)
{
    if (g_record_path.empty())
        return;
    if (g_live.empty()) {
        ::unlink(g_record_path.c_str());
        return;
    }
    const int fd = ::open(g_record_path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text;
    for (const std::string &p : g_live)
        text += p + "\n";
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data += n;
        left -= std::size_t(n);
    }
    if (durable)
        ::fsync(fd);
    ::close(fd);
}

void record_add(const std::string &path)
{
    const std::lock_guard<std::mutex> lock(g_record_mutex);
    if (g_record_path.empty())
        return;
    g_live.insert(absolute(path));
    write_record(true);
}

void record_remove(const std::string &path)
{
    const std::lock_guard<std::mutex> lock(g_record_mutex);
    if (g_record_path.empty())
        return;
    if (g_live.erase(absolute(path)) > 0)
        write_record(false);
}

void sync_folder(const std::string &folder)
{
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::string random_temporary_name()
{
    static thread_local std::random_device device;
    char name[32];
    std::snprintf(name, sizeof name, "~@~mvn%08x.part", static_cast<unsigned>(device()));
    return name;
}

// Links the open unnamed file fd as to (never replacing): 0 or errno.
int link_fd(int fd, const std::string &to)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int e = errno;
    if (e != ENOENT)
        return e;
    // No /proc: the direct form (needs the right to link by descriptor).
    if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno == ENOENT || errno == EPERM ? e : errno;
}

}  // namespace

void overwrite_with_zeros(int fd) noexcept
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    static const char zeros[65536] = {};
    off_t pos = 0;
    while (pos < st.st_size) {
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

bool name_taken(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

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
    if (file_name.size() != head.size() + 8 + tail.size() || file_name.rfind(head, 0) != 0
        || file_name.compare(head.size() + 8, tail.size(), tail) != 0)
        return false;
    return std::all_of(file_name.begin() + long(head.size()), file_name.begin() + long(head.size() + 8),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ---- OutputFile ----------------------------------------------------------------

OutputFile::~OutputFile() { discard(false); }

std::string OutputFile::path() const
{
    if (!unnamed_)
        return temp_path_;
    return "/proc/self/fd/" + std::to_string(fd_);
}

bool OutputFile::create(const std::string &folder, std::string *error)
{
    discard(false);
    folder_ = folder;
    const std::string dir = folder.empty() ? std::string(".") : folder;
    if (g_unnamed_allowed.load()) {
        const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            unnamed_ = true;
            return true;
        }
        // Only a file system (or kernel) without unnamed files falls back.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) {
            if (error)
                *error = std::strerror(errno);
            return false;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + random_temporary_name();
        const int fd =
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            unnamed_ = false;
            temp_path_ = candidate;
            record_add(candidate);
            return true;
        }
        if (errno != EEXIST) {
            if (error)
                *error = std::strerror(errno);
            return false;
        }
    }
    if (error)
        *error = std::strerror(EEXIST);
    return false;
}

bool OutputFile::name(const std::string &wanted, OutputPlacement placement, std::string *taken,
                      std::string *error)
{
    if (fd_ < 0) {
        if (error)
            *error = std::strerror(EBADF);
        return false;
    }
    if (auto hook = g_before_naming.load())
        hook();
    const bool ok = unnamed_ ? name_unnamed(wanted, placement, taken, error)
                             : name_temporary(wanted, placement, taken, error);
    if (!ok)
        return false;
    sync_folder(folder_);
    return true;
}

bool OutputFile::name_unnamed(const std::string &wanted, OutputPlacement placement,
                              std::string *taken, std::string *error)
{
    auto fail = [&](const std::string &text) {
        if (error)
            *error = text;
        discard(false);
        return false;
    };
    std::string linked;
    if (placement == OutputPlacement::replace) {
        // Linked under a fresh name of ours, then renamed over the target.
        std::string temp;
        int e = EEXIST;
        for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
            temp = folder_ + random_temporary_name();
            e = link_fd(fd_, temp);
        }
        if (e != 0)
            return fail(errno_text("link", e));
        if (::rename(temp.c_str(), wanted.c_str()) != 0) {
            const int r = errno;
            ::unlink(temp.c_str());
            return fail(errno_text("rename", r));
        }
        linked = wanted;
    } else {
        const int last = placement == OutputPlacement::only_free ? 0 : max_numbered_names;
        int e = EEXIST;
        for (int n = 0; n <= last && e == EEXIST; ++n) {
            linked = numbered_name(wanted, n);
            if (n < last && name_exists(linked))
                continue;
            e = link_fd(fd_, linked);
        }
        if (e != 0)
            return fail(e == EEXIST ? std::string(std::strerror(EEXIST)) : errno_text("link", e));
    }
    const int fd = fd_;
    fd_ = -1;
    unnamed_ = false;
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(linked.c_str());
        if (error)
            *error = errno_text("close", e);
        return false;
    }
    if (taken)
        *taken = linked;
    return true;
}

bool OutputFile::name_temporary(const std::string &wanted, OutputPlacement placement,
                                std::string *taken, std::string *error)
{
    auto fail = [&](const std::string &text) {
        if (error)
            *error = text;
        discard(false);
        return false;
    };
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(errno_text("close", errno));
    std::string placed = wanted;
    if (placement == OutputPlacement::replace) {
        if (::rename(temp_path_.c_str(), wanted.c_str()) != 0)
            return fail(errno_text("rename", errno));
    } else {
        const int last = placement == OutputPlacement::only_free ? 0 : max_numbered_names;
        int e = EEXIST;
        for (int n = 0; n <= last && e == EEXIST; ++n) {
            placed = numbered_name(wanted, n);
            if (n < last && name_exists(placed))
                continue;
            e = rename_no_replace(temp_path_, placed);
        }
        if (e != 0)
            return fail(e == EEXIST ? std::string(std::strerror(EEXIST)) : errno_text("rename", e));
    }
    record_remove(temp_path_);
    temp_path_.clear();
    if (taken)
        *taken = placed;
    return true;
}

void OutputFile::discard(bool wipe) noexcept
{
    if (!temp_path_.empty() && fd_ < 0 && wipe)
        fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0) {
        if (wipe)
            overwrite_with_zeros(fd_);
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        record_remove(temp_path_);
        temp_path_.clear();
    }
    unnamed_ = false;
}

// ---- the leftover record -----------------------------------------------------------

void set_leftover_record(const std::string &record_path)
{
    const std::lock_guard<std::mutex> lock(g_record_mutex);
    g_record_path = record_path;
    write_record(true);
}

int wipe_leftovers(const std::string &record_path)
{
    std::ifstream in(record_path);
    if (!in)
        return 0;
    int wiped = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '/')
            continue;
        const std::string file_name = file_name_of(line);
        if (!is_temporary_output_name(file_name))
            continue;
        struct stat st {};
        if (::lstat(line.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
            || st.st_nlink != 1)
            continue;
        const int fd = ::open(line.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat now {};
        if (::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            overwrite_with_zeros(fd);
            if (::unlink(line.c_str()) == 0)
                ++wiped;
        }
        ::close(fd);
    }
    in.close();
    ::unlink(record_path.c_str());
    return wiped;
}

void set_unnamed_outputs_allowed(bool allowed) { g_unnamed_allowed = allowed; }

void set_before_naming_hook(void (*hook)()) { g_before_naming = hook; }

}  // namespace platform
