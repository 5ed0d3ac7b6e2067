/*
 * Reads animated cursors in the RIFF "ACON" format and plays them on widgets. The parsing half
 * locates the chunks, checks header, sequence and rates, and decodes the frames through Qt's ICO
 * reader; input it refuses ends in a SystemError. The playing half, AnimatedCursor, holds the
 * decoded data, a step counter, a single-shot timer and guarded pointers to the attached widgets.
 * Each timeout moves one step on, sets the new cursor on the widgets still alive and starts the
 * timer for that step's own time.
 */
#include "utilities/animated_cursor.h"

#include "utilities/some_utility_functions.h"

#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace utilities {

namespace {

// Limits that keep a damaged file from asking for absurd amounts of memory.
constexpr quint32 max_frames = 1024;
// Steps have their own limit because a sequence may show the same frame many times.
constexpr quint32 max_steps = 65536;
// Display times are in jiffies (1/60 s); keep them between one jiffy and
// one hour.
constexpr quint32 max_jiffies = 60 * 3600;

// Header flag saying that the frames are icon or cursor images rather than raw bitmaps.
constexpr quint32 AF_ICON = 0x1;

[[noreturn]] void fail(const QString &what)
{
    throw SystemError(what);
}

// Reads byte by byte, so neither alignment nor the host's byte order matters. Neither this nor
// le32 checks bounds; callers must do so first.
quint16 le16(const QByteArray &d, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.constData()) + at;
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const QByteArray &d, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.constData()) + at;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

struct Chunk {
    QByteArray id;
    qsizetype start = 0;  // offset of the chunk's data
    qsizetype size = 0;
};

// The chunks between begin and end; a chunk that runs past end is refused.
std::vector<Chunk> read_chunks(const QByteArray &d, qsizetype begin, qsizetype end)
{
    std::vector<Chunk> chunks;
    qsizetype at = begin;
    // Fewer than eight bytes cannot hold an id and a size, so such a remainder is ignored.
    while (end - at >= 8) {
        Chunk c;
        c.id = d.mid(at, 4);
        const quint32 size = le32(d, at + 4);
        c.start = at + 8;
        if (size > quint64(end - c.start))
            fail(QStringLiteral("The animated cursor is damaged (a chunk runs past its end)."));
        c.size = qsizetype(size);
        chunks.push_back(c);
        // A chunk at 12 with 5 bytes of data has them at 20 to 24, and the next one starts at 26.
        // If the padding byte is missing at the very end, at passes end by one and the loop stops.
        at = c.start + c.size + (c.size & 1);  // chunks are padded to even sizes
    }
    return chunks;
}

// One to three bytes left over at the end of the chunk are dropped.
std::vector<quint32> read_words(const QByteArray &d, const Chunk &c)
{
    std::vector<quint32> words;
    for (qsizetype i = 0; i + 4 <= c.size; i += 4)
        words.push_back(le32(d, c.start + i));
    return words;
}

// Rounds to the nearest millisecond: 10 jiffies give 10030 / 60 = 167. A time of 0 is raised to
// one jiffy, 17 ms, so the timer never gets a zero delay.
int jiffies_to_ms(quint32 jiffies)
{
    jiffies = std::clamp<quint32>(jiffies, 1, max_jiffies);
    return int((quint64(jiffies) * 1000 + 30) / 60);
}

}  // namespace

