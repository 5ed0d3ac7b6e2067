/*
 * Builds small EMF and WMF pictures with libUEMF and lists the colours to expect at chosen points
 * once they are drawn. A builder appends records one after another, finishes the file in a
 * temporary folder and hands back its bytes. The selected brush, clip, mapping and transform carry
 * over from record to record, so the order of the calls decides the picture. The EMF and WMF
 * samples draw the same shapes at the same coordinates, so one pixel list describes both, and a
 * shape moved in one must be moved in the other and in the list. A record that cannot be made or
 * appended throws std::runtime_error.
 */
#include "support/metafile_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <uemf.h>
#include <uwmf.h>

#include <cstring>
#include <stdexcept>

namespace test_support {

namespace {

// Throws when the file cannot be opened, so a test does not go on with empty bytes as if they were
// a picture.
QByteArray read_all(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the written metafile");
    return f.readAll();
}

// An EMF that libUEMF writes into a temporary folder, record by record,
// with the one solid brush the pictures switch between.
class EmfWriter {
public:
    explicit EmfWriter(const QString &name) : path_(dir_.path() + QLatin1Char('/') + name)
    {
        const QByteArray native = path_.toLocal8Bit();
        // Both calls return 0 on success. The handle table is created just when the file could be
        // started, as || stops at the first failure.
        if (emf_start(native.constData(), 4096, 4096, &et_) || emf_htable_create(64, 64, &eht_))
            throw std::runtime_error("libUEMF could not start");
    }
    ~EmfWriter()
    {
        if (et_)
            emf_free(&et_);
        if (eht_)
            emf_htable_free(&eht_);
    }
    // Two copies would free the same track and handle table twice.
    EmfWriter(const EmfWriter &) = delete;
    EmfWriter &operator=(const EmfWriter &) = delete;

    // Takes over rec: the last argument 1 makes emf_append free it once it is copied, so callers
    // must not free or reuse it. A null rec, the sign of a record that could not be built, throws
    // as well.
    void add(char *rec)
    {
        if (!rec || emf_append(reinterpret_cast<U_ENHMETARECORD *>(rec), et_, 1))
            throw std::runtime_error("libUEMF could not add a record");
    }
    static U_RECTL rect(int l, int t, int r, int b) { return rectl_set(point32_set(l, t), point32_set(r, b)); }
    // Pens, fonts and brushes created outside solid() must take their handles from this same
    // table, or their numbers would clash with those of solid().
    EMFHANDLES *handles() { return eht_; }
    // Selects a new solid brush, deleting the one before.
    void solid(uint8_t r, uint8_t g, uint8_t b)
    {
        if (brush_) {
            // The stock white brush is selected first so that the old brush is no longer in use
            // when its delete record is played.
            add(U_EMRSELECTOBJECT_set(U_WHITE_BRUSH));
            // Frees the handle as well as writing the record, so repeated calls do not fill the
            // table.
            add(deleteobject_set(&brush_, eht_));
        }
        add(createbrushindirect_set(&brush_, eht_, logbrush_set(U_BS_SOLID, colorref3_set(r, g, b), 0)));
        add(selectobject_set(brush_, eht_));
    }
    // Ends the file and hands back its bytes.
    QByteArray finish()
    {
        // The end record has to be the last one, and emf_finish completes the file on disk, so
        // reading it back comes after both. No record can be added afterwards.
        add(U_EMREOF_set(0, nullptr, et_));
        if (emf_finish(et_, eht_))
            throw std::runtime_error("libUEMF could not finish");
        return read_all(path_);
    }

private:
    // Declared before path_, which is initialised from it. The folder and the file in it vanish
    // with the writer, which is why finish() returns bytes and not a path.
    QTemporaryDir dir_;
    QString path_;
    EMFTRACK *et_ = nullptr;
    EMFHANDLES *eht_ = nullptr;
    // 0 until the first solid(), which then has nothing to delete.
    uint32_t brush_ = 0;
};

// The 2 x 2 bitmap, bottom row first: yellow, cyan; then magenta, black.
struct SampleDib {
    U_BITMAPINFOHEADER header;
    char px[16];
};

SampleDib sample_dib()
{
    SampleDib d;
    // A row of two 24-bit pixels takes 6 bytes and is padded to 8, so two rows make the 16 bytes
    // of px. A positive height means that the bottom row is stored first.
    d.header = bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 16, 2835, 2835, 0, 0);
    const unsigned char rows[16] = {0, 255, 255, 255, 255, 0, 0, 0,   // yellow, cyan (B, G, R)
                                    255, 0, 255, 0, 0, 0, 0, 0};      // magenta, black
    std::memcpy(d.px, rows, 16);
    return d;
}

}  // namespace

