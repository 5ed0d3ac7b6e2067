#include "platform/single_instance.h"

#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kActivate[] = "activate\n";
constexpr int kActivateSize = sizeof kActivate - 1;
constexpr int kMaxText = 64;       // a connection that sends more is not one of ours
constexpr int kPeerIdleMs = 2000;  // a connection that stays silent this long is closed
constexpr int kMaxPeers = 32;      // connections read at one time; more are closed at once
constexpr int kAskAttempts = 10;
constexpr int kAskPauseMs = 100;
constexpr int kAskTimeoutMs = 500;  // for connect and write to the first instance

// The title as a file name: letters, digits, "-" and "_" kept.
QString safe_name(const QString &title)
{
    QString out;
    for (QChar c : title)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString runtime_dir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = config_dir();
    QDir().mkpath(dir);
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// The socket address of path; false when the path does not fit in sun_path
// (with its terminating zero).
bool socket_address(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address->sun_path))
        return false;
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

enum class LockResult { Held, HeldByAnother, Unavailable };

// Opens the lock file and takes the lock without waiting. On Held, *fd is the
// open file that keeps it.
LockResult take_lock(const QString &path, int *fd)
{
    const QByteArray name = QFile::encodeName(path);
    int f;
    do
        f = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (f < 0 && errno == EINTR);
    if (f < 0)
        return LockResult::Unavailable;
    int r;
    do
        r = ::flock(f, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0) {
        *fd = f;
        return LockResult::Held;
    }
    const int error = errno;
    ::close(f);
    return error == EWOULDBLOCK ? LockResult::HeldByAnother : LockResult::Unavailable;
}

// One connect and write of the activation text, each bounded by kAskTimeoutMs.
bool send_activate(const sockaddr_un &address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const timeval timeout{0, kAskTimeoutMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        ssize_t n;
        do
            n = ::send(fd, kActivate, kActivateSize, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        sent = n == kActivateSize;
    }
    ::close(fd);
    return sent;
}

// Tells the first instance to show itself. It may hold the lock but not yet
// listen, so a refused connection is tried again a few times.
bool ask_first_instance(const QString &socket_path)
{
    sockaddr_un address;
    if (!socket_address(socket_path, &address))
        return false;  // the first one could not listen there either
    for (int attempt = 0; attempt < kAskAttempts; ++attempt) {
        if (send_activate(address))
            return true;
        QThread::msleep(kAskPauseMs);
    }
    return false;
}

// One accepted connection, read without blocking. Its whole text (up to the
// peer closing it) must be the activation text; anything else, more than
// kMaxText bytes, or silence for kPeerIdleMs closes it without effect.
class Peer : public QObject {
public:
    Peer(int fd, QObject *parent, std::function<void(bool)> done)
        : QObject(parent), fd_(fd), done_(std::move(done)), notifier_(fd, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { read_some(); });
        idle_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, [this] { finish(false); });
        idle_.start(kPeerIdleMs);
    }
    ~Peer() override
    {
        notifier_.setEnabled(false);
        ::close(fd_);
    }

private:
    void read_some()
    {
        char buf[kMaxText + 1];
        const ssize_t n = ::read(fd_, buf, sizeof buf - size_t(text_.size()));
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                finish(false);
            return;
        }
        if (n == 0) {
            finish(text_ == QByteArrayView(kActivate, kActivateSize));
            return;
        }
        text_.append(buf, n);
        if (text_.size() > kMaxText)
            finish(false);
    }

    void finish(bool activate)
    {
        if (finished_)
            return;
        finished_ = true;
        notifier_.setEnabled(false);
        idle_.stop();
        deleteLater();
        done_(activate);
    }

    const int fd_;
    std::function<void(bool)> done_;
    QSocketNotifier notifier_;
    QTimer idle_;
    QByteArray text_;
    bool finished_ = false;
};

}  // namespace

// The listening socket of the first instance; its connections are children.
class SingleInstance::Listener : public QObject {
public:
    Listener(int fd, QByteArray path, SingleInstance *owner)
        : QObject(owner), fd_(fd), path_(std::move(path)), notifier_(fd, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this, owner] { accept_all(owner); });
    }
    ~Listener() override
    {
        notifier_.setEnabled(false);
        ::close(fd_);
        ::unlink(path_.constData());
    }

    // The listening socket at path, owner-only; nullptr (with a warning) when
    // it cannot be made.
    static Listener *open(const QString &path, SingleInstance *owner)
    {
        sockaddr_un address;
        if (!socket_address(path, &address)) {
            qWarning("platform: the socket path %s is too long; a second instance cannot reach this one",
                     qPrintable(path));
            return nullptr;
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            qWarning("platform: no socket for %s: %s", qPrintable(path), std::strerror(errno));
            return nullptr;
        }
        // Linux makes the socket file with the socket's own mode, so it is
        // owner-only from the start whatever the umask; the chmod below covers
        // systems that do not.
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        // The caller holds the lock (or no instance answered): a socket file
        // here belongs to a dead instance.
        ::unlink(address.sun_path);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            qWarning("platform: cannot listen on %s: %s", qPrintable(path), std::strerror(errno));
            ::close(fd);
            return nullptr;
        }
        if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
            qWarning("platform: cannot listen on %s: %s", qPrintable(path), std::strerror(errno));
            ::close(fd);
            ::unlink(address.sun_path);
            return nullptr;
        }
        return new Listener(fd, QByteArray(address.sun_path), owner);
    }

private:
    void accept_all(SingleInstance *owner)
    {
        for (;;) {
            const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    // Out of descriptors or the like: the pending connection
                    // stays readable, so pause rather than spin on it.
                    notifier_.setEnabled(false);
                    QTimer::singleShot(200, this, [this] { notifier_.setEnabled(true); });
                }
                return;
            }
            if (peers_ >= kMaxPeers) {
                ::close(fd);
                continue;
            }
            ++peers_;
            new Peer(fd, this, [this, owner](bool activate) {
                --peers_;
                if (activate && owner->on_activate_)
                    owner->on_activate_();
            });
        }
    }

    const int fd_;
    const QByteArray path_;
    QSocketNotifier notifier_;
    int peers_ = 0;
};

SingleInstance::SingleInstance(const QString &title, QObject *parent)
    : QObject(parent), title_(title)
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes first, while the lock still says it is ours.
    delete listener_;
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
}

QString SingleInstance::base_path() const
{
    const QString dir = lock_dir_.isEmpty() ? runtime_dir() : lock_dir_;
    return dir + safe_name(title_) + QLatin1Char('-') + QString::number(::getuid());
}

bool SingleInstance::acquire()
{
    if (first_)
        return true;
    const QString base = base_path();
    const QString socket_path = base + QStringLiteral(".sock");
    // The lock file stays on disk: removing it at the end would let a start
    // that opened it just before lock a file nobody else sees any more.
    switch (take_lock(base + QStringLiteral(".lock"), &lock_fd_)) {
    case LockResult::Held:
        break;
    case LockResult::HeldByAnother:
        ask_first_instance(socket_path);
        return false;
    case LockResult::Unavailable:
        // No lock file can be made at all (no writable folder): ask a running
        // instance anyway, and run alone when there is none.
        if (ask_first_instance(socket_path))
            return false;
        break;
    }
    first_ = true;
    listener_ = Listener::open(socket_path, this);
    return true;
}

}  // namespace platform
