#pragma once

// Windows metafiles (".wmf", with or without the placeable header) and
// enhanced metafiles (".emf") drawn into a picture. The records are read
// with libUEMF's layouts and checks, and every size, count and offset is
// checked again here against the record and the file before anything is
// allocated or drawn. Records that are not drawn are skipped. Safe from any
// thread.

#include "utilities/metafile_stop.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>

namespace utilities {

struct MetafilePicture {
    // The picture (24 bits, white behind the drawing), at the metafile's own
    // size divided by reduced_by. Null when the data is not a metafile or
    // its bounds cannot be used; blank white when it was read but its
    // records could not be drawn.
    QImage image;
    QSize size;          // the metafile's own size, in pixels at 96 dpi
    int reduced_by = 1;  // each side of image is size's divided by this
    bool drawn = false;  // the records were drawn (up to a stop)
    QString error;       // why it was not read or not drawn
    DrawingStop stopped = DrawingStop::None;
    qint64 records = 0;  // records played
    double work = 0;     // work spent, in the reader's units

    bool read() const { return !image.isNull(); }
};

// The whole factor a picture of its own size is reduced by (1 or more).
using MetafileReduction = std::function<int(const QSize &own_size)>;

// Reads bytes as a metafile (the kind is told by its header) and draws it at
// its own size divided by reduce's factor (its own size when reduce is
// empty), stopping within a budget of work and time, or as soon as cancel
// (when given) is set.
MetafilePicture draw_metafile(const QByteArray &bytes, const MetafileReduction &reduce = {},
                              const std::atomic<bool> *cancel = nullptr);

}  // namespace utilities