// Chooses the image whose width is nearest to 32, wraps it alone in a new icon file and lets Qt
// decode that. The hot spot is taken from the original directory, as the rebuilt file is marked as
// an icon and has no place for one.
CursorFrame decode_cursor_image(const QByteArray &data)
{
    // ICONDIR: reserved 0, type (1 icon, 2 cursor), count; then 16-byte
    // entries: width, height, colours, reserved, planes or hot-spot x,
    // bit count or hot-spot y, size of the image data, its offset.
    if (data.size() < 6 || le16(data, 0) != 0)
        fail(QStringLiteral("The cursor image is not an icon or cursor file."));
    const quint16 type = le16(data, 2);
    const quint16 count = le16(data, 4);
    if ((type != 1 && type != 2) || count == 0)
        fail(QStringLiteral("The cursor image is not an icon or cursor file."));
    if (6 + qsizetype(count) * 16 > data.size())
        fail(QStringLiteral("The cursor image is damaged (short directory)."));

    int best = 0;
    int best_distance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        // The width is a single byte in which 0 stands for 256.
        int w = static_cast<unsigned char>(data[6 + i * 16]);
        if (w == 0)
            w = 256;
        const int distance = std::abs(w - 32);
        // On a tie the earlier entry stays: with widths 16 and 48, both 16 away, the first is
        // used.
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    const qsizetype entry = 6 + qsizetype(best) * 16;
    const quint32 bytes = le32(data, entry + 8);
    const quint32 offset = le32(data, entry + 12);
    // The offset is tested first, so the subtraction after it cannot wrap below zero.
    if (bytes == 0 || offset > quint64(data.size()) || bytes > quint64(data.size()) - offset)
        fail(QStringLiteral("The cursor image is damaged (image data out of bounds)."));
    const QByteArray image_bytes = data.mid(offset, bytes);

    // A one-entry icon file holding only the chosen image, for the decoder.
    QByteArray single(22, '\0');
    single[2] = 1;  // icon
    single[4] = 1;  // one entry
    // Width, height, colour count and the reserved byte are the same in both file types.
    for (int i = 0; i < 4; ++i)
        single[6 + i] = data[entry + i];
    single[10] = 1;  // planes
    // PNG data has no bitmap header to read the depth from, so it keeps 32. The depth is set anew
    // because a cursor's entry holds the hot spot in that place.
    int bit_count = 32;
    if (image_bytes.size() >= 16 && !image_bytes.startsWith("\x89PNG"))
        bit_count = le16(image_bytes, 14);  // biBitCount of the bitmap header
    single[12] = char(bit_count & 0xFF);
    single[13] = char(bit_count >> 8);
    // Writes size and offset in little-endian order; 22 is the 6-byte header plus one 16-byte
    // entry, where the image data begins.
    for (int i = 0; i < 4; ++i) {
        single[14 + i] = char((bytes >> (8 * i)) & 0xFF);
        single[18 + i] = char((22u >> (8 * i)) & 0xFF);
    }
    single += image_bytes;

    QImage image = QImage::fromData(single, "ICO");
    if (image.isNull())
        fail(QStringLiteral("The cursor image cannot be decoded."));
    image = image.convertToFormat(QImage::Format_ARGB32);

    CursorFrame frame;
    frame.image = image;
    // A hot spot outside the image is pulled to its edge: x = 40 in a 32-pixel image becomes 31.
    // Icons have none, so their middle is used.
    if (type == 2)
        frame.hotspot = QPoint(std::min<int>(le16(data, entry + 4), image.width() - 1),
                               std::min<int>(le16(data, entry + 6), image.height() - 1));
    else
        frame.hotspot = QPoint(image.width() / 2, image.height() / 2);
    return frame;
}

namespace {

// An animated cursor's steps and where its frames lie, none decoded.
struct AniLayout {
    std::vector<Chunk> icons;
    // Holds one frame index per step, and rates_ms one display time per step, so both have the
    // same length.
    std::vector<int> sequence;
    std::vector<int> rates_ms;
};

// Collects the chunks first and interprets them afterwards, so their order in the file does not
// matter. If a header, rate or sequence chunk is repeated, the last one counts, while the icons of
// several frame lists are joined.
AniLayout read_layout(const QByteArray &data)
{
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "ACON")
        fail(QStringLiteral("The file is not an animated cursor."));
    // A RIFF size that claims more than there is stops at the end of the data.
    const qsizetype end = std::min<quint64>(quint64(le32(data, 4)) + 8, quint64(data.size()));

