#pragma once

// The largest picture any loader decodes, shared by the viewers and the
// browser's preview: the declared size is checked before decoding starts.

#include <QtGlobal>

namespace utilities {

inline constexpr qint64 max_picture_pixels = 100'000'000;

// True when width x height pixels may be decoded (both sides positive and
// the area within max_picture_pixels).
inline bool picture_size_allowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= max_picture_pixels && height <= max_picture_pixels &&
           width * height <= max_picture_pixels;
}

}  // namespace utilities
