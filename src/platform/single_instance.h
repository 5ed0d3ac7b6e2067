#pragma once

// One running instance per user: the first holds a lock file and listens on a
// local socket named after the application title; a second one asks the first
// to restore and flash its window, then learns that it is not alone.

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
    // itself.
    bool acquire();

    // Called in the first instance when a second one starts.
    void set_on_activate(std::function<void()> fn) { on_activate_ = std::move(fn); }

private:
    QString title_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
    std::function<void()> on_activate_;
};

}  // namespace platform
