/*
 * Checks the browser's rule functions against fixed tables and literal texts, then its preview
 * maker against real picture files. The rule tests need only values: an extension and flags become
 * a kind, and that kind is passed on to get the text line or the command states. The preview tests
 * write a picture into a scratch folder, call the maker, and decode the JPEG it returns to compare
 * its size or colour with the reported factor and full size. A counting device and a JPEG with a
 * patched header show that oversized input is refused after little or no reading. No state is
 * shared between tests, so they can run in any order.
 */
#include "browser/browser_rules.h"
#include "browser/preview.h"
#include "cipher/CXcipher_table.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLocale>

#include <atomic>

#include "support/hostile_pictures.h"
#include "support/metafile_fixtures.h"
#include "support/test_dirs.h"

namespace {

using browser::Kind;
using browser::Selection;

// Folder beats extension: ".mp3" with the folder flag gives "Directory " and code -1, not the
// sound kind. An empty extension counts as encrypted only for a file with no_ext_option set. The
// trailing space in "Encrypted " and "Directory " is part of the expected text.
TEST(KindRules, TableOfExtensions)
{
    struct Row {
        const char *ext;
        bool folder;
        bool subfolders;
        bool no_ext_option;
        const char *line;  // kind_line
        int code;
    } rows[] = {
        {".txt", false, false, false, "Text File.", 0},
        {".wav", false, false, false, "Sound File.", 1},   // multimedia and sound: sound wins
        {".mp3", false, false, false, "Sound File.", 1},
        {".avi", false, false, false, "Multimedia File.", 2},
        {".html", false, false, false, "Web File.", 5},
        {".cmp", false, false, false, "Compressed File.", 6},
        {".mvn", false, false, false, "Encrypted File.", 8},
        {".mvo", false, false, false, "Encrypted ", -1},   // no icon, no "File."
        {"", false, false, true, "Encrypted File.", 8},
        {"", false, false, false, "", -1},
        {".jpg", false, false, false, "", -1},              // a picture has no text of its own
        {".xyz", false, false, false, "", -1},
        {"", true, false, false, "Directory ", -1},
        {"", true, true, false, "Directory [Has Subdirectories]", -1},
        {".mp3", true, false, false, "Directory ", -1},
        {"", true, false, true, "Directory ", -1},
    };
    for (const Row &r : rows) {
        // The checks below don't stop the loop, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(r.ext) + (r.folder ? " folder" : " file"));
        const Kind k = browser::kind_of(QString::fromLatin1(r.ext), r.folder, r.subfolders, r.no_ext_option);
        EXPECT_EQ(browser::kind_line(k, r.folder), QString::fromLatin1(r.line));
        EXPECT_EQ(k.code, r.code);
    }
}

// In these rows the outlook flag shows only in sfx_mail, and only for files or several items; with
// nothing selected or a folder it stays off. A ".cmp" name swaps compress for decompress, for a
// file and a folder alike.
TEST(KindRules, CommandTable)
{
    struct Row {
        Selection sel;
        const char *ext;
        bool outlook;
        // select_all, compress, decompress, images, sfx, sfx_mail, contents,
        // desktop_open, folder_info, id3, old_format
        bool want[11];
    } rows[] = {
        {Selection::None, "", true, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Selection::Several, "", false, {0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {Selection::Several, "", true, {0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
        {Selection::File, ".txt", true, {1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0}},
        {Selection::File, ".cmp", false, {1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0}},
        {Selection::File, ".mp3", false, {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0}},
        {Selection::File, ".mvn", false, {1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0}},
        {Selection::File, ".mvo", false, {1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1}},
        {Selection::Folder, "", true, {0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0}},
        {Selection::Folder, ".cmp", true, {0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0}},
        {Selection::Folder, ".mp3", false, {0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0}},
        {Selection::Folder, ".mvo", false, {0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(int(r.sel)) + r.ext);
        const QString ext = QString::fromLatin1(r.ext);
        // Only Selection::Folder is passed on as a folder, so None and Several get the kind of a
        // file with an empty extension. With the last argument false, that empty extension is not
        // taken as encrypted.
        const Kind k = browser::kind_of(ext, r.sel == Selection::Folder, false, false);
        const browser::CommandStates s = browser::command_states(r.sel, ext, k, r.outlook);
        // The order here must follow the columns of want exactly. Every entry is a bool, so a
        // swapped pair would still compile and only show up as wrong columns; "column 3" in a
        // failure is view_selected_images.
        const bool got[11] = {s.select_all_files, s.compress, s.decompress, s.view_selected_images, s.sfx,
                              s.sfx_mail, s.view_contents, s.desktop_open, s.folder_info, s.id3, s.old_format};
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(got[i], r.want[i]) << "column " << i;
    }
}

// An exact half goes to the even neighbour: 512 bytes is 0.5 and gives 0, 1536 is 1.5 and gives 2,
// 2560 is 2.5 and also gives 2. One byte more, 2561, is past the half and gives 3.
TEST(Texts, SizeInKilobytesRoundsHalfToEven)
{
    // bytes is 64 bits wide because the last row, 2 to the power 40, doesn't fit an int; divided
    // by 1024 it is 1,073,741,824.
    struct Row {
        qint64 bytes;
        const char *text;
    } rows[] = {
        {0, "0 KB"},          {511, "0 KB"},         {512, "0 KB"},     {513, "1 KB"},
        {1536, "2 KB"},       {2560, "2 KB"},        {2561, "3 KB"},    {1023, "1 KB"},
        {1024, "1 KB"},       {1024 * 1500, "1,500 KB"},
        {qint64(1) << 40, "1,073,741,824 KB"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(browser::size_kb_text(r.bytes), QString::fromLatin1(r.text)) << r.bytes;
}

TEST(Texts, AttributesAndSelectionCounts)
{
    EXPECT_EQ(browser::attribute_text(false, false), QString());
    // The space after "[Read only]" is there even when nothing follows, which is why the combined
    // text needs no separator of its own.
    EXPECT_EQ(browser::attribute_text(true, false), QStringLiteral("[Read only] "));
    EXPECT_EQ(browser::attribute_text(false, true), QStringLiteral("[Hidden]"));
    EXPECT_EQ(browser::attribute_text(true, true), QStringLiteral("[Read only] [Hidden]"));
    // The files part is left out when both counts are equal. Any difference brings it in, even a
    // smaller file count as in (2, 1), and the word stays "files" for one.
    EXPECT_EQ(browser::several_text(3, 3), QStringLiteral("[3] items selected."));
    EXPECT_EQ(browser::several_text(2, 1234), QStringLiteral("[2] items selected. [1,234] files selected."));
    EXPECT_EQ(browser::several_text(2, 1), QStringLiteral("[2] items selected. [1] files selected."));
}

// The bar can fill the panel less 4, so a panel of 30 has 26 to fill: load 50 gives 13, and load
// 92 gives 23.92, rounded to 24. Halves go to the even number. The colour depends on the load
// alone and turns red from 93, although 92 and 93 have the same width.
TEST(MemoryMeter, WidthColourAndHint)
{
    struct Row {
        qint64 load;
        int panel;
        int width;
        bool red;
    } rows[] = {
        {50, 30, 13, false}, {0, 30, 0, false},   {100, 30, 26, true},  {92, 30, 24, false},
        {93, 30, 24, true},  {99, 30, 26, true},  {25, 14, 2, false},   // 10 / 100 * 25 = 2.5 -> 2
        {35, 14, 4, false},                                            // 3.5 -> 4
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.load);
        const browser::Meter m = browser::memory_meter(r.load, r.panel);
        EXPECT_EQ(m.width, r.width);
        EXPECT_EQ(m.colour, r.red ? QColor(255, 0, 0) : QColor(50, 200, 15));
        EXPECT_EQ(m.hint, QStringLiteral("Memory in use: [") + QString::number(r.load) + QStringLiteral("%]"));
    }
}

TEST(SystemInformation, KilobyteFiguresAndLines)
{
    // A fixed locale keeps the grouping commas the same whatever the machine's own settings are.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Zero gives no digit at all, only the unit with its leading space, unlike size_kb_text, which
    // gives "0 KB".
    EXPECT_EQ(browser::kb_figure(0, en), QStringLiteral(" KB"));
    EXPECT_EQ(browser::kb_figure(1024 * 1234567, en), QStringLiteral("1,234,567 KB"));
    EXPECT_EQ(browser::kb_figure(1536, en), QStringLiteral("2 KB"));
    browser::SystemFigures f;
    f.avail_phys = 2048;
    f.total_phys = 4096;
    f.load = 50;
    f.processor = QStringLiteral("CPU");
    f.platform = QStringLiteral("Linux");
    const QString t = browser::system_information_text(f, en);
    // Lines end in a carriage return alone. Only the start and the end of the text are compared,
    // so lines between them can change without failing here.
    EXPECT_TRUE(t.startsWith(QStringLiteral("Available Physical Memory: 2 KB\rTotal Physical Memory: 4 KB\rMemory in use: 50%\r")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("Processor:CPU\rPlatform: Linux\r")));
}

TEST(EncryptedInformation, CipherLinesAndRecord)
{
    EXPECT_EQ(browser::encrypted_information_text(QStringLiteral("/a/b.mvn"), 6, true),
              QStringLiteral("Encrypted File: \r[/a/b.mvn]\r\rEncryption algorithm is Rijndael\rFile Has Integrity record\r"));
    // Code 9 has no cipher name, so the whole algorithm line is dropped rather than shown without
    // a name.
    EXPECT_EQ(browser::encrypted_information_text(QStringLiteral("/x.mvn"), 9, false),
              QStringLiteral("Encrypted File: \r[/x.mvn]\r\rFile does not have integrity record\r"));
    EXPECT_TRUE(browser::encrypted_information_text(QStringLiteral("/x"), 3, false).contains(QStringLiteral("is 3DES\r")));
    // Walks the cipher table itself, so a row added there is checked here without a new line in
    // this test.
    for (const cipher::CipherRow &row : cipher::cipher_table())
        EXPECT_TRUE(browser::encrypted_information_text(QStringLiteral("/x"), row.code, false)
                        .contains(QStringLiteral("Encryption algorithm is ") + QLatin1String(row.name) + QStringLiteral("\r")))
            << row.name;
}

// The factor is a whole number from 1 to 10 in these cases. A picture that fits is left at 1 and
// not enlarged, 660 across a box of 220 gives 3, and 25 times the box width stops at 10. An empty
// box gives 1, so there is no division by zero.
TEST(Preview, ShrinkFactor)
{
    EXPECT_EQ(browser::preview_factor(2000, 1500, 220, 123), 10);
    EXPECT_EQ(browser::preview_factor(220, 123, 220, 123), 1);
    EXPECT_EQ(browser::preview_factor(100, 50, 220, 123), 1);
    EXPECT_EQ(browser::preview_factor(220 * 25, 10, 220, 123), 10);
    EXPECT_EQ(browser::preview_factor(660, 100, 220, 123), 3);
    EXPECT_EQ(browser::preview_factor(500, 500, 0, 0), 1);
}

TEST(Preview, MakesAJpegAndKeepsTheFullSize)
{
    test_support::ScratchDir d;
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(d.file(QStringLiteral("a.jpg")), "JPG"));
    QByteArray jpeg;
    // Height comes before width in the call below. Both are ints, so swapping them would compile;
    // the unequal 600 and 800 make a swap visible.
    int h = 0, w = 0;
    EXPECT_EQ(browser::make_thumb_for_preview(d.file(QStringLiteral("a.jpg")), jpeg, h, w, QSize(220, 123)), 4);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(w, 800);
    QImage back;
    ASSERT_TRUE(back.loadFromData(jpeg, "JPG"));
    // 800 x 600 divided by the factor 4. The preview is 150 high in a box of 123, so callers can't
    // count on it fitting the box.
    EXPECT_EQ(back.size(), QSize(200, 150));
    // A ".gif" that is no GIF, and a file that is not there, give -1.
    d.write(QStringLiteral("bad.gif"), "not a picture");
    EXPECT_EQ(browser::make_thumb_for_preview(d.file(QStringLiteral("bad.gif")), jpeg, h, w, QSize(220, 123)), -1);
    EXPECT_EQ(browser::make_thumb_for_preview(d.file(QStringLiteral("none.jpg")), jpeg, h, w, QSize(220, 123)), -1);
}

TEST(Preview, MetafilesAreDrawnOrGoOnBlank)
{
    test_support::ScratchDir d;
    QByteArray undrawable = test_support::sample_wmf();
    undrawable.chop(6);  // the end record, replaced by one longer than the file
    // The length 6 is needed because the bytes contain zeros; without it the array would end after
    // the first two. The first four bytes are the record's size in 16-bit words, low byte first:
    // 65535 words, far more than the file holds.
    undrawable.append(QByteArray("\xff\xff\x00\x00\x1b\x04", 6));
    // Two kinds of failure are kept apart. A metafile that is recognised but can't be drawn still
    // gives a factor and a white preview with not_drawn set, while data that is no metafile gives
    // -1.
    const struct {
        const char *name;
        QByteArray bytes;
        int factor;
        bool not_drawn;
        QRgb at_rectangle;
    } cases[] = {
        {"drawing.emf", test_support::sample_emf(), 1, false, qRgb(255, 0, 0)},
        {"drawing.wmf", test_support::sample_wmf(), 1, false, qRgb(255, 0, 0)},
        {"undrawable.wmf", undrawable, 1, true, qRgb(255, 255, 255)},
        {"garbage.emf", QByteArray("not a metafile"), -1, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray jpeg;
        int h = 0, w = 0;
        bool not_drawn = false;
        EXPECT_EQ(browser::make_thumb_for_preview(d.write(QString::fromLatin1(c.name), c.bytes), jpeg, h, w,
                                                  QSize(220, 123), &not_drawn),
                  c.factor);
        EXPECT_EQ(not_drawn, c.not_drawn);
        // With no preview made there is no size or JPEG to check.
        if (c.factor < 0)
            continue;
        EXPECT_EQ(w, 192);
        EXPECT_EQ(h, 96);
        QImage back;
        ASSERT_TRUE(back.loadFromData(jpeg, "JPG"));
        // The factor is 1 here, so point (20, 20) of the preview is the same point of the drawing.
        // The colour is compared with a tolerance of 40 over the three channels because JPEG
        // changes values slightly.
        const QColor got = back.pixelColor(20, 20);
        EXPECT_LT(std::abs(got.red() - qRed(c.at_rectangle)) + std::abs(got.green() - qGreen(c.at_rectangle)) +
                      std::abs(got.blue() - qBlue(c.at_rectangle)),
                  40);
    }
}

// Hostile metafiles through the preview: drawn at the preview's size (the
// full size is only reported), and a drawing no longer wanted stops.
TEST(Preview, HostileMetafilesAreDrawnAtThePreviewsSize)
{
    test_support::ScratchDir d;
    for (const test_support::HostileMetafile &c : test_support::hostile_metafiles()) {
        SCOPED_TRACE(c.name);
        const QString path = d.write(QString::fromLatin1(c.name), c.bytes);
        QByteArray jpeg;
        int h = 0, w = 0;
        bool not_drawn = false;
        // A failure here ends the whole test, so the metafiles after it are not tried. The factor
        // 10 is what makes the decoded preview side / 10 while h and w still report the full side.
        ASSERT_EQ(browser::make_thumb_for_preview(path, jpeg, h, w, QSize(220, 123), &not_drawn), 10);
        EXPECT_FALSE(not_drawn);
        EXPECT_EQ(QSize(w, h), QSize(c.side, c.side));
        EXPECT_EQ(QImage::fromData(jpeg, "JPG").size(), QSize(c.side / 10, c.side / 10));

        // Cancelled before it starts: still a preview, blank.
        const std::atomic<bool> cancel{true};
        ASSERT_EQ(browser::make_thumb_for_preview(path, jpeg, h, w, QSize(220, 123), &not_drawn, &cancel), 10);
        // side / 40 is a quarter of the way into a preview of side / 10. Blank is tested as at
        // least 250 instead of 255 to leave room for JPEG rounding.
        EXPECT_GE(qGray(QImage::fromData(jpeg, "JPG").pixel(c.side / 40, c.side / 40)), 250);
    }
}

// A device that counts the bytes read through it.
class CountingDevice : public QIODevice {
public:
    // The inner device must already be open for reading and must outlive this one, which keeps
    // only a reference. This device buffers like any QIODevice, so the count includes what is read
    // ahead, not just what the caller asked for.
    explicit CountingDevice(QIODevice &inner) : inner_(inner) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return inner_.size(); }
    // The base class must seek too, so that its position and buffer match the inner device; moving
    // only the inner one would return stale bytes.
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && inner_.seek(pos); }
    qint64 bytes_read = 0;

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = inner_.read(data, max);
        // An error (-1) or an end of data (0) is passed on but not added, so it can't lower the
        // count.
        if (n > 0)
            bytes_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &inner_;
};

// A small JPEG whose frame header declares width x height.
QByteArray jpeg_declaring(int width, int height)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG");
    // FF C0 marks the frame header. After the marker come two length bytes and one for precision,
    // so height starts at offset 5 and width at 7, each high byte first: 30000 is 0x7530, stored
    // as 0x75, 0x30. The picture data stays that of a 16 x 16 image.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// path grown to size bytes without writing them (a sparse file).
bool grow_sparse(const QString &path, qint64 size)
{
    QFile f(path);
    // ReadWrite keeps the header already in the file; opening it WriteOnly would empty it first.
    return f.open(QIODevice::ReadWrite) && f.resize(size);
}

TEST(Preview, RefusesHugeFilesAndPicturesBeforeReadingThem)
{
    test_support::ScratchDir d;
    const struct {
        const char *name;
        QByteArray head;
        qint64 size;
    } cases[] = {
        // Far above the byte cap: nothing is read.
        {"x.JPG", jpeg_declaring(16, 16), qint64(2) << 30},
        {"just_over.jpg", jpeg_declaring(16, 16), browser::max_preview_file_bytes + 1},
        // Within the byte cap, but the header declares too many pixels.
        {"wide.jpg", jpeg_declaring(30000, 30000), qint64(40) << 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.head.isEmpty());
        const QString path = d.write(QString::fromLatin1(c.name), c.head);
        ASSERT_TRUE(grow_sparse(path, c.size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        CountingDevice counted(f);
        // Starts with old content to prove that a refusal clears the output instead of leaving an
        // earlier preview in it.
        QByteArray jpeg("old");
        int h = -7, w = -7;
        EXPECT_EQ(browser::make_thumb_for_preview(counted, QStringLiteral(".jpg"), jpeg, h, w, QSize(220, 123)), -1);
        // One mebibyte leaves room to read the header, which the 30000 x 30000 case needs, but not
        // the file's body.
        EXPECT_LE(counted.bytes_read, qint64(1) << 20);
        EXPECT_TRUE(jpeg.isEmpty());
        EXPECT_EQ(browser::make_thumb_for_preview(path, jpeg, h, w, QSize(220, 123)), -1);
    }
    // The same small picture, under the cap, is previewed.
    const QString small = d.write(QStringLiteral("small.jpg"), jpeg_declaring(16, 16));
    QByteArray jpeg;
    int h = 0, w = 0;
    EXPECT_EQ(browser::make_thumb_for_preview(small, jpeg, h, w, QSize(220, 123)), 1);
    EXPECT_EQ(QSize(w, h), QSize(16, 16));
    EXPECT_FALSE(jpeg.isEmpty());
}

TEST(Paths, LinuxPathSteps)
{
    // A folder path may come with or without its last slash, and the answer has one either way.
    // The root has no parent, hence the empty result and the disabled up command.
    EXPECT_EQ(browser::parent_folder(QStringLiteral("/home/me/")), QStringLiteral("/home/"));
    EXPECT_EQ(browser::parent_folder(QStringLiteral("/home/")), QStringLiteral("/"));
    EXPECT_EQ(browser::parent_folder(QStringLiteral("/home")), QStringLiteral("/"));
    EXPECT_EQ(browser::parent_folder(QStringLiteral("/")), QString());
    EXPECT_FALSE(browser::up_enabled(QStringLiteral("/")));
    EXPECT_TRUE(browser::up_enabled(QStringLiteral("/a/")));
    EXPECT_EQ(browser::with_slash(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(browser::with_slash(QStringLiteral("/a/")), QStringLiteral("/a/"));
    EXPECT_EQ(browser::item_name(QStringLiteral("/a/b.txt")), QStringLiteral("b.txt"));
    EXPECT_EQ(browser::item_name(QStringLiteral("/a/b/")), QStringLiteral("b"));
    EXPECT_EQ(browser::item_name(QStringLiteral("/")), QStringLiteral("/"));

    test_support::ScratchDir d;
    d.write(QStringLiteral("x.txt"), "x");
    // A file leads to the folder holding it and a folder to itself with the slash added. A
    // relative path gives an empty string, so callers must be ready for no folder.
    EXPECT_EQ(browser::folder_to_show(d.file(QStringLiteral("x.txt"))), d.path());
    EXPECT_EQ(browser::folder_to_show(d.path().chopped(1)), d.path());
    EXPECT_EQ(browser::folder_to_show(QStringLiteral("/x.txt")), QStringLiteral("/"));
    EXPECT_EQ(browser::folder_to_show(QStringLiteral("relative/x")), QString());
}

TEST(Paths, ShortenKeepsTheLastFolder)
{
    // Counting characters as the width keeps fonts out of the test and makes the limits easy to
    // follow.
    const auto width = [](const QString &t) { return int(t.size()); };
    const QString p = QStringLiteral("/home/someone/projects/morvane/");
    EXPECT_EQ(browser::shorten_path(p, 100, width), p);
    // The full path is 31 wide. Dropping only "home" leaves 30, still over 25, and dropping
    // "someone" too leaves 22, which fits. The last part is never dropped: at a limit of 3 the
    // result is still 13 wide.
    EXPECT_EQ(browser::shorten_path(p, 25, width), QStringLiteral("/.../projects/morvane/"));
    EXPECT_EQ(browser::shorten_path(p, 14, width), QStringLiteral("/.../morvane/"));
    EXPECT_EQ(browser::shorten_path(p, 3, width), QStringLiteral("/.../morvane/"));
    EXPECT_EQ(browser::shorten_path(QStringLiteral("/a/b.txt"), 5, width), QStringLiteral("/.../b.txt"));
}

}  // namespace
