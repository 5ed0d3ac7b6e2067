/*
 * Makes JPEG thumbnails: it finds a whole shrink factor for the box, decodes the picture, picks
 * single pixels at that step and encodes them. make_thumbnail does this for bytes,
 * make_thumbnail_of_file reads the file first, and make_thumbnails_of_files spreads a list over
 * threads. make_thumb_for_panels does one picture with a busy signal and an error message. The
 * ThumbOutcome carries the JPEG and the factor, and a failure is told by a factor of -1. The last
 * three turn an unreadable cursor into a blank white thumbnail.
 */
#include "viewers/thumbnail_maker.h"

#include "platform/prompter.h"
#include "platform/status_text.h"
#include "utilities/some_utility_functions.h"
#include "viewers/jpeg_codec.h"
#include "viewers/picture_decoder.h"
#include "viewers/picture_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace viewers {

// A 1600 x 900 picture in a 200 x 150 box has the ratios 8 and 6. A box side below 1 counts as 1,
// which avoids dividing by zero, and the lower clamp of 1 means a small picture is not enlarged.
// The clamp is done in 64 bits, before narrowing to int.
int shrink_factor(int picture_width, int picture_height, int box_width, int box_height)
{
    const double horizontal = double(picture_width) / double(std::max(box_width, 1));
    const double vertical = double(picture_height) / double(std::max(box_height, 1));
    const qint64 factor = trunc_of_max(horizontal, vertical);
    return int(std::clamp<qint64>(factor, 1, max_shrink_factor));
}

QSize shrunk_size(const QSize &picture, int factor)
{
    factor = std::max(factor, 1);
    // Sides round down but stay at least 1: at factor 8, 1600 x 900 gives 200 x 112 and 5 x 800
    // gives 1 x 100.
    return QSize(std::max(picture.width() / factor, 1), std::max(picture.height() / factor, 1));
}

int jpeg_scale_for(int factor)
{
    // Takes the largest scale not above factor, so 6 gives 4 and 3 gives 2. The decoded picture is
    // then not reduced further than the thumbnail needs, and decimate does the rest.
    for (int scale : {8, 4, 2})
        if (factor >= scale)
            return scale;
    return 1;
}

QImage decimate(const QImage &decoded, const QSize &full, int factor, int scale)
{
    // The copying below moves 3 bytes per pixel, so the source must be RGB888.
    const QImage src = decoded.format() == QImage::Format_RGB888
                           ? decoded
                           : decoded.convertToFormat(QImage::Format_RGB888);
    if (factor <= 1 && scale <= 1)
        return src;
    const QSize target = shrunk_size(full, factor);
    QImage out(target, QImage::Format_RGB888);
    if (out.isNull() || src.isNull())
        return QImage();
    // Column x of the result is column x * factor of the whole picture,
    // which is column x * factor / scale of the decoded one.
    std::vector<int> columns(std::size_t(target.width()));
    // With factor 10 and scale 8, column 5 is column 50 of the whole picture and 50 / 8 = 6 of the
    // decoded one, at byte 18. The product is taken in 64 bits against overflow, and min keeps
    // rounding from passing the last column. The offsets are worked out once and serve each row.
    for (int x = 0; x < target.width(); ++x)
        columns[std::size_t(x)] = std::min(int(qint64(x) * factor / scale), src.width() - 1) * 3;
    for (int y = 0; y < target.height(); ++y) {
        const int row = std::min(int(qint64(y) * factor / scale), src.height() - 1);
        const uchar *line = src.constScanLine(row);
        uchar *dest = out.scanLine(y);
        for (int x = 0; x < target.width(); ++x)
            std::memcpy(dest + x * 3, line + columns[std::size_t(x)], 3);
    }
    return out;
}

namespace {

// The thumbnail that failed with error.
ThumbOutcome thumbnail_failed(ThumbOutcome made, const QString &error)
{
    // made comes in with what was already set, so metafile_not_drawn survives the failure.
    made.factor = -1;
    made.jpeg.clear();
    made.outcome.fail(error);
    return made;
}

// A blank 32 x 32 thumbnail: a cursor that cannot be read.
ThumbOutcome blank_cursor_thumbnail(int quality)
{
    QImage blank(cursor_side, cursor_side, QImage::Format_RGB888);
    blank.fill(Qt::white);
    ThumbOutcome made;
    const platform::Result<QByteArray> encoded = encode_jpeg(blank, quality);
    if (encoded.value.isEmpty())
        return thumbnail_failed(made, platform::reason(encoded));
    made.jpeg = encoded.value;
    made.factor = 1;
    return made;
}

}  // namespace

