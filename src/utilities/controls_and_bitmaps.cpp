// Centring controls, fitting pictures, rotating and shrinking bitmaps.
// Every rounding is half-to-even (std::nearbyint in the default mode).

#include "utilities/some_utility_functions.h"

#include <QLabel>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN gives 0 and values outside
// int are held at its limits, because converting them directly would be undefined.
int round_even(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

}  // namespace

namespace utilities {

// The smaller percentage is used for both sides, so the picture keeps its shape. A 200 x 100
// picture in a 100 x 100 box gives 50 and 100 percent; 50 wins and the result is 100 x 50. Smaller
// pictures are enlarged.
QSize fit_size(int picture_width, int picture_height, int box_width, int box_height)
{
    const double horizontal = percent_of(picture_width, box_width);
    const double vertical = percent_of(picture_height, box_height);
    const double ratio = std::min(horizontal, vertical);
    const int height = round_even(picture_height * ratio / 100);
    const int width = round_even(picture_width * ratio / 100);
    return QSize(std::max(width, 0), std::max(height, 0));
}

}  // namespace utilities

// move() works in the parent's coordinates, so container should be the control's parent. A control
// larger than its container goes to 0 and sticks out at the right or bottom.
void center_control(QWidget *control, const QWidget *container)
{
    if (!control || !container)
        return;
    const int top = round_even((container->height() - control->height()) / 2.0);
    const int left = round_even((container->width() - control->width()) / 2.0);
    control->move(std::max(left, 0), std::max(top, 0));
}

void center_control_twin(QWidget *control, const QWidget *container)
{
    center_control(control, container);
}

// b as a percentage of a: 200 and 50 give 25. A zero a gives 0 instead of a division by zero.
double percent_of(int a, int b)
{
    if (a == 0)
        return 0;
    return 100.0 / a * b;
}

void fit_image_in_box(int picture_width, int picture_height, int box_width, int box_height,
                      QLabel *image, bool stretch)
{
    if (!image)
        return;
    image->resize(utilities::fit_size(picture_width, picture_height, box_width, box_height));
    image->setScaledContents(stretch);
    image->update();
}

QImage rotate_bitmap_90(const QImage &source)
{
    if (source.isNull())
        return QImage();
    // Three bytes per pixel, which the copying below counts on.
    const QImage src = source.convertToFormat(QImage::Format_RGB888);
    const int w = src.width();
    const int h = src.height();
    QImage out(h, w, QImage::Format_RGB888);
    if (out.isNull())
        return QImage();
    // Pixel (x, y) goes to row x, column h - 1 - y: a quarter turn clockwise.
    for (int y = 0; y < h; ++y) {
        const uchar *line = src.constScanLine(y);
        const int column = h - 1 - y;
        for (int x = 0; x < w; ++x)
            std::memcpy(out.scanLine(x) + column * 3, line + x * 3, 3);
    }
    return out;
}

// Keeps the top left pixel of each factor x factor block, without averaging. Width 10 with factor
// 3 gives 3 columns, taken from 0, 3 and 6; the remainder is dropped.
QImage shrink_bitmap(const QImage &source, int factor)
{
    if (factor < 1)
        throw std::invalid_argument("shrink_bitmap: the factor must be at least 1");
    // Dividing would leave a side of zero, so the picture comes back unchanged, in its own format.
    if (source.width() < factor || source.height() < factor)
        return source;
    const QImage src = source.convertToFormat(QImage::Format_RGB888);
    const int w = src.width() / factor;
    const int h = src.height() / factor;
    QImage out(w, h, QImage::Format_RGB888);
    if (out.isNull())
        return QImage();
    for (int r = 0; r < h; ++r) {
        const uchar *line = src.constScanLine(r * factor);
        uchar *dest = out.scanLine(r);
        for (int x = 0; x < w; ++x)
            std::memcpy(dest + x * 3, line + size_t(x) * factor * 3, 3);
    }
    return out;
}

qint64 trunc_of_max(double a, double b)
{
    const double m = std::trunc(a > b ? a : b);
    if (std::isnan(m))
        return 0;
    // 2^63 is the first double too large for qint64, hence >= here; -2^63 still fits, hence the
    // strict < below.
    if (m >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (m < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(m);
}
