#pragma once

// What the media player asks of the device that plays its file. The real
// one is Qt Multimedia; tests put a fake in its place.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

class QWidget;

namespace viewers {

enum class MediaMode { Stopped, Playing, Paused };

class MediaBackend {
public:
    virtual ~MediaBackend() = default;

    // Opens file and waits until it is loaded (or fails, or the wait runs
    // out). false when it cannot be played.
    virtual bool open(const QString &file) = 0;
    // The same for a file held in memory; name (its extension) tells the
    // kind. The backend keeps a share of bytes until release.
    virtual bool open_memory(const QByteArray &bytes, const QString &name) = 0;
    // Lets the file go; the backend can open another afterwards.
    virtual void release() = 0;

    virtual bool play() = 0;
    // Pauses a playing device, resumes a paused one.
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool set_position(qint64 position) = 0;
    // In milliseconds.
    virtual qint64 position() const = 0;
    virtual qint64 length() const = 0;
    virtual MediaMode mode() const = 0;
    // 0 to 1000.
    virtual void set_volume(int value) = 0;

    // The video's own size (empty for sound or while unknown).
    virtual QSize native_size() const = 0;
    // The widget the video is drawn into; null when the backend has none.
    virtual QWidget *display() = 0;
};


// How long open waits for a file to load.
constexpr int kMediaLoadTimeoutMs = 15000;

}  // namespace viewers
