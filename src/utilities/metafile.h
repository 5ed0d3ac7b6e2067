#pragma once

// Windows metafiles (".wmf", with or without the placeable header) and
// enhanced metafiles (".emf") drawn into a picture. The records are read
// with libUEMF's layouts and checks, and every size, count and offset is
// checked again here against the record and the file before anything is
// allocated or drawn. Records that are not drawn are skipped. Safe from any
// thread.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace utilities {

struct MetafilePicture {
    // The picture at the metafile's own size (24 bits, white behind the
    // drawing). Null when the data is not a metafile or its bounds cannot be
    // used; blank white when it was read but its records could not be drawn.
    QImage image;
    bool drawn = false;  // the records were drawn
    QString error;       // why it was not read or not drawn

    bool read() const { return !image.isNull(); }
};

// Reads bytes as a metafile (the kind is told by its header) and draws it.
MetafilePicture draw_metafile(const QByteArray &bytes);

}  // namespace utilities