ThumbOutcome make_thumbnail(const QByteArray &source, const QString &ext, const QSize &box,
                            int quality)
{
    ThumbOutcome made;
    try {
        const PictureKind kind = picture_kind(ext);
        QImage reduced;
        int factor = 1;
        // A JPEG's header is read first, because the full size decides the scale it is decoded at.
        if (kind == PictureKind::Jpeg) {
            const platform::Result<JpegHeader> header = read_jpeg_header(source);
            if (!header)
                return thumbnail_failed(made, platform::reason(header));
            const QSize full(header.value.width, header.value.height);
            factor = shrink_factor(full.width(), full.height(), box.width(), box.height());
            const int scale = jpeg_scale_for(factor);
            const platform::Result<QImage> decoded = decode_jpeg(source, scale, true);
            if (decoded.value.isNull())
                return thumbnail_failed(made, platform::reason(decoded));
            reduced = decimate(decoded.value, full, factor, scale);
        } else {
            // A metafile is drawn at the thumbnail's size.
            const DecodedPicture picture = decode_picture(source, kind, 1, false, [&box](const QSize &own) {
                return shrink_factor(own.width(), own.height(), box.width(), box.height());
            });
            if (!picture.ok()) {
                made.metafile_not_drawn = kind == PictureKind::Metafile;
                return thumbnail_failed(made, picture.error);
            }
            // A metafile whose records cannot be drawn goes on blank.
            made.metafile_not_drawn = picture.metafile_not_drawn;
            // Same rule as in the callback above, applied to the size the decoder reported.
            factor = shrink_factor(picture.full_size.width(), picture.full_size.height(), box.width(),
                                   box.height());
            // Where reduced_by equals factor, x * factor / scale is x again and the pixels are
            // copied one to one. For kinds other than metafiles reduced_by is 1, and the whole
            // reduction happens here.
            reduced = decimate(picture.image, picture.full_size, factor, picture.reduced_by);
        }
        if (reduced.isNull())
            return thumbnail_failed(made, QStringLiteral("Not enough memory for the thumbnail."));
        const platform::Result<QByteArray> encoded = encode_jpeg(reduced, quality);
        if (encoded.value.isEmpty())
            return thumbnail_failed(made, platform::reason(encoded));
        made.jpeg = encoded.value;
        made.factor = factor;
    } catch (const std::exception &e) {
        // Starts from a new outcome, dropping anything half made. Catching here matters on the
        // worker threads, where an exception leaving the thread's function would end the program.
        return thumbnail_failed(ThumbOutcome(), QString::fromLocal8Bit(e.what()));
    }
    return made;
}

ThumbOutcome make_thumbnail_of_file(const QString &path, const QString &ext, const QSize &box, int quality)
{
    const PictureKind kind = picture_kind(ext);
    const platform::Result<QByteArray> read = read_picture_file(path);
    if (kind == PictureKind::Cursor || kind == PictureKind::AnimatedCursor) {
        // A cursor that cannot be read leaves the 32 x 32 picture blank.
        ThumbOutcome made = make_thumbnail(read.value, ext, box, quality);
        // A failed read gives no bytes, which make_thumbnail reports as a failure, so it ends in
        // the blank thumbnail like a damaged cursor does.
        return made.factor < 1 ? blank_cursor_thumbnail(quality) : made;
    }
    if (!read)
        return thumbnail_failed(ThumbOutcome(), platform::reason(read));
    return make_thumbnail(read.value, ext, box, quality);
}

std::vector<ThumbOutcome> make_thumbnails_of_files(const QStringList &paths, const QSize &box,
                                                   int quality, int threads)
{
    // Sized in full before the threads start: each one writes only to its own elements, so no lock
    // is needed, and results keep the order of paths.
    std::vector<ThumbOutcome> results(std::size_t(paths.size()));
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic next++ gives each index to one thread only, and a thread that finishes early
        // takes the next file.
        for (int i = next++; i < paths.size(); i = next++) {
            const QString ext = utilities::ascii_lower(utilities::extract_file_ext(paths[i]));
            results[std::size_t(i)] = make_thumbnail_of_file(paths[i], ext, box, quality);
        }
    };
    // No more threads than files: 8 asked for 3 files gives 3. An empty list gives 1, which finds
    // nothing to do.
    threads = std::clamp(threads, 1, std::max(1, int(paths.size())));
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread does its share through work() below.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must all end before it returns.
    for (std::thread &t : pool)
        t.join();
    return results;
}

namespace {

// Tells busy that the maker works, and that it is done when it goes,
// whichever way the maker ends.
class PauseScope {
public:
    // Only a reference to busy is kept, so the function must outlive the scope. Copying is ruled
    // out so that the closing false is sent once.
    explicit PauseScope(const std::function<void(bool)> &busy) : busy_(busy) { tell(true); }
    ~PauseScope() { tell(false); }
    PauseScope(const PauseScope &) = delete;
    PauseScope &operator=(const PauseScope &) = delete;

private:
    void tell(bool on) const
    {
        if (busy_)
            busy_(on);
    }
    const std::function<void(bool)> &busy_;
};

}  // namespace

int make_thumb_for_panels(const QByteArray &source, const QString &file_name, const QString &ext,
                          QByteArray &thumb, int &quality, const QSize &box, int chosen_quality,
                          const std::function<void(bool)> &busy)
{
    // Must be a named variable; a temporary would be destroyed at once and signal the end before
    // the work began.
    PauseScope paused(busy);
    const PictureKind kind = picture_kind(ext);
    ThumbOutcome outcome;
    if (kind == PictureKind::Cursor || kind == PictureKind::AnimatedCursor) {
        // Cursors are read from their file; one that cannot be read leaves
        // the 32 x 32 picture blank.
        outcome = make_thumbnail(read_picture_file(file_name).value, ext, box, chosen_quality);
        if (outcome.factor < 1)
            outcome = blank_cursor_thumbnail(chosen_quality);
    } else {
        outcome = make_thumbnail(source, ext, box, chosen_quality);
    }
    // This can be set on success too, when the metafile goes on blank, so the message does not
    // mean -1 is returned. busy has not yet been told false while it is shown.
    if (outcome.metafile_not_drawn)
        platform::prompter().error(QStringLiteral("Not able to draw metafile:") + file_name);
    quality = chosen_quality;
    // On failure thumb keeps what the caller had in it, while quality has already been changed.
    if (outcome.factor < 1)
        return -1;
    thumb = outcome.jpeg;
    return outcome.factor;
}

}  // namespace viewers