// The points keep clear of edges, where smoothing could change the colour. For example, the bitmap
// is stretched from 2 x 2 to 32 x 32 at (52, 48), so each source pixel covers 16 x 16, and (58,
// 54) lies well inside the top left one, magenta.
std::vector<ExpectedPixel> sample_pixels()
{
    return {
        {"ground", {2, 2}, Qt::white},
        {"rectangle", {20, 20}, QColor(255, 0, 0)},
        {"ellipse", {70, 24}, QColor(0, 0, 255)},
        {"outside the ellipse", {53, 9}, Qt::white},
        {"triangle", {24, 52}, QColor(0, 160, 0)},
        {"bitmap top left", {58, 54}, QColor(255, 0, 255)},
        {"bitmap top right", {82, 54}, QColor(0, 0, 0)},
        {"bitmap bottom left", {58, 76}, QColor(255, 255, 0)},
        {"bitmap bottom right", {82, 76}, QColor(0, 255, 255)},
        {"inside the clip", {12, 88}, QColor(255, 128, 0)},
        {"clipped away", {30, 88}, Qt::white},
        {"after the restore", {44, 88}, QColor(128, 128, 128)},
        {"moved square", {110, 60}, QColor(128, 0, 128)},
        {"where the square would be unmoved", {4, 44}, Qt::white},
        {"thick line", {170, 50}, Qt::black},
        {"below the line", {170, 56}, Qt::white},
    };
}

QByteArray sample_emf()
{
    EmfWriter w(QStringLiteral("sample.emf"));
    // The bounds are inclusive, so 0 to 191 by 0 to 95 is 192 x 96 pixels. The frame is in
    // hundredths of a millimetre: 5080 x 2540 is 2 x 1 inches, hence 96 dpi, and 960 pixels over
    // 254 mm give the same.
    w.add(U_EMRHEADER_set(w.rect(0, 0, 191, 95), w.rect(0, 0, 5080, 2540), nullptr, 0, nullptr, sizel_set(960, 960),
                          sizel_set(254, 254), 0));
    w.add(U_EMRSETMAPMODE_set(U_MM_TEXT));
    w.add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    // Without a pen the shapes have no outline, so just the brush colours show until the black pen
    // is selected for the line.
    w.add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
    w.solid(255, 0, 0);
    w.add(U_EMRRECTANGLE_set(w.rect(8, 8, 40, 40)));
    w.solid(0, 0, 255);
    w.add(U_EMRELLIPSE_set(w.rect(52, 8, 88, 40)));
    w.solid(0, 160, 0);
    const U_POINTL tri[3] = {point32_set(8, 46), point32_set(40, 46), point32_set(24, 62)};
    w.add(U_EMRPOLYGON_set(w.rect(8, 46, 40, 62), 3, tri));
    SampleDib dib = sample_dib();
    PU_BITMAPINFO bmi = bitmapinfo_set(dib.header, nullptr);
    w.add(U_EMRSTRETCHDIBITS_set(w.rect(52, 48, 83, 79), point32_set(52, 48), point32_set(32, 32), point32_set(0, 0),
                                 point32_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY, bmi, 16, dib.px));
    free(bmi);
    w.add(U_EMRSAVEDC_set());
    // The next rectangle spans 0 to 48 across but shows from 8 to 16, so (12, 88) is orange and
    // (30, 88) stays white.
    w.add(U_EMRINTERSECTCLIPRECT_set(w.rect(8, 84, 16, 92)));
    w.solid(255, 128, 0);
    w.add(U_EMRRECTANGLE_set(w.rect(0, 80, 48, 96)));
    // -1 goes back to the latest save, which lifts the clip.
    w.add(U_EMRRESTOREDC_set(-1));
    // A restore also brings back the brush selected at the save, so a new one is selected before
    // drawing on.
    w.solid(128, 128, 128);
    w.add(U_EMRRECTANGLE_set(w.rect(40, 84, 48, 92)));
    w.solid(128, 0, 128);
    // Moves by (100, 50): the square from 0 to 20 lands at 100 to 120 by 50 to 70, around the
    // point (110, 60).
    w.add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 100, 50)));
    w.add(U_EMRRECTANGLE_set(w.rect(0, 0, 20, 20)));
    // With U_MWT_IDENTITY the matrix passed is ignored and the transform reset; without it the
    // line and the text would be moved too.
    w.add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0), U_MWT_IDENTITY));
    uint32_t pen = 0;
    // Four wide, the line at y 50 reaches about two pixels to either side, so (170, 50) is black
    // and (170, 56) is white.
    w.add(createpen_set(&pen, w.handles(), logpen_set(U_PS_SOLID, point32_set(4, 4), colorref3_set(0, 0, 0))));
    w.add(selectobject_set(pen, w.handles()));
    w.add(U_EMRMOVETOEX_set(point32_set(150, 50)));
    w.add(U_EMRLINETO_set(point32_set(190, 50)));
    uint32_t font = 0;
    size_t face_len = 0;
    uint16_t *face = U_Utf8ToUtf16le("DejaVu Sans", 0, &face_len);
    // The negative height asks for a character height of 24 rather than a cell height, and 700 is
    // the bold weight. The face name is copied into lf, so it can be freed at once.
    U_LOGFONT lf = logfont_set(-24, 0, 0, 0, 700, 0, 0, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                               U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, face);
    free(face);
    w.add(extcreatefontindirectw_set(&font, w.handles(), reinterpret_cast<const char *>(&lf), nullptr));
    w.add(selectobject_set(font, w.handles()));
    w.add(U_EMRSETTEXTCOLOR_set(colorref3_set(0, 0, 0)));
    w.add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
    size_t text_len = 0;
    uint16_t *text = U_Utf8ToUtf16le("HI", 0, &text_len);
    uint32_t dx[2] = {20, 10};  // the advance of each character
    char *emrtext = emrtext_set(point32_set(sample_text_left, sample_text_top), U_NUM_STR(text_len), 2, text,
                                U_ETO_NONE, U_RCL_DEF, dx);
    free(text);
    w.add(U_EMREXTTEXTOUTW_set(U_RCL_DEF, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrtext)));
    free(emrtext);
    return w.finish();
}

