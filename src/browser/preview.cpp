/*
 * Turns a picture into a JPEG on white, shrunk by a whole factor, and does so on a pool thread for
 * a receiver. request() hands the worker a file name, a cancel flag and an id; the worker calls
 * make_thumb_for_preview and queues the result to deliver(), which emits made(). The worker
 * reaches the maker only through Shared, under its mutex, since the maker may be gone by then. The
 * flag stops work early, and the id refuses a result that was already queued.
 */
#include "browser/preview.h"

#include "browser/browser_rules.h"
#include "utilities/metafile.h"
#include "utilities/picture_limits.h"
#include "utilities/some_utility_functions.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMetaObject>
#include <QThreadPool>

#include <mutex>

namespace browser {

namespace {

bool is_cursor_ext(const QString &ext)
{
    return ext == QLatin1String(".cur") || ext == QLatin1String(".ani");
}

bool is_metafile_ext(const QString &ext)
{
    return ext == QLatin1String(".wmf") || ext == QLatin1String(".emf");
}

}  // namespace

int make_thumb_for_preview(const QString &file_name, QByteArray &jpeg, int &height, int &width,
                           const QSize &pane_size, bool *metafile_not_drawn, const std::atomic<bool> *cancel)
{
    jpeg.clear();
    if (metafile_not_drawn)
        *metafile_not_drawn = false;
    QFile f(file_name);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The extension is lowered here because the overload below compares it with lower-case names.
    return make_thumb_for_preview(f, utilities::ascii_lower(utilities::extract_file_ext(file_name)), jpeg, height,
                                  width, pane_size, metafile_not_drawn, cancel);
}

int make_thumb_for_preview(QIODevice &source, const QString &ext, QByteArray &jpeg, int &height, int &width,
                           const QSize &pane_size, bool *metafile_not_drawn, const std::atomic<bool> *cancel)
{
    jpeg.clear();
    if (metafile_not_drawn)
        *metafile_not_drawn = false;
    const bool cursor = is_cursor_ext(ext);
    if ((!cursor && !is_image_file(ext)) || source.size() > max_preview_file_bytes)
        return -1;

    QImage b;
    QSize full;  // the picture's own size when b is already shrunk
    int factor = 1;
    if (is_metafile_ext(ext)) {
        // Drawn by our reader at the preview's size; one whose records fail
        // goes on blank.
        const utilities::MetafilePicture m = utilities::draw_metafile(
            source.read(max_preview_file_bytes),
            [&pane_size](const QSize &own) {
                // The factor comes from the metafile's own size, so it is drawn small at once;
                // full then holds that size and the later shrink is skipped.
                return preview_factor(own.width(), own.height(), pane_size.width(), pane_size.height());
            },
            cancel);
        if (!m.drawn && metafile_not_drawn)
            *metafile_not_drawn = true;
        if (!m.read())
            return -1;
        b = m.image;
        full = m.size;
        factor = m.reduced_by;
    } else {
        // The header first: a picture above the decoders' cap is not decoded.
        QImageReader reader(&source);
        reader.setDecideFormatFromContent(true);
        const QSize declared = reader.size();
        if (declared.isValid() && !utilities::picture_size_allowed(declared.width(), declared.height()))
            return -1;
        b = reader.read();
    }
    // Catches a picture whose header gave no valid size and so passed the check above.
    if (!b.isNull() && full.isEmpty() && !utilities::picture_size_allowed(b.width(), b.height()))
        return -1;
    if (cursor) {
        // A cursor that cannot be read still gives its blank 32 x 32 square.
        QImage c = b;
        b = QImage(32, 32, QImage::Format_ARGB32);
        b.fill(Qt::transparent);
        if (!c.isNull())
            b = c.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
    }
    if (b.isNull())
        return -1;

    if (full.isEmpty()) {
        // Without a factor above 1 the picture keeps its size, while full records the size before
        // any shrinking.
        factor = preview_factor(b.width(), b.height(), pane_size.width(), pane_size.height());
        full = b.size();
        if (factor > 1)
            b = shrink_bitmap(b, factor);
    }
    width = full.width();
    height = full.height();

    // A picture with transparency is shown on white.
    QImage rgb(b.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QImage src = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < rgb.height(); ++y) {
            auto *out = reinterpret_cast<QRgb *>(rgb.scanLine(y));
            const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb p = in[x];
                const int a = qAlpha(p);
                // The colours are premultiplied, so laying them on white only adds 255 - a.
                // Half-transparent red (a 128, red 128, green 0) gives red 255 and green 127. No
                // sum passes 255, as no premultiplied colour exceeds its alpha.
                out[x] = qRgb(qRed(p) + (255 - a), qGreen(p) + (255 - a), qBlue(p) + (255 - a));
            }
        }
    }
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    if (!writer.write(rgb)) {
        jpeg.clear();
        return -1;
    }
    return factor;
}

struct PreviewMaker::Shared {
    std::mutex mutex;
    PreviewMaker *receiver = nullptr;  // cleared when the maker goes
};

PreviewMaker::PreviewMaker(QObject *parent) : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->receiver = this;
}

PreviewMaker::~PreviewMaker()
{
    drop();
    // Waits for a worker that is just posting; one that finishes later finds no receiver. Workers
    // hold their own reference to Shared, so the mutex outlives the maker.
    std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
}

void PreviewMaker::request(const QString &file_name, const QSize &pane_size)
{
    drop();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    pending_ = true;
    const quint64 id = ++id_;
    // The worker captures copies and shared pointers, not this.
    QThreadPool::globalInstance()->start([shared = shared_, cancel = cancel_, id, file_name, pane_size] {
        PreviewResult r;
        r.file_name = file_name;
        r.factor = make_thumb_for_preview(file_name, r.jpeg, r.height, r.width, pane_size,
                                          &r.metafile_not_drawn, cancel.get());
        // The lock is held through the post, so the receiver cannot be destroyed between the test
        // and the call.
        std::lock_guard lock(shared->mutex);
        if (shared->receiver && !cancel->load())
            QMetaObject::invokeMethod(
                shared->receiver, [receiver = shared->receiver, id, r] { receiver->deliver(id, r); },
                Qt::QueuedConnection);
    });
}

void PreviewMaker::drop()
{
    if (cancel_)
        cancel_->store(true);
    cancel_.reset();
    pending_ = false;
    // Cancelling cannot recall a result already queued, but the new id makes deliver() refuse it:
    // a result posted with id 2 arrives when id_ is 3.
    ++id_;
}

void PreviewMaker::deliver(quint64 id, const PreviewResult &result)
{
    if (id != id_ || !pending_)
        return;
    pending_ = false;
    cancel_.reset();
    emit made(result);
}

}  // namespace browser