    std::optional<Chunk> anih;
    std::optional<Chunk> rate;
    std::optional<Chunk> seq;
    std::vector<Chunk> icons;
    // The first chunk follows the 12 bytes of RIFF id, size and form type.
    for (const Chunk &c : read_chunks(data, 12, end)) {
        if (c.id == "anih")
            anih = c;
        else if (c.id == "rate")
            rate = c;
        else if (c.id == "seq ")
            seq = c;
        else if (c.id == "LIST" && c.size >= 4 && data.mid(c.start, 4) == "fram") {
            // The four bytes skipped are the list's type, "fram".
            for (const Chunk &f : read_chunks(data, c.start + 4, c.start + c.size))
                if (f.id == "icon")
                    icons.push_back(f);
        }
    }
    // Nine 32-bit fields make 36 bytes; the flags at offset 32 are the last of them.
    if (!anih || anih->size < 36)
        fail(QStringLiteral("The animated cursor has no header."));

    // ANIHEADER: size, frames, steps, width, height, bit count, planes,
    // display rate (jiffies), flags.
    const quint32 header_frames = le32(data, anih->start + 4);
    quint32 steps = le32(data, anih->start + 8);
    const quint32 display_rate = le32(data, anih->start + 28);
    const quint32 flags = le32(data, anih->start + 32);
    if (!(flags & AF_ICON))
        fail(QStringLiteral("The animated cursor holds raw bitmaps, which are not supported."));
    if (icons.empty())
        fail(QStringLiteral("The animated cursor has no frames."));
    // The header's frame count is only checked against the limit; the icons actually found decide
    // how many frames there are.
    if (icons.size() > max_frames || header_frames > max_frames)
        fail(QStringLiteral("The animated cursor has too many frames."));
    if (steps == 0)
        steps = quint32(icons.size());
    if (steps > max_steps)
        fail(QStringLiteral("The animated cursor has too many steps."));

    AniLayout result;
    // Counted before the move below empties icons.
    const int frames = int(icons.size());
    result.icons = std::move(icons);
    if (seq) {
        const std::vector<quint32> words = read_words(data, *seq);
        if (words.size() < steps)
            fail(QStringLiteral("The animated cursor's sequence is too short."));
        // With 3 frames and 4 steps, the words 0, 1, 2, 1 show frame 1 twice. Words beyond the
        // step count are ignored.
        for (quint32 i = 0; i < steps; ++i) {
            if (words[i] >= quint32(frames))
                fail(QStringLiteral("The animated cursor's sequence names a missing frame."));
            result.sequence.push_back(int(words[i]));
        }
    } else {
        // Without a sequence, step i shows frame i, so 5 steps need at least 5 frames; surplus
        // frames are never shown.
        if (steps > quint32(frames))
            fail(QStringLiteral("The animated cursor has more steps than frames."));
        for (quint32 i = 0; i < steps; ++i)
            result.sequence.push_back(int(i));
    }
    if (rate) {
        const std::vector<quint32> words = read_words(data, *rate);
        if (words.size() < steps)
            fail(QStringLiteral("The animated cursor's rates are too short."));
        for (quint32 i = 0; i < steps; ++i)
            result.rates_ms.push_back(jiffies_to_ms(words[i]));
    } else {
        // Without a rate chunk, the header's rate applies to all steps.
        result.rates_ms.assign(steps, jiffies_to_ms(display_rate));
    }
    return result;
}

}  // namespace

AniCursorData parse_animated_cursor(const QByteArray &data)
{
    AniLayout layout = read_layout(data);
    AniCursorData result;
    for (const Chunk &c : layout.icons)
        result.frames.push_back(decode_cursor_image(data.mid(c.start, c.size)));
    result.sequence = std::move(layout.sequence);
    result.rates_ms = std::move(layout.rates_ms);
    return result;
}

// Checks the whole layout but decodes just the frame of the first step, which the sequence may
// place anywhere in the file.
CursorFrame animated_cursor_first_frame(const QByteArray &data)
{
    const AniLayout layout = read_layout(data);
    const Chunk &c = layout.icons[std::size_t(layout.sequence.empty() ? 0 : layout.sequence.front())];
    return decode_cursor_image(data.mid(c.start, c.size));
}

}  // namespace utilities