// The points outside a shape sit within its bounding box where they can, to catch a shape drawn as
// a plain rectangle: (53, 5) is in the box of the rounded rectangle but beyond its corner curve.
std::vector<ExpectedPixel> shapes_pixels()
{
    return {
        {"pie", {34, 14}, QColor(255, 255, 0)},
        {"outside the pie", {14, 34}, Qt::white},
        {"rounded rectangle", {72, 24}, QColor(0, 255, 255)},
        {"rounded corner", {53, 5}, Qt::white},
        {"path", {40, 60}, QColor(255, 0, 255)},
        {"outside the path", {8, 88}, Qt::white},
        {"one bitmap pixel", {65, 55}, QColor(255, 0, 255)},
        {"region, first square", {6, 6}, QColor(0, 128, 0)},
        {"region, between its squares", {10, 6}, QColor(255, 255, 255)},
        {"region, second square", {14, 6}, QColor(0, 128, 0)},
        {"half transparent red", {78, 54}, QColor(255, 127, 127)},
        {"y-up rectangle", {60, 88}, QColor(0, 0, 255)},
        {"above the y-up rectangle", {60, 70}, Qt::white},
    };
}

QByteArray shapes_emf()
{
    EmfWriter w(QStringLiteral("shapes.emf"));
    w.add(U_EMRHEADER_set(w.rect(0, 0, 95, 95), w.rect(0, 0, 2540, 2540), nullptr, 0, nullptr, sizel_set(960, 960),
                          sizel_set(254, 254), 0));
    w.add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
    w.solid(255, 255, 0);
    // The two radials point right and up from the centre (24, 24). Arcs run counterclockwise by
    // default, so the upper right quarter is filled and (14, 34) stays white.
    w.add(U_EMRPIE_set(w.rect(0, 0, 48, 48), point32_set(48, 24), point32_set(24, 0)));
    w.solid(0, 255, 255);
    w.add(U_EMRROUNDRECT_set(w.rect(52, 4, 92, 44), sizel_set(30, 30)));
    w.solid(255, 0, 255);
    w.add(U_EMRBEGINPATH_set());
    w.add(U_EMRMOVETOEX_set(point32_set(4, 52)));
    w.add(U_EMRLINETO_set(point32_set(44, 52)));
    w.add(U_EMRLINETO_set(point32_set(44, 92)));
    // Closes the triangle from (44, 92) back to (4, 52). The point (40, 60) is above that slanted
    // side and (8, 88) below it.
    w.add(U_EMRCLOSEFIGURE_set());
    w.add(U_EMRENDPATH_set());
    w.add(U_EMRFILLPATH_set(w.rect(4, 52, 44, 92)));
    // One pixel of the bitmap, named from its bottom row: its top left.
    SampleDib dib = sample_dib();
    PU_BITMAPINFO bmi = bitmapinfo_set(dib.header, nullptr);
    w.add(U_EMRSTRETCHDIBITS_set(w.rect(60, 50, 69, 59), point32_set(60, 50), point32_set(10, 10), point32_set(0, 1),
                                 point32_set(1, 1), U_DIB_RGB_COLORS, U_SRCCOPY, bmi, 16, dib.px));
    free(bmi);
    // A region of two squares filled with a green brush.
    uint32_t green = 0;
    w.add(createbrushindirect_set(&green, w.handles(), logbrush_set(U_BS_SOLID, colorref3_set(0, 128, 0), 0)));
    U_RECTL pieces[2] = {w.rect(4, 4, 8, 8), w.rect(12, 4, 16, 8)};
    PU_RGNDATA region = rgndata_set(rgndataheader_set(2, w.rect(4, 4, 16, 8)), pieces);
    // The brush is named by its handle and not selected, so the brush that solid() tracks stays
    // the current one.
    w.add(U_EMRFILLRGN_set(w.rect(4, 4, 16, 8), green, region));
    free(region);
    // A red pixel at half opacity (premultiplied), blended over white.
    const char half_red[4] = {0, 0, char(128), char(128)};  // blue, green, red, alpha
    U_BITMAPINFOHEADER alpha_header = bitmapinfoheader_set(1, 1, 1, 32, U_BI_RGB, 4, 2835, 2835, 0, 0);
    PU_BITMAPINFO alpha_bmi = bitmapinfo_set(alpha_header, nullptr);
    // A constant alpha of 255 leaves the pixel's own alpha to decide. Red gives 128 + 255 * 127 /
    // 255 = 255, while green and blue give 0 + 127, hence the expected (255, 127, 127).
    U_BLEND blend{0, 0, 255, U_AC_SRC_ALPHA};
    w.add(U_EMRALPHABLEND_set(w.rect(74, 50, 83, 59), point32_set(74, 50), point32_set(10, 10), point32_set(0, 0),
                              point32_set(1, 1), xform_set(1, 0, 0, 1, 0, 0), colorref3_set(0, 0, 0),
                              U_DIB_RGB_COLORS, blend, alpha_bmi, 4, const_cast<char *>(half_red)));
    free(alpha_bmi);
    w.solid(0, 0, 255);
    w.add(U_EMRSAVEDC_set());
    w.add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    w.add(U_EMRSETWINDOWORGEX_set(point32_set(0, 0)));
    w.add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 100)));
    w.add(U_EMRSETVIEWPORTORGEX_set(point32_set(52, 92)));
    // The negative height turns the y axis up. 100 units map to 40 pixels from (52, 92), so the
    // rectangle of 50 x 25 units covers x 52 to 72 and y 82 to 92: (60, 88) is blue and (60, 70)
    // white.
    w.add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(40, -40)));
    w.add(U_EMRRECTANGLE_set(w.rect(0, 0, 50, 25)));
    w.add(U_EMRRESTOREDC_set(-1));
    return w.finish();
}

