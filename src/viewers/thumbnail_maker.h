#pragma once

// The thumbnail maker: a picture held in memory becomes a reduced JPEG copy
// sized for the thumbnails' box. The picture is reduced by a whole factor
// (1..10) by keeping every factor-th pixel of every factor-th row; a JPEG is
// first decoded at 1/2, 1/4 or 1/8 of its size where the factor allows, so a
// large photo is never decoded whole.

#include "engine/outcome.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {
class Prompter;
}

namespace viewers {

inline constexpr int max_shrink_factor = 10;

// The integer part of the larger of picture / box (width and height, in
// floating point), clamped to 1..10. A box side below 1 counts as 1.
int shrink_factor(int picture_width, int picture_height, int box_width, int box_height);

// The size of a picture reduced by factor: each side divided and truncated,
// never below 1.
QSize shrunk_size(const QSize &picture, int factor);

// The largest of 8, 4, 2 and 1 that is not above factor: the scale libjpeg
// decodes at before the rest of the reduction.
int jpeg_scale_for(int factor);

// Keeps every factor-th pixel of every factor-th row of a picture that was
// decoded at 1/scale of its size (scale 1 for a whole one), giving a picture
// of shrunk_size(full, factor). RGB888.
QImage decimate(const QImage &decoded, const QSize &full, int factor, int scale);

struct ThumbOutcome {
    // Done, or Failed with the box that says why.
    engine::Outcome outcome;
    int factor = -1;  // 1..10 on success, -1 on failure
    QByteArray jpeg;  // the thumbnail
    // A metafile that could not be drawn: its thumbnail, when there is one,
    // is blank.
    bool metafile_not_drawn = false;
    QImage shown;     // the thumbnail decoded and fitted for a panel, when asked for
};

// Makes the thumbnail of source (a picture of extension ext, lower case with
// its dot) for a box at JPEG quality. Pure: no windows, no messages, safe
// from any thread.
ThumbOutcome make_thumbnail(const QByteArray &source, const QString &ext, const QSize &box,
                            int quality);

// The thumbnail of the picture file at path (read whole; a cursor that
// cannot be read gives a blank 32 x 32 picture). Safe from any thread.
ThumbOutcome make_thumbnail_of_file(const QString &path, const QString &ext, const QSize &box,
                                    int quality);

// The thumbnails of files (each read whole, its extension taken from its
// name), made on up to threads threads at once; results in the order of
// paths.
std::vector<ThumbOutcome> make_thumbnails_of_files(const QStringList &paths, const QSize &box,
                                                   int quality, int threads);

// The maker as the thumbnails window calls it. Calls busy(true) before it
// decodes and busy(false) on every way out (the main window holds back its
// folder run meanwhile). Cursors are read from file_name itself. thumb
// receives the JPEG, quality the quality used. Result: the shrink factor,
// or -1.
int make_thumb_for_panels(platform::Prompter &prompter, const QByteArray &source, const QString &file_name, const QString &ext,
                          QByteArray &thumb, int &quality, const QSize &box, int chosen_quality,
                          const std::function<void(bool)> &busy);

}  // namespace viewers
