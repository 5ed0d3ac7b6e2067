#pragma once

// The preview of a picture file: decoded once, shrunk by an integer factor
// to the preview pane and kept as a JPEG at quality 90. The preview runs on
// the main thread, so a file too large for a preview is refused before a
// byte of it is read, and a picture whose header declares more pixels than
// the decoders take is refused before it is decoded.

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

namespace browser {

// The largest file the preview reads.
inline constexpr qint64 max_preview_file_bytes = qint64(64) << 20;

// Makes the preview of file_name (its extension chooses the reader) for a
// pane of pane_size: jpeg receives the picture, height and width its size
// before the shrink. The shrink factor 1..10, or -1 when the file cannot be
// read or decoded, is too large, or the preview cannot be encoded. A
// metafile that cannot be drawn sets *metafile_not_drawn (when given); one
// that was read goes on as a blank picture of its size.
int make_thumb_for_preview(const QString &file_name, QByteArray &jpeg, int &height, int &width,
                           const QSize &pane_size, bool *metafile_not_drawn = nullptr);

// The same from source, an open device holding a file of extension ext
// (lower case, with its dot).
int make_thumb_for_preview(QIODevice &source, const QString &ext, QByteArray &jpeg, int &height, int &width,
                           const QSize &pane_size, bool *metafile_not_drawn = nullptr);

}  // namespace browser
