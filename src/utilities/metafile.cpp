/*
 * Turns the bytes of a metafile into a picture: the header tells the kind and the size, the size
 * gives the canvas, and a Player draws the records on it. Both kinds go through one shared routine
 * and differ in the base transform and the record loop handed to it. Damaged records and lack of
 * memory become an error text in the result instead of reaching the caller as exceptions.
 */
#include "utilities/metafile.h"

#include "platform/status_text.h"
#include "utilities/metafile_kinds.h"
#include "utilities/metafile_player.h"

#include <algorithm>
#include <new>
#include <optional>

namespace utilities {

using namespace meta;

namespace {

// A new QImage holds undefined pixels, hence the fill. It is null when the memory cannot be had,
// which the caller tests.
QImage blank_picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (!image.isNull())
        image.fill(Qt::white);
    return image;
}

// The canvas for a picture of its own size reduced by reduce's factor.
QSize canvas_for(const QSize &own, const MetafileReduction &reduce, int &factor)
{
    // Factors below 1 count as 1, and no side drops below one pixel: 1000 x 3 reduced by 4 gives
    // 250 x 1.
    factor = reduce ? std::max(1, reduce(own)) : 1;
    return QSize(std::max(own.width() / factor, 1), std::max(own.height() / factor, 1));
}

}  // namespace

MetafilePicture draw_metafile(const QByteArray &bytes, const MetafileReduction &reduce,
                              const std::atomic<bool> *cancel)
{
    MetafilePicture out;
    const Bytes b(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    auto play = [&](QSize own, auto &&base_for, auto &&records) {
        out.size = own;
        const QSize canvas = canvas_for(own, reduce, out.reduced_by);
        out.image = blank_picture(canvas);
        if (out.image.isNull()) {
            out.error = QStringLiteral("Not enough memory for the picture.");
            return;
        }
        // The base transform is made for the reduced canvas, so the records are played with their
        // own coordinates whatever the factor.
        Player player(out.image, base_for(canvas), cancel);
        try {
            records(player);
        } catch (...) {
            // Finishes the player before the handlers below repaint its image, and keeps the count
            // of records reached.
            player.finish();
            out.records = player.records();
            throw;
        }
        player.finish();
        out.drawn = true;
        out.stopped = player.stopped();
        out.records = player.records();
        out.work = player.work();
    };
    try {
        if (is_emf(b)) {
            const platform::Result<EmfHeader> read = read_emf_header(b);
            if (!read) {
                out.error = platform::reason(read);
                return out;
            }
            const EmfHeader &h = read.value;
            play(
                h.size,
                [&](QSize canvas) {
                    // QTransform applies the last call first: a point is moved by the frame's
                    // corner, then scaled. With a frame from 100 to 300 on a canvas 100 wide, x =
                    // 200 becomes 100 x 0.5 = 50.
                    QTransform base;
                    base.scale(canvas.width() / h.device_frame.width(),
                               canvas.height() / h.device_frame.height());
                    base.translate(-h.device_frame.left(), -h.device_frame.top());
                    return base;
                },
                [&](Player &player) { play_emf(b, h, player); });
        } else if (is_wmf(b)) {
            const platform::Result<WmfHeader> read = read_wmf_header(b);
            if (!read) {
                out.error = platform::reason(read);
                return out;
            }
            const WmfHeader &h = read.value;
            play(
                h.size,
                [](QSize canvas) {
                    QTransform base;
                    base.scale(canvas.width(), canvas.height());  // the viewport: the whole picture
                    return base;
                },
                [&](Player &player) { play_wmf(b, h, player); });
        } else {
            out.error = QStringLiteral("The data is not a metafile.");
        }
    } catch (const BadRecord &) {
        out.error = QStringLiteral("The metafile is damaged.");
        // Wipes what was drawn before the damaged record, so no half picture is shown.
        out.image.fill(Qt::white);
        out.drawn = false;
    } catch (const std::bad_alloc &) {
        out.error = QStringLiteral("Not enough memory for the picture.");
        if (!out.image.isNull())
            out.image.fill(Qt::white);
        out.drawn = false;
    }
    return out;
}

}  // namespace utilities
