#pragma once

// The two kinds of metafile: telling them by their headers, reading the
// headers and playing the records into a player. Internal to the metafile
// reader.

#include "platform/plain/status.h"
#include "utilities/metafile_parts.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace utilities::meta {

class Player;

struct EmfHeader {
    QRectF device_frame;  // the picture's frame on the reference device, in its pixels
    QSize size;           // the picture
    QSizeF px_per_mm;
    qint64 end = 0;
    qint64 first = 0;
};

bool is_emf(const Bytes &b);
// The header of an enhanced metafile; a failure when it is damaged or its
// bounds cannot be used.
platform::Result<EmfHeader> read_emf_header(const Bytes &b);
// Plays the records after the header. Raises BadRecord for a damaged one.
void play_emf(const Bytes &b, const EmfHeader &h, Player &player);

struct WmfHeader {
    QSize size;
    QRectF window;  // initial window in logical units
    qint64 first = 0;
    int objects = 0;
};

bool is_wmf(const Bytes &b);
platform::Result<WmfHeader> read_wmf_header(const Bytes &b);
void play_wmf(const Bytes &b, const WmfHeader &h, Player &player);

}  // namespace utilities::meta
