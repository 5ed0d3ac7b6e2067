#pragma once

// Window handles and messages between windows and threads.
//
// A window registers itself and gets an integer handle. Messages to a handle
// whose window has been destroyed (or unregistered) are dropped, never a crash.
// post_message is safe from any thread and is delivered later on the GUI
// thread. send_message and send_copydata run the receiver's handler on the GUI
// thread before they return: a direct call on the GUI thread, a blocking
// queued call from any other thread.
//
// A blocking send from a worker waits until the GUI thread's event loop runs
// the handler. The program's rule that the GUI thread never waits on a worker
// (no QThread::wait(), no blocking join) is what keeps this from deadlocking;
// a send to a window that is destroyed while the call waits in the queue is
// dropped and returns at once.

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace platform {

using WindowHandle = quintptr;  // 0 is "no window"

constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_COPYDATA = 0x004A;
constexpr unsigned WM_USER = 0x0400;

// Private messages of the program, all sent with both parameters 0.
constexpr unsigned WM_ENCRYPTION_DONE = WM_USER + 4;
constexpr unsigned WM_ENCRYPTION_FAILED = WM_USER + 5;
constexpr unsigned WM_ENCRYPT_THREAD_FAILED = WM_USER + 7;
constexpr unsigned WM_DECRYPTION_DONE = WM_USER + 10;
constexpr unsigned WM_DECRYPTION_FAILED = WM_USER + 17;
constexpr unsigned WM_DECRYPT_THREAD_FAILED = WM_USER + 20;
constexpr unsigned WM_STOP_REQUESTED = WM_USER + 50;
constexpr unsigned WM_CLOSE_WAIT = WM_USER + 55;
constexpr unsigned WM_STOP_ALL = WM_USER + 60;
constexpr unsigned WM_CLOSE_PLAYER = WM_USER + 65;
constexpr unsigned WM_STOP_THUMBNAILS = WM_USER + 70;
constexpr unsigned WM_PAUSE_THUMBNAILS = WM_USER + 74;
constexpr unsigned WM_RESUME_THUMBNAILS = WM_USER + 75;
constexpr unsigned WM_DIR_CHANGE = WM_USER + 80;
constexpr unsigned WM_COMPRESSING = WM_USER + 150;
constexpr unsigned WM_DECOMPRESSING = WM_USER + 151;
constexpr unsigned WM_COMPRESS_DONE = WM_USER + 152;
constexpr unsigned WM_DECOMPRESS_FAILED = WM_USER + 153;
constexpr unsigned WM_COMPRESS_FAILED = WM_USER + 154;

// The envelope of a WM_COPYDATA text command: dwData 0, cbData the text's
// length plus its terminating zero, lpData the bytes followed by a zero.
struct CopyData {
    quintptr dwData = 0;
    quint32 cbData = 0;
    QByteArray lpData;  // includes the terminating zero byte

    static CopyData from_text(const QByteArray &text);
    // The text up to the first zero byte (cbData is not consulted).
    QByteArray text() const;
};

// What a registered window does with the messages it receives. Both are
// called on the GUI thread only.
struct MessageHandlers {
    // Any message but WM_COPYDATA; the result is what send_message returns.
    std::function<qintptr(unsigned msg, quintptr wparam, qintptr lparam)> on_message;
    // WM_COPYDATA: sender is the wParam (a window or thread handle).
    std::function<void(quintptr sender, const CopyData &data)> on_copydata;
};

// Registers owner (a QObject living on the GUI thread, usually a window) and
// returns its handle. The registration ends when owner is destroyed.
WindowHandle register_window(QObject *owner, MessageHandlers handlers);
void unregister_window(WindowHandle handle);
// True while the handle names a live registered window.
bool is_window(WindowHandle handle);
// The owner of a handle, or nullptr.
QObject *window_object(WindowHandle handle);

// Queued delivery on the GUI thread; false when the handle is dead now (or
// for WM_COPYDATA, which can only be sent). The window is looked up again at
// delivery: one closed meanwhile gets nothing.
bool post_message(WindowHandle target, unsigned msg, quintptr wparam = 0, qintptr lparam = 0);
// Runs the handler on the GUI thread before returning; 0 when dropped. With
// WM_COPYDATA and a non-zero lparam, lparam points at a CopyData that goes to
// the window's on_copydata. An exception raised by the handler reaches the
// sender (also across threads).
qintptr send_message(WindowHandle target, unsigned msg, quintptr wparam = 0, qintptr lparam = 0);
// Sends text in the WM_COPYDATA envelope; false when dropped.
bool send_copydata(WindowHandle target, quintptr sender, const QByteArray &text);

// Finds a registered window by its class name (compared without case), as a
// second look-up path for windows that are known by class; 0 when none.
WindowHandle find_window(const QString &class_name);
void set_window_class(WindowHandle handle, const QString &class_name);

// Lets queued events run once on the GUI thread (no-op elsewhere).
void process_messages();

// True on the GUI thread.
bool is_gui_thread();

// Runs fn on the GUI thread and waits until it has returned: a direct call on
// the GUI thread (or while there is no application object), a blocking queued
// call from any other thread. An exception thrown by fn is raised again in
// the caller.
void run_on_gui_blocking(const std::function<void()> &fn);
// Runs fn on the GUI thread without waiting: a direct call on the GUI thread
// (or while there is no application object), otherwise queued behind what
// this and other threads have already posted or sent, so calls keep their
// order. An exception thrown by fn is logged.
void run_on_gui_queued(std::function<void()> fn);

}  // namespace platform
