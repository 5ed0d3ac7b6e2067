#include "utilities/metafile.h"

#include "utilities/metafile_kinds.h"
#include "utilities/metafile_player.h"

#include <new>
#include <optional>

namespace utilities {

using namespace meta;

namespace {

QImage blank_picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (!image.isNull())
        image.fill(Qt::white);
    return image;
}

}  // namespace

MetafilePicture draw_metafile(const QByteArray &bytes)
{
    MetafilePicture out;
    const Bytes b(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    try {
        if (is_emf(b)) {
            const std::optional<EmfHeader> h = read_emf_header(b, out.error);
            if (!h)
                return out;
            out.image = blank_picture(h->size);
            if (out.image.isNull()) {
                out.error = QStringLiteral("Not enough memory for the picture.");
                return out;
            }
            QImage drawing = out.image;
            QTransform base;
            base.scale(h->size.width() / h->device_frame.width(), h->size.height() / h->device_frame.height());
            base.translate(-h->device_frame.left(), -h->device_frame.top());
            Player player(drawing, base);
            play_emf(b, *h, player);
            player.finish();
            out.image = drawing;
            out.drawn = true;
        } else if (is_wmf(b)) {
            const std::optional<WmfHeader> h = read_wmf_header(b, out.error);
            if (!h)
                return out;
            out.image = blank_picture(h->size);
            if (out.image.isNull()) {
                out.error = QStringLiteral("Not enough memory for the picture.");
                return out;
            }
            QImage drawing = out.image.copy();
            QTransform base;
            base.scale(h->size.width(), h->size.height());  // the viewport: the whole picture
            Player player(drawing, base);
            play_wmf(b, *h, player);
            player.finish();
            out.image = drawing;
            out.drawn = true;
        } else {
            out.error = QStringLiteral("The data is not a metafile.");
        }
    } catch (const BadRecord &) {
        out.error = QStringLiteral("The metafile is damaged.");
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
