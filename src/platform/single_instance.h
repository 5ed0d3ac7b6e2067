#pragma once

// One running instance per user: the first holds a lock file and listens on a
// local socket, both named after the application title and the user id; a
// second one connects, asks the first to restore and flash its window (the
// first runs on_activate), then learns that it is not alone. Nothing else is
// handed over. The lock is the kernel's (flock on the open file), so a process
// that died leaves nothing to take over, and nothing is flushed at start.

#include <QObject>
#include <QString>

#include <functional>

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first instance (it now holds the lock).
    // A second process gets false after the first has been asked to show
    // itself. When no lock file can be made at all, a running instance that
    // answers on the socket still makes this one second; with none, this one
    // runs (unguarded) rather than not at all.
    bool acquire();

    // Called in the first instance when a second one starts.
    void set_on_activate(std::function<void()> fn) { on_activate_ = std::move(fn); }

    // The folder of the lock file and the socket; by default the user's
    // runtime folder (or the configuration folder when there is none). Set
    // before acquire().
    void set_lock_dir(const QString &dir)
    {
        lock_dir_ = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    }

private:
    class Listener;

    QString base_path() const;

    QString title_;
    QString lock_dir_;
    int lock_fd_ = -1;  // open for the whole run: closing it frees the lock
    bool first_ = false;
    Listener *listener_ = nullptr;  // a child; none when the socket could not be made
    std::function<void()> on_activate_;
};

}  // namespace platform
