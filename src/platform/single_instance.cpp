#include "platform/single_instance.h"

#include "platform/registry.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace platform {

namespace {

const QByteArray kActivate = "activate\n";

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

// Tells the first instance to show itself. It may hold the lock but not yet
// listen, so a refused connection is tried again a few times.
bool ask_first_instance(const QString &server_name)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(server_name);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace

SingleInstance::SingleInstance(const QString &title, QObject *parent)
    : QObject(parent), title_(title)
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
    // lock_ unlocks when it is destroyed.
}

QString SingleInstance::base_path() const
{
    const QString dir = lock_dir_.isEmpty() ? runtime_dir() : lock_dir_;
    return dir + safe_name(title_) + QLatin1Char('-') + QString::number(::getuid());
}

bool SingleInstance::acquire()
{
    if (server_ != nullptr)
        return true;  // already the first instance
    const QString base = base_path();
    const QString server_name = base + QStringLiteral(".sock");
    lock_ = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // Held for the whole run: only a lock whose process is gone is stale.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(100)) {
        const QLockFile::LockError err = lock_->error();
        lock_.reset();
        if (err == QLockFile::LockFailedError) {
            ask_first_instance(server_name);
            return false;
        }
        // The lock file cannot be made at all (no writable folder): ask a
        // running instance anyway, and run alone when there is none.
        if (ask_first_instance(server_name))
            return false;
    }

    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left behind belongs to a dead instance.
    QLocalServer::removeServer(server_name);
    if (!server_->listen(server_name))
        qWarning("platform: cannot listen on %s: %s", qPrintable(server_name),
                 qPrintable(server_->errorString()));
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                while (s->canReadLine()) {
                    if (s->readLine(64) == kActivate && on_activate_)
                        on_activate_();
                }
                if (s->bytesAvailable() > 64)
                    s->abort();  // not one of ours
            });
        }
    });
    return true;
}

}  // namespace platform
