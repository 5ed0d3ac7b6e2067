#pragma once

// Metafiles written by libUEMF's own writer for the tests: the same drawing
// as an enhanced metafile and as a placeable Windows metafile, 192 x 96
// pixels at 96 dpi, with the colours at the points below.

#include <QByteArray>
#include <QColor>
#include <QPoint>

#include <vector>

namespace test_support {

struct ExpectedPixel {
    const char *what;
    QPoint at;
    QColor color;
};

// White ground; a red rectangle, a blue ellipse, a green triangle, a 2 x 2
// bitmap stretched to 32 x 32, an orange rectangle clipped to a small square
// inside a saved state, a grey rectangle drawn after the state is restored,
// a purple square moved by a world transform (EMF) or window origin (WMF),
// a thick black line, and the text "HI".
QByteArray sample_emf();
QByteArray sample_wmf();

// The points both drawings are checked at.
std::vector<ExpectedPixel> sample_pixels();

// A 96 x 96 enhanced metafile of curved shapes: a yellow pie over the top
// right quarter of a circle, a cyan rounded rectangle, a magenta triangle
// filled from a path, one pixel of a bitmap named from its bottom row, a
// region of two green squares, a red pixel blended at half opacity, and a
// blue rectangle drawn through a y-up mapping.
QByteArray shapes_emf();
std::vector<ExpectedPixel> shapes_pixels();

// The rectangle the text "HI" is drawn in (dark pixels expected inside).
inline constexpr int sample_text_left = 100, sample_text_top = 8, sample_text_right = 150,
                     sample_text_bottom = 36;

}  // namespace test_support
