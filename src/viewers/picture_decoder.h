#pragma once

// Pictures decoded by their extension: JPEG through libjpeg, GIF (its first
// frame), BMP and icons through Qt's readers, cursors drawn at 32 x 32 like
// the system draws them, the first frame of an animated cursor through our
// own reader, metafiles drawn by utilities::draw_metafile at the size they
// are shown. Every declared size is checked against the pixel cap before
// decoding. Safe from any thread.

#include "utilities/metafile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace viewers {

enum class PictureKind { Jpeg, Gif, Bitmap, Icon, Cursor, AnimatedCursor, Metafile, Unknown };

// ext: lower-case extension with its dot.
PictureKind picture_kind(const QString &ext);

struct DecodedPicture {
    QImage image;   // null on failure
    QString error;  // why, on failure (or why a metafile is blank)
    // A metafile that was read but whose records could not be drawn: image
    // is the blank picture at its size.
    bool metafile_not_drawn = false;
    // The picture's own size, and the whole factor image is reduced by
    // from it (a metafile is drawn reduced; other pictures are whole).
    QSize full_size;
    int reduced_by = 1;
    // Why a metafile's drawing ended early, if it did.
    utilities::DrawingStop drawing_stopped = utilities::DrawingStop::None;
    bool ok() const { return !image.isNull(); }
};

// Side of the square cursors are drawn into.
inline constexpr int cursor_side = 32;

// Decodes bytes as a picture of kind. jpeg_scale (1, 2, 4, 8) lets libjpeg
// decode a JPEG at a fraction of its size; fast trades precision for speed;
// a metafile is drawn at its own size reduced by reduce's factor.
DecodedPicture decode_picture(const QByteArray &bytes, PictureKind kind, int jpeg_scale = 1,
                              bool fast = false, const utilities::MetafileReduction &reduce = {});

}  // namespace viewers
