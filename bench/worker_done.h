#pragma once

// Hears the workers' done signals and result lines, for the benchmarks that
// start encryption and decryption workers themselves.

#include "engine/thread_decrypt.h"
#include "engine/thread_encrypt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QString>

namespace bench {

class DoneWindow {
public:
    // Connects worker's done signal and result line, then starts it.
    void start(engine::FileWorker *worker, platform::WorkerThread::Priority priority)
    {
        QObject::connect(worker, &engine::FileWorker::result_text, &owner_,
                         [this](const QString &line) { line_ = line; });
        if (auto *e = qobject_cast<TEncrypt_thr *>(worker))
            QObject::connect(e, &TEncrypt_thr::encryption_done, &owner_, [this] { done(); });
        if (auto *d = qobject_cast<TDecrypt_thr *>(worker))
            QObject::connect(d, &TDecrypt_thr::decryption_done, &owner_, [this] { done(); });
        worker->announce();
        worker->set_priority(priority);
        worker->set_free_on_terminate(true);
        worker->resume();
    }
    void wait()
    {
        if (!done_)
            loop_.exec();
        done_ = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString line() const { return line_; }

private:
    void done()
    {
        done_ = true;
        loop_.quit();
    }

    QObject owner_;
    QEventLoop loop_;
    bool done_ = false;
    QString line_;
};

}  // namespace bench
