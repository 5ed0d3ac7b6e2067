#pragma once

// A window handle that hears the workers' done messages, for the benchmarks
// that start encryption and decryption workers themselves.

#include "platform/window_messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QString>

namespace bench {

class DoneWindow {
public:
    DoneWindow()
    {
        platform::MessageHandlers h;
        h.on_message = [this](unsigned msg, quintptr, qintptr) -> qintptr {
            if (msg == platform::WM_ENCRYPTION_DONE || msg == platform::WM_DECRYPTION_DONE) {
                done_ = true;
                loop_.quit();
            }
            return 0;
        };
        h.on_copydata = [this](quintptr, const platform::CopyData &d) { line_ = QString::fromUtf8(d.text()); };
        handle_ = platform::register_window(&owner_, h);
    }
    platform::WindowHandle handle() const { return handle_; }
    void wait()
    {
        if (!done_)
            loop_.exec();
        done_ = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString line() const { return line_; }

private:
    QObject owner_;
    QEventLoop loop_;
    platform::WindowHandle handle_ = 0;
    bool done_ = false;
    QString line_;
};

}  // namespace bench