AnimatedCursor::AnimatedCursor(utilities::AniCursorData data, QObject *parent)
    : QObject(parent), data_(std::move(data))
{
    // These checks let the other methods divide by the step count and index frames and rates
    // without testing again. They read data_, as the parameter has already been moved from.
    if (data_.frames.empty() || data_.sequence.empty()
        || data_.sequence.size() != data_.rates_ms.size())
        throw std::invalid_argument("AnimatedCursor needs at least one frame and one step");
    for (int f : data_.sequence)
        if (f < 0 || f >= frame_count())
            throw std::invalid_argument("AnimatedCursor step names a missing frame");
    // Steps can last different times, so the timer is started afresh for each one.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AnimatedCursor::advance);
}

AnimatedCursor::~AnimatedCursor() = default;

std::unique_ptr<AnimatedCursor> AnimatedCursor::from_data(const QByteArray &data)
{
    return std::make_unique<AnimatedCursor>(utilities::parse_animated_cursor(data));
}

std::unique_ptr<AnimatedCursor> AnimatedCursor::from_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw utilities::SystemError(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw utilities::SystemError(file.errorString());
    return from_data(bytes);
}

QCursor AnimatedCursor::cursor_for_step(int step) const
{
    // The cursors are built at first use and kept, so later steps do no image conversion.
    if (cursors_.empty()) {
        for (const utilities::CursorFrame &f : data_.frames)
            cursors_.emplace_back(QPixmap::fromImage(f.image), f.hotspot.x(), f.hotspot.y());
    }
    const int count = step_count();
    // Adding count brings negative steps into range: with 4 steps, -1 gives (-1 + 4) % 4 = 3.
    const int s = ((step % count) + count) % count;
    return cursors_[size_t(data_.sequence[size_t(s)])];
}

QCursor AnimatedCursor::current_cursor() const
{
    return cursor_for_step(step_);
}

void AnimatedCursor::attach(QWidget *widget)
{
    if (!widget)
        return;
    prune();
    const bool known = std::any_of(widgets_.cbegin(), widgets_.cend(),
                                   [widget](const QPointer<QWidget> &w) { return w == widget; });
    if (!known)
        widgets_.append(widget);
    // A widget that joins late takes the current step at once, in time with the others; schedule
    // leaves a running timer alone.
    widget->setCursor(current_cursor());
    schedule();
}

void AnimatedCursor::detach(QWidget *widget)
{
    // Destroyed widgets go too, so the timer stops once no live one is left. The step counter is
    // kept, and a later attach continues from it.
    widgets_.removeIf([widget](const QPointer<QWidget> &w) { return w.isNull() || w == widget; });
    if (widgets_.isEmpty())
        timer_.stop();
}

void AnimatedCursor::detach_all()
{
    widgets_.clear();
    timer_.stop();
}

int AnimatedCursor::attached_count() const
{
    // Skips destroyed widgets by itself, since a const method cannot prune.
    return int(std::count_if(widgets_.cbegin(), widgets_.cend(),
                             [](const QPointer<QWidget> &w) { return !w.isNull(); }));
}

void AnimatedCursor::advance()
{
    // The step must move before schedule, which times the step now shown: with rates of 100 and
    // 200 ms, step 1 appears after 100 ms and stays for 200.
    step_ = (step_ + 1) % step_count();
    apply();
    timer_.stop();
    schedule();
}

void AnimatedCursor::apply()
{
    // Pruning first means the loop below meets no null pointer.
    prune();
    const QCursor cursor = current_cursor();
    for (const QPointer<QWidget> &w : std::as_const(widgets_))
        w->setCursor(cursor);
}

void AnimatedCursor::schedule()
{
    prune();
    // A cursor with a single step never changes and needs no timer.
    if (widgets_.isEmpty() || step_count() < 2 || timer_.isActive())
        return;
    timer_.start(data_.rates_ms[size_t(step_)]);
}

void AnimatedCursor::prune()
{
    widgets_.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
}

std::unique_ptr<AnimatedCursor> load_animated_cursor(const QString &res_name)
{
    // The resource is read in place; a cursor needs no file on disk here.
    QFile resource(utilities::resource_path(res_name, QStringLiteral("ANICURSOR")));
    if (!resource.open(QIODevice::ReadOnly))
        throw utilities::SystemError(QStringLiteral("The animated cursor ") + res_name
                          + QStringLiteral(" was not found."));
    return AnimatedCursor::from_data(resource.readAll());
}
