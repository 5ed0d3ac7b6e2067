#pragma once

// One running instance per user: the first holds a lock file and listens on a
// local socket, both named after the application title and the user id; a
// second one connects, asks the first to restore and flash its window (the
// first runs on_activate), then learns that it is not alone. Nothing else is
// handed over. A lock left by a process that died is taken over.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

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
    QString base_path() const;

    QString title_;
    QString lock_dir_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
    std::function<void()> on_activate_;
};

}  // namespace platform