// Repeats the picture of sample_emf in WMF records, which take 16-bit coordinates and have no
// world transform.
QByteArray sample_wmf()
{
    QTemporaryDir dir;
    const QByteArray name = (dir.path() + "/sample.wmf").toLocal8Bit();
    WMFTRACK *wt = nullptr;
    WMFHANDLES *wht = nullptr;
    if (wmf_start(name.constData(), 4096, 4096, &wt) || wmf_htable_create(64, 64, &wht))
        throw std::runtime_error("libUEMF could not start");
    // As in EmfWriter::add, the record is freed by the append, so it belongs to the library from
    // here on.
    auto add = [&](char *rec) {
        if (!rec || wmf_append(reinterpret_cast<U_METARECORD *>(rec), wt, 1))
            throw std::runtime_error("libUEMF could not add a record");
    };
    auto rect = [](int l, int t, int r, int b) { return U_RECT16_set(point16_set(l, t), point16_set(r, b)); };
    // In inches: 2 x 1 at 96 units an inch gives the 192 x 96 units set as the window below.
    U_PAIRF *size = U_PAIRF_set(2.0f, 1.0f);
    char *header = U_WMRHEADER_set(size, 96);
    free(size);
    // The header has an append call of its own and must come before the ordinary records.
    if (!header || wmf_header_append(reinterpret_cast<U_METARECORD *>(header), wt, 1))
        throw std::runtime_error("libUEMF could not add the header");
    add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    add(U_WMRSETWINDOWEXT_set(point16_set(192, 96)));
    add(U_WMRSETBKMODE_set(U_TRANSPARENT));
    uint32_t null_pen = 0;
    add(wcreatepenindirect_set(&null_pen, wht, U_PEN_set(U_PS_NULL, 1, colorref3_set(0, 0, 0))));
    add(wselectobject_set(null_pen, wht));
    uint32_t brush = 0;
    auto solid = [&](uint8_t r, uint8_t g, uint8_t b) {
        uint32_t next = 0;
        add(wcreatebrushindirect_set(&next, wht, U_WLOGBRUSH_set(U_BS_SOLID, colorref3_set(r, g, b), 0)));
        // The new brush is selected before the old one is deleted, so the deleted brush is not in
        // use; on the first call brush is 0 and nothing is deleted.
        add(wselectobject_set(next, wht));
        if (brush)
            add(wdeleteobject_set(&brush, wht));
        brush = next;
    };
    solid(255, 0, 0);
    add(U_WMRRECTANGLE_set(rect(8, 8, 40, 40)));
    solid(0, 0, 255);
    add(U_WMRELLIPSE_set(rect(52, 8, 88, 40)));
    solid(0, 160, 0);
    const U_POINT16 tri[3] = {point16_set(8, 46), point16_set(40, 46), point16_set(24, 62)};
    add(U_WMRPOLYGON_set(3, tri));
    SampleDib dib = sample_dib();
    PU_BITMAPINFO bmi = bitmapinfo_set(dib.header, nullptr);
    add(U_WMRSTRETCHDIB_set(point16_set(52, 48), point16_set(32, 32), point16_set(0, 0), point16_set(2, 2),
                            U_DIB_RGB_COLORS, U_SRCCOPY, bmi, 16, dib.px));
    free(bmi);
    add(U_WMRSAVEDC_set());
    add(U_WMRINTERSECTCLIPRECT_set(rect(8, 84, 16, 92)));
    solid(255, 128, 0);
    add(U_WMRRECTANGLE_set(rect(0, 80, 48, 96)));
    add(U_WMRRESTOREDC_set(-1));
    solid(128, 128, 128);
    add(U_WMRRECTANGLE_set(rect(40, 84, 48, 92)));
    solid(128, 0, 128);
    // Moving the window origin to (-100, -50) shifts the output by (100, 50), since x 0 is drawn
    // at 0 - (-100) = 100. The origin is set back after the square so that the line and text stay
    // in place.
    add(U_WMRSETWINDOWORG_set(point16_set(-100, -50)));
    add(U_WMRRECTANGLE_set(rect(0, 0, 20, 20)));
    add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    uint32_t pen = 0;
    add(wcreatepenindirect_set(&pen, wht, U_PEN_set(U_PS_SOLID, 4, colorref3_set(0, 0, 0))));
    add(wselectobject_set(pen, wht));
    add(U_WMRMOVETO_set(point16_set(150, 50)));
    add(U_WMRLINETO_set(point16_set(190, 50)));
    uint32_t font = 0;
    char face[] = "DejaVu Sans";
    U_FONT *uf = U_FONT_set(-24, 0, 0, 0, 700, 0, 0, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                            U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, face);
    add(wcreatefontindirect_set(&font, wht, uf));
    free(uf);
    add(wselectobject_set(font, wht));
    add(U_WMRSETTEXTCOLOR_set(colorref3_set(0, 0, 0)));
    add(U_WMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
    char text[] = "HI";
    add(U_WMRTEXTOUT_set(point16_set(sample_text_left, sample_text_top), text));
    add(U_WMREOF_set());
    // Completes the file, so it has to precede the read below, which in turn must happen before
    // dir goes out of scope and removes it.
    if (wmf_finish(wt))
        throw std::runtime_error("libUEMF could not finish");
    wmf_free(&wt);
    wmf_htable_free(&wht);
    return read_all(dir.path() + "/sample.wmf");
}

}  // namespace test_support
