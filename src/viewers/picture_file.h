#pragma once

// Reading a picture file whole, with a cap on its size so that a huge file
// named like a picture cannot take the machine's memory.

#include "platform/plain/status.h"

#include <QByteArray>
#include <QString>

namespace viewers {

inline constexpr qint64 max_picture_file_bytes = qint64(512) << 20;

// The whole file at path; a failure (and no bytes) when it cannot be read or
// is larger than max_picture_file_bytes.
platform::Result<QByteArray> read_picture_file(const QString &path);

}  // namespace viewers
