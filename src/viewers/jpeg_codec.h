#pragma once

// JPEG decoding and encoding through libjpeg. Errors never end the process:
// every failure comes back as a failed result with its text (and a null
// image or an empty buffer).
// Safe from any thread (each call has its own libjpeg objects).

#include "platform/plain/status.h"
#include "utilities/picture_limits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace viewers {

using utilities::max_picture_pixels;
using utilities::picture_size_allowed;

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
};

// Reads the size of the JPEG in data without decoding it; a failure when data
// is not a readable JPEG.
platform::Result<JpegHeader> read_jpeg_header(const QByteArray &data);

// Decodes data at 1/scale of its size (scale 1, 2, 4 or 8; libjpeg scales
// while it decodes). The result is RGB888. A picture above the pixel cap, a
// damaged or truncated file give a failure and a null image. fast trades a
// little precision for speed (thumbnails).
platform::Result<QImage> decode_jpeg(const QByteArray &data, int scale = 1, bool fast = false);

// The picture as a baseline JPEG at quality (1..100). A failure (a null or
// empty picture included) gives an empty buffer.
platform::Result<QByteArray> encode_jpeg(const QImage &picture, int quality);

}  // namespace viewers
