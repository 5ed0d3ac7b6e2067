#pragma once

// The preview of a picture file: decoded once, shrunk by an integer factor
// to the preview pane and kept as a JPEG at quality 90; a metafile is drawn
// at the shrunk size directly. A file too large for a preview is refused
// before a byte of it is read, and a picture whose header declares more
// pixels than the decoders take is refused before it is decoded. The
// browser makes its previews with PreviewMaker, off the window's thread.

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class QIODevice;

namespace browser {

// The largest file the preview reads.
inline constexpr qint64 max_preview_file_bytes = qint64(64) << 20;

// Makes the preview of file_name (its extension chooses the reader) for a
// pane of pane_size: jpeg receives the picture, height and width its size
// before the shrink. The shrink factor 1..10, or -1 when the file cannot be
// read or decoded, is too large, or the preview cannot be encoded. A
// metafile that cannot be drawn sets *metafile_not_drawn (when given); one
// that was read goes on as a blank picture of its size. A metafile's drawing
// stops early once cancel (when given) is set.
int make_thumb_for_preview(const QString &file_name, QByteArray &jpeg, int &height, int &width,
                           const QSize &pane_size, bool *metafile_not_drawn = nullptr,
                           const std::atomic<bool> *cancel = nullptr);

// The same from source, an open device holding a file of extension ext
// (lower case, with its dot).
int make_thumb_for_preview(QIODevice &source, const QString &ext, QByteArray &jpeg, int &height, int &width,
                           const QSize &pane_size, bool *metafile_not_drawn = nullptr,
                           const std::atomic<bool> *cancel = nullptr);

struct PreviewResult {
    QString file_name;
    int factor = -1;  // as make_thumb_for_preview gives it
    QByteArray jpeg;
    int height = 0, width = 0;
    bool metafile_not_drawn = false;
};

// Makes previews on a worker thread, one wanted at a time: a new request or
// drop() tells the one before to stop, and its result is never delivered.
// made() comes on the maker's own thread.
class PreviewMaker : public QObject {
    Q_OBJECT
public:
    explicit PreviewMaker(QObject *parent = nullptr);
    ~PreviewMaker() override;

    void request(const QString &file_name, const QSize &pane_size);
    void drop();
    // A preview is wanted and not yet made.
    bool pending() const { return pending_; }

signals:
    void made(const browser::PreviewResult &result);

private:
    void deliver(quint64 id, const browser::PreviewResult &result);

    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    quint64 id_ = 0;
    bool pending_ = false;
};

}  // namespace browser
