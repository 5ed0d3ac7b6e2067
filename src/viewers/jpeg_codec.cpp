/*
 * Wraps libjpeg so that its errors become failed results. Each public function puts its state on
 * the heap, installs the error manager, and calls an inner function that does the setjmp and the
 * libjpeg work. A libjpeg error formats its message into the state and jumps back to that setjmp.
 * The public function then destroys the libjpeg object, on success and failure alike, and builds
 * the result. The inner functions therefore return early without cleaning up.
 */
#include "viewers/jpeg_codec.h"

#include "platform/status_text.h"

#include <QPainter>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace viewers {

namespace {

// libjpeg's error manager that jumps back to the caller instead of ending
// the process. A premature end of data counts as an error: a truncated file
// is not shown half grey.
struct JumpingErrors {
    // Must stay the first member: libjpeg knows only a pointer to base, and jump_back casts it
    // back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while the details of the error are at hand, and the function that called setjmp must still be
// running.
void jump_back(j_common_ptr info)
{
    auto *errors = reinterpret_cast<JumpingErrors *>(info->err);
    (*info->err->format_message)(info, errors->text);
    std::longjmp(errors->back, 1);
}

void on_message(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        jump_back(info);
    // Other warnings (extra bytes between markers, ...) and traces are
    // not worth a failure; nothing is printed.
}

void install(JumpingErrors &errors)
{
    // Fills in all the default handlers, format_message among them, so it has to come before the
    // two replacements.
    jpeg_std_error(&errors.base);
    errors.base.error_exit = jump_back;
    errors.base.emit_message = on_message;
    errors.text[0] = 0;
}

// Everything the decoder changes between setjmp and a jump lives here, so
// nothing is left in an indeterminate local after the jump.
struct DecodeState {
    jpeg_decompress_struct info;
    JumpingErrors errors;
    QImage image;
    std::vector<uchar> row;  // one CMYK row
    // Tells the caller whether there is a libjpeg object to destroy; it stays false when creation
    // itself fails.
    bool created = false;
    QString error;
};

// CMYK (Adobe's files store it inverted) to RGB, in place over one row.
void cmyk_row_to_rgb(const uchar *cmyk, uchar *rgb, int width, bool inverted)
{
    for (int x = 0; x < width; ++x) {
        // The formula below works on inverted values, where 255 means no ink; plain values are
        // turned round first. Plain c = 0 and k = 127 become 255 and 128, so red is 255 * 128 /
        // 255 = 128. The products reach at most 65025 and fit an int.
        int c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[3 * x] = uchar(c * k / 255);
        rgb[3 * x + 1] = uchar(m * k / 255);
        rgb[3 * x + 2] = uchar(y * k / 255);
    }
}

// Creates the decoder over data and reads the header. Called after the
// caller's setjmp: an error jumps back there.
void read_header(DecodeState *s, const QByteArray &data)
{
    jpeg_create_decompress(&s->info);
    s->created = true;
    // libjpeg reads straight from these bytes without copying them, so data must stay alive and
    // unchanged until decoding ends.
    jpeg_mem_src(&s->info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    // TRUE makes a stream that holds tables but no image an error.
    jpeg_read_header(&s->info, TRUE);
}

bool decode_into(DecodeState *s, const QByteArray &data, int scale, bool fast)
{
    // setjmp gives 0 on the direct call and 1 after a jump, which can come from any libjpeg call
    // below. The image may be half filled by then and is dropped.
    if (setjmp(s->errors.back)) {
        s->error = QString::fromLatin1(s->errors.text);
        s->image = QImage();
        return false;
    }
    read_header(s, data);
    // Checked on the full size from the header, whatever the scale, and before libjpeg or QImage
    // allocates memory for the pixels.
    if (!picture_size_allowed(s->info.image_width, s->info.image_height)) {
        s->error = QStringLiteral("The picture is too large (%1 x %2 pixels).")
                       .arg(s->info.image_width)
                       .arg(s->info.image_height);
        return false;
    }
    // libjpeg turns YCCK into CMYK but does not convert CMYK to RGB, so four-channel pictures are
    // fetched as CMYK and converted row by row here. Other pictures are requested as RGB directly.
    const bool cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
    s->info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // These settings count only between reading the header and starting the decoder. Sizes are
    // rounded up: a width of 1001 at scale 8 gives 126.
    s->info.scale_num = 1;
    s->info.scale_denom = static_cast<unsigned>(scale);
    if (fast) {
        s->info.dct_method = JDCT_IFAST;
        s->info.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&s->info);
    // The scaled size is final once the decoder has started, so the image is made after that call.
    const int width = int(s->info.output_width);
    const int height = int(s->info.output_height);
    s->image = QImage(width, height, QImage::Format_RGB888);
    if (s->image.isNull()) {
        s->error = QStringLiteral("Not enough memory for the picture.");
        return false;
    }
    if (cmyk) {
        const bool inverted = s->info.saw_Adobe_marker;
        s->row.resize(std::size_t(width) * 4);
        JSAMPROW rows[1] = {s->row.data()};
        while (s->info.output_scanline < s->info.output_height) {
            // Taken before the read, because jpeg_read_scanlines moves output_scanline on to the
            // next row.
            const int line = int(s->info.output_scanline);
            jpeg_read_scanlines(&s->info, rows, 1);
            cmyk_row_to_rgb(s->row.data(), s->image.scanLine(line), width, inverted);
        }
    } else {
        while (s->info.output_scanline < s->info.output_height) {
            // The decoder writes directly into the image. The address is fetched for each row
            // since QImage pads its lines to four bytes, so rows are not simply width * 3 apart.
            JSAMPROW rows[1] = {s->image.scanLine(int(s->info.output_scanline))};
            jpeg_read_scanlines(&s->info, rows, 1);
        }
    }
    // This can still raise an error, which jumps back and discards the finished image too.
    jpeg_finish_decompress(&s->info);
    return true;
}

// Fills header after a successful read and leaves it alone on an error. The pixel limit is not
// tested here, so a size can be reported for a picture that decode_jpeg refuses.
bool header_into(DecodeState *s, const QByteArray &data, JpegHeader &header)
{
    if (setjmp(s->errors.back)) {
        s->error = QString::fromLatin1(s->errors.text);
        return false;
    }
    read_header(s, data);
    header.width = int(s->info.image_width);
    header.height = int(s->info.image_height);
    header.components = s->info.num_components;
    return true;
}

}  // namespace

platform::Result<JpegHeader> read_jpeg_header(const QByteArray &data)
{
    if (data.isEmpty())
        return {{}, platform::failure(QStringLiteral("The JPEG data is empty."))};
    auto s = std::make_unique<DecodeState>();
    install(s->errors);
    // Must be set before the decoder is created, since creation already reports its errors through
    // it.
    s->info.err = &s->errors.base;
    platform::Result<JpegHeader> header;
    if (!header_into(s.get(), data, header.value))
        header = {{}, platform::failure(s->error)};
    if (s->created)
        jpeg_destroy_decompress(&s->info);
    return header;
}

platform::Result<QImage> decode_jpeg(const QByteArray &data, int scale, bool fast)
{
    // Another value falls back to full size: 3 is treated as 1.
    if (scale != 1 && scale != 2 && scale != 4 && scale != 8)
        scale = 1;
    if (data.isEmpty())
        return {{}, platform::failure(QStringLiteral("The JPEG data is empty."))};
    auto s = std::make_unique<DecodeState>();
    install(s->errors);
    s->info.err = &s->errors.base;
    const bool ok = decode_into(s.get(), data, scale, fast);
    if (s->created)
        jpeg_destroy_decompress(&s->info);
    if (!ok)
        return {{}, platform::failure(s->error)};
    return {s->image, {}};
}

namespace {

struct EncodeState {
    jpeg_compress_struct info;
    JumpingErrors errors;
    // With a null buffer and size 0 libjpeg allocates the output itself with malloc, so it is
    // released with free and not with delete.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
    QString error;
};

bool encode_into(EncodeState *s, const QImage &rgb, int quality)
{
    if (setjmp(s->errors.back)) {
        s->error = QString::fromLatin1(s->errors.text);
        return false;
    }
    jpeg_create_compress(&s->info);
    s->created = true;
    jpeg_mem_dest(&s->info, &s->buffer, &s->size);
    s->info.image_width = JDIMENSION(rgb.width());
    s->info.image_height = JDIMENSION(rgb.height());
    s->info.input_components = 3;
    s->info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and so come after it; they also reset the
    // quality, so jpeg_set_quality has to follow. TRUE there limits the quantization values to
    // what baseline JPEG allows.
    jpeg_set_defaults(&s->info);
    jpeg_set_quality(&s->info, quality, TRUE);
    jpeg_start_compress(&s->info, TRUE);
    while (s->info.next_scanline < s->info.image_height) {
        // libjpeg's row type is not const, but compression just reads the row. constScanLine
        // avoids the deep copy that scanLine would make of a shared image.
        JSAMPROW rows[1] = {const_cast<uchar *>(rgb.constScanLine(int(s->info.next_scanline)))};
        jpeg_write_scanlines(&s->info, rows, 1);
    }
    // Writes out the remaining data and sets the final buffer and size, which are valid for the
    // caller only after this.
    jpeg_finish_compress(&s->info);
    return true;
}

}  // namespace

platform::Result<QByteArray> encode_jpeg(const QImage &picture, int quality)
{
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return {{}, platform::failure(QStringLiteral("There is no picture to compress."))};
    // Out-of-range values are clamped: 0 becomes 1 and 150 becomes 100.
    quality = qBound(1, quality, 100);
    QImage rgb = picture.format() == QImage::Format_RGB888 ? picture
                                                           : picture.convertToFormat(QImage::Format_RGB888);
    // Draws the original over white, so half-transparent pixels are blended, and replaces the
    // converted copy made above.
    if (picture.hasAlphaChannel()) {
        // Transparent parts become white, as on a fresh bitmap.
        QImage flat(picture.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        painter.end();
        rgb = flat;
    }
    auto s = std::make_unique<EncodeState>();
    install(s->errors);
    s->info.err = &s->errors.base;
    const bool ok = encode_into(s.get(), rgb, quality);
    if (s->created)
        jpeg_destroy_compress(&s->info);
    platform::Result<QByteArray> out;
    if (!ok)
        out.status = platform::failure(s->error);
    else if (s->buffer)
        out.value = QByteArray(reinterpret_cast<const char *>(s->buffer), qsizetype(s->size));
    // QByteArray has made its own copy by now. After a failure before any allocation the pointer
    // is null, which free accepts.
    std::free(s->buffer);
    return out;
}

}  // namespace viewers
