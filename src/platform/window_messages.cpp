#include "platform/window_messages.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <exception>

namespace platform {

namespace {

struct Entry {
    QPointer<QObject> owner;
    MessageHandlers handlers;
    QString class_name;
};

struct WindowTable {
    QMutex mutex;
    QHash<WindowHandle, Entry> entries;
    WindowHandle next = 0x1000;
};

WindowTable &table()
{
    static WindowTable t;
    return t;
}

// The handlers of a live window, copied out so that they run without the lock
// held (a handler may itself send messages or register windows).
bool live_handlers(WindowHandle handle, MessageHandlers *out)
{
    WindowTable &t = table();
    QMutexLocker lock(&t.mutex);
    auto it = t.entries.find(handle);
    if (it == t.entries.end())
        return false;
    if (it->owner.isNull()) {
        t.entries.erase(it);
        return false;
    }
    *out = it->handlers;
    return true;
}

// Runs on the GUI thread: looks the window up at the moment of delivery, so a
// window closed while the message waited in the queue gets nothing.
qintptr deliver_message(WindowHandle target, unsigned msg, quintptr wparam, qintptr lparam)
{
    MessageHandlers h;
    if (!live_handlers(target, &h))
        return 0;
    if (msg == WM_COPYDATA && lparam != 0 && h.on_copydata) {
        h.on_copydata(wparam, *reinterpret_cast<const CopyData *>(lparam));
        return 1;
    }
    if (!h.on_message)
        return 0;
    return h.on_message(msg, wparam, lparam);
}

bool deliver_copydata(WindowHandle target, quintptr sender, const CopyData &data)
{
    MessageHandlers h;
    if (!live_handlers(target, &h))
        return false;
    if (h.on_copydata)
        h.on_copydata(sender, data);
    return true;
}

QObject *gui_context()
{
    return QCoreApplication::instance();
}

}  // namespace

CopyData CopyData::from_text(const QByteArray &text)
{
    CopyData d;
    d.dwData = 0;
    d.lpData = text;
    d.lpData.append('\0');
    d.cbData = static_cast<quint32>(d.lpData.size());
    return d;
}

QByteArray CopyData::text() const
{
    const qsizetype zero = lpData.indexOf('\0');
    return zero < 0 ? lpData : lpData.left(zero);
}

bool is_gui_thread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void run_on_gui_blocking(const std::function<void()> &fn)
{
    QObject *ctx = gui_context();
    if (ctx == nullptr || is_gui_thread()) {
        fn();
        return;
    }
    std::exception_ptr failure;
    // If the application object goes away with the call still queued, Qt
    // deletes the pending call and that releases the waiting thread.
    QMetaObject::invokeMethod(
        ctx,
        [&] {
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void run_on_gui_queued(std::function<void()> fn)
{
    QObject *ctx = gui_context();
    if (ctx == nullptr || is_gui_thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        ctx,
        [fn = std::move(fn)] {
            try {
                fn();
            } catch (const std::exception &e) {
                qCritical("platform: a queued call raised: %s", e.what());
            } catch (...) {
                qCritical("platform: a queued call raised");
            }
        },
        Qt::QueuedConnection);
}

WindowHandle register_window(QObject *owner, MessageHandlers handlers)
{
    if (owner == nullptr)
        return 0;
    WindowTable &t = table();
    WindowHandle handle;
    {
        QMutexLocker lock(&t.mutex);
        handle = t.next++;
        t.entries.insert(handle, Entry{QPointer<QObject>(owner), std::move(handlers), QString()});
    }
    // Runs in the destructor of owner, on the thread that destroys it.
    QObject::connect(owner, &QObject::destroyed, [handle] { unregister_window(handle); });
    return handle;
}

void unregister_window(WindowHandle handle)
{
    WindowTable &t = table();
    QMutexLocker lock(&t.mutex);
    t.entries.remove(handle);
}

bool is_window(WindowHandle handle)
{
    WindowTable &t = table();
    QMutexLocker lock(&t.mutex);
    auto it = t.entries.constFind(handle);
    return it != t.entries.constEnd() && !it->owner.isNull();
}

QObject *window_object(WindowHandle handle)
{
    WindowTable &t = table();
    QMutexLocker lock(&t.mutex);
    auto it = t.entries.constFind(handle);
    return it == t.entries.constEnd() ? nullptr : it->owner.data();
}

bool post_message(WindowHandle target, unsigned msg, quintptr wparam, qintptr lparam)
{
    // A text command carries a pointer that would not outlive a posted
    // message, so WM_COPYDATA can only be sent.
    QObject *ctx = gui_context();
    if (ctx == nullptr || msg == WM_COPYDATA || !is_window(target))
        return false;
    QMetaObject::invokeMethod(
        ctx,
        [target, msg, wparam, lparam] {
            try {
                deliver_message(target, msg, wparam, lparam);
            } catch (const std::exception &e) {
                qCritical("platform: posted message %u raised: %s", msg, e.what());
            } catch (...) {
                qCritical("platform: posted message %u raised", msg);
            }
        },
        Qt::QueuedConnection);
    return true;
}

qintptr send_message(WindowHandle target, unsigned msg, quintptr wparam, qintptr lparam)
{
    if (!is_window(target))
        return 0;
    qintptr result = 0;
    run_on_gui_blocking([&] { result = deliver_message(target, msg, wparam, lparam); });
    return result;
}

bool send_copydata(WindowHandle target, quintptr sender, const QByteArray &text)
{
    if (!is_window(target))
        return false;
    const CopyData data = CopyData::from_text(text);
    bool delivered = false;
    run_on_gui_blocking([&] { delivered = deliver_copydata(target, sender, data); });
    return delivered;
}

WindowHandle find_window(const QString &class_name)
{
    WindowTable &t = table();
    QMutexLocker lock(&t.mutex);
    WindowHandle found = 0;
    for (auto it = t.entries.constBegin(); it != t.entries.constEnd(); ++it) {
        if (it->owner.isNull() || it->class_name.isEmpty())
            continue;
        // The oldest matching window, as the first one registered is the one
        // that has been on screen longest.
        if (it->class_name.compare(class_name, Qt::CaseInsensitive) == 0
            && (found == 0 || it.key() < found))
            found = it.key();
    }
    return found;
}

void set_window_class(WindowHandle handle, const QString &class_name)
{
    WindowTable &t = table();
    QMutexLocker lock(&t.mutex);
    auto it = t.entries.find(handle);
    if (it != t.entries.end())
        it->class_name = class_name;
}

void process_messages()
{
    if (QCoreApplication::instance() == nullptr || !is_gui_thread())
        return;
    // Reason: the one pump of the program; each caller says why it needs it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace platform
