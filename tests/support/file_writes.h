#pragma once

// Counts how often a file of a folder is put in place (created, or renamed
// over), as the kernel reports it, so a test can tell one write from many.

#include <QByteArray>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace test_support {

class FileWrites {
public:
    // Watches folder (which must exist) for files named name.
    FileWrites(const QString &folder, const QString &name) : name_(name.toUtf8())
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, folder.toUtf8().constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FileWrites()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileWrites(const FileWrites &) = delete;
    FileWrites &operator=(const FileWrites &) = delete;

    bool watching() const { return fd_ >= 0; }

    // The writes seen since the last call.
    int take()
    {
        int n = 0;
        alignas(inotify_event) char buf[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t got = ::read(fd_, buf, sizeof buf);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
                if (e->len > 0 && QByteArray(e->name) == name_)
                    ++n;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return n;
    }

private:
    int fd_ = -1;
    QByteArray name_;
};

}  // namespace test_support
