#pragma once

// The preview of a picture file: decoded once, shrunk by an integer factor
// to the preview pane and kept as a JPEG at quality 90.

#include <QByteArray>
#include <QSize>
#include <QString>

namespace browser {

// Makes the preview of file_name (its extension chooses the reader) for a
// pane of pane_size: jpeg receives the picture, height and width its size
// before the shrink. The shrink factor 1..10, or -1 when the file cannot be
// read or decoded, or the preview cannot be encoded.
int make_thumb_for_preview(const QString &file_name, QByteArray &jpeg, int &height, int &width,
                           const QSize &pane_size);

}  // namespace browser
