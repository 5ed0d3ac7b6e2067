// Writes small seed files for every fuzz target, made by the program's own
// writers (containers, compressed files) or by hand (layouts, pictures):
//   make_seeds <folder>   ->  <folder>/<target>/<seed>

#include "fuzz_common.h"

#include "archive/compressed_file.h"
#include "cipher/CXcipher_table.h"
#include "cipher/CXstream.h"
#include "engine/container/container_crypt.h"
#include "engine/container/container_format.h"
#include "engine/container/sfx_layout.h"
#include "viewers/jpeg_codec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Set once in main before the first seed function runs; put builds its paths from it, so nothing
// may be written earlier.
QString g_root;

// Creates the target's folder on demand and replaces a seed of the same name. A file that cannot
// be opened or takes fewer bytes than given ends the whole program with code 1, so a failed run is
// not taken for a full set of seeds.
void put(const QString &target, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(g_root + "/" + target);
    QFile f(g_root + "/" + target + "/" + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

QByteArray bytes_of(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }
QByteArray bytes_of(const std::vector<unsigned char> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
}

// Shifting puts the low byte first whatever the machine's own byte order: 0x0300 is appended as 00
// 03 00 00.
void le32(QByteArray &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void le64(QByteArray &out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A container of file under stored_name, as encryption writes it.
std::string make_container(int cipher_code, bool record, const std::string &stored_name,
                           const std::string &file)
{
    // Each stream is filled, then set back to its beginning, because the next step reads it from
    // the current position. The file passes from source through plain, where the stored name is
    // added, to cipher.
    TCX_memorystream source;
    source.Write(file.data(), file.size());
    source.Seek(0, TCX_seekorigin::soBeginning);
    TCX_memorystream plain;
    container::write_plain_container(stored_name, source, file.size(), plain);
    plain.Seek(0, TCX_seekorigin::soBeginning);
    TCX_memorystream cipher;
    // The password is the one the fuzz targets decrypt with. With another one the payload would
    // decipher to noise and the seeds would hardly reach the code that reads the name and the
    // file.
    container::encrypt_payload(cipher_code, fuzz::password, plain, cipher, plain.Size());
    // The header carries the SHA-1 of the password and, when a record is wanted, that of the plain
    // file; otherwise a filler takes the record's place. The enciphered payload follows directly
    // behind it.
    std::string out = container::make_header_bytes(
        cipher_code, record, container::sha1_hex(fuzz::password),
        record ? container::sha1_hex(file) : std::string(container::record_filler));
    out.append(reinterpret_cast<const char *>(cipher.Memory()), std::size_t(cipher.Size()));
    return out;
}

QByteArray compressed(const QByteArray &data)
{
    return bytes_of(archive::compress_bytes(reinterpret_cast<const unsigned char *>(data.data()),
                                            std::size_t(data.size())));
}

// Red grows with x, green with y, and blue is their exclusive or, so neighbouring pixels differ.
// In a picture 16 wide the last column has red 15 * 255 / 16 = 239. With alpha, opacity grows
// along the diagonal from 0 at the top left corner.
QImage sample_picture(int w, int h, bool alpha)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 255 / w, y * 255 / h, (x ^ y) & 0xFF, alpha ? (x + y) % 256 : 255));
    return image;
}

QByteArray saved(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        std::fprintf(stderr, "make_seeds: Qt cannot write %s\n", format);
        std::exit(1);
    }
    return out;
}

// Icon and cursor files share one directory layout. In a cursor, the two 16-bit fields at bytes 10
// and 12 of the first entry hold the hot spot instead of planes and bit depth. Only that first
// entry is changed, and the array comes by value, so the caller's icon stays an icon.
QByteArray as_cursor(QByteArray ico, int hot_x, int hot_y)
{
    ico[2] = 2;  // type: cursor
    ico[10] = char(hot_x);
    ico[11] = 0;
    ico[12] = char(hot_y);
    ico[13] = 0;
    return ico;
}

// Appends one RIFF chunk. The size field counts the body alone, while an odd body gets a zero byte
// after it so that the next chunk starts at an even place: a body of 5 bytes states 5 and takes 4
// + 4 + 5 + 1 = 14. The id must have at least four characters.
void chunk(QByteArray &out, const char *id, const QByteArray &body)
{
    out.append(id, 4);
    le32(out, std::uint32_t(body.size()));
    out.append(body);
    if (body.size() % 2)
        out.append('\0');
}

QByteArray animated_cursor(const std::vector<QByteArray> &frames, bool with_seq, bool with_rate)
{
    QByteArray anih;
    const std::uint32_t n = std::uint32_t(frames.size());
    // Nine values of four bytes make up the 36 bytes that the first value states. Frames and steps
    // are both n, since a sequence, where there is one, plays each frame once.
    for (std::uint32_t v : {36u, n, n, 32u, 32u, 32u, 1u, 10u, 1u})
        le32(anih, v);
    QByteArray list("fram");
    for (const QByteArray &f : frames)
        chunk(list, "icon", f);
    QByteArray body("ACON");
    chunk(body, "anih", anih);
    if (with_rate) {
        QByteArray rate;
        // Each step gets its own duration, 5, 6 and so on, so a reader that mixes up the steps'
        // rates would give a different result.
        for (std::uint32_t i = 0; i < n; ++i)
            le32(rate, 5 + i);
        chunk(body, "rate", rate);
    }
    if (with_seq) {
        QByteArray seq;
        // The frames play backwards: with two frames the sequence is 1, 0, which differs from the
        // order they are stored in.
        for (std::uint32_t i = 0; i < n; ++i)
            le32(seq, n - 1 - i);
        chunk(body, "seq ", seq);
    }
    chunk(body, "LIST", list);
    QByteArray out("RIFF");
    // The RIFF size covers all that follows it, including the form type, which is why "ACON" was
    // put at the start of body.
    le32(out, std::uint32_t(body.size()));
    out.append(body);
    return out;
}

void container_seeds()
{
    const std::string file = "Hello, world.\nA few bytes of a file to encrypt.\n";
    // Walking the cipher table gives each cipher a pair of seeds, without and with a record, so a
    // cipher added to the table gets its seeds with no change here.
    for (const cipher::CipherRow &row : cipher::cipher_table()) {
        const int code = row.code;
        put("container", QString("cipher%1").arg(code), bytes_of(make_container(code, false, "note.txt", file)));
        // The stored name is a full Windows path with an upper-case extension, which gives the
        // reader's name and extension handling more to do than "note.txt" does.
        put("container", QString("cipher%1-record").arg(code),
            bytes_of(make_container(code, true, "c:\\docs\\report.TXT", file)));
    }
    // A file of no bytes: the payload still holds the stored name, and the record is the SHA-1 of
    // empty input.
    put("container", "empty-file", bytes_of(make_container(1, true, "empty", "")));
}

void sfx_seeds()
{
    const std::string plain = "plain file bytes\n";
    const std::string mvn = make_container(3, true, "inner.txt", "secret text\n");
    QByteArray out("STUB-BYTES");  // stands for the extractor program
    // Taken before anything else is appended, so it is both the stub's length and the offset of
    // the header, here 10. The trailer repeats it, which lets a reader find the header from the
    // end of the file.
    const std::uint64_t stub = std::uint64_t(out.size());
    le32(out, 0);  // not protected
    le32(out, 1);  // holds containers
    le32(out, 0);
    // An unprotected file still carries a digest, that of the default password. No length goes in
    // front of it, unlike the names and files below.
    out.append(bytes_of(container::sha1_hex(std::string(1, sfx_layout::default_password_digit))));
    // The number of entries, which must agree with the list in the loop below.
    le32(out, 2);
    // A name has a 32-bit length before it and a file a 64-bit one. The second entry is a real
    // container named .mvn, because the sfx target deciphers only entries with that extension.
    for (const auto &[name, data] : {std::pair<std::string, std::string>{"a.txt", plain},
                                     std::pair<std::string, std::string>{"b.mvn", mvn}}) {
        le32(out, std::uint32_t(name.size()));
        out.append(bytes_of(name));
        le64(out, data.size());
        out.append(bytes_of(data));
    }
    // The trailer is the last 16 bytes: the header's offset, then the mark. Nothing may be
    // appended after it.
    le64(out, stub);
    le64(out, std::uint64_t(sfx_layout::magic));
    put("sfx", "two-entries", out);
}

void archive_seeds()
{
    // The members cover a Unix path, a Windows path and a file with no bytes at all.
    const std::vector<std::pair<std::string, QByteArray>> members = {
        {"/home/user/a.txt", QByteArray("first member\n")},
        {"c:\\docs\\b.bin", QByteArray(300, 'b')},
        {"sub/c", QByteArray()},
    };
    // The header collects names and packed sizes while the body collects the packed files. No
    // offsets are stored, so both must be filled in the same order; a member's place follows from
    // the sizes before it.
    QByteArray header, body;
    le32(header, std::uint32_t(members.size()));
    for (const auto &[name, data] : members) {
        const QByteArray packed = compressed(data);
        le32(header, std::uint32_t(name.size()));
        header.append(bytes_of(name));
        le32(header, std::uint32_t(packed.size()));
        body.append(packed);
    }
    // The header is compressed as a whole, and the size written ahead of it below is the packed
    // one, which tells where the body begins.
    const QByteArray packed_header = compressed(header);
    for (const char *magic : {"ms111", "ms211"}) {
        QByteArray out(magic);
        out.append(bytes_of(container::sha1_hex("qorlm")));
        le32(out, std::uint32_t(packed_header.size()));
        out.append(packed_header);
        out.append(body);
        put("archive", QString(magic), out);
    }
}

void compressed_seeds()
{
    put("compressed", "empty", compressed(QByteArray()));
    put("compressed", "text", compressed(QByteArray("the quick brown fox jumps over the lazy dog\n").repeated(20)));
    QByteArray mixed;
    // The values go up by 138 modulo 251: 0, 138, 25 and so on. As 251 is prime, they all occur
    // before the row repeats, so this packs quite unlike the repeated sentence above.
    for (int i = 0; i < 2000; ++i)
        mixed.append(char((i * 7919) % 251));
    put("compressed", "mixed", compressed(mixed));
}

void id3_seeds()
{
    // The fields add up to the fixed 128 bytes of an ID3v1 tag: 3 + 30 + 30 + 30 + 4 + 30 + 1. One
    // field is padded with zeros and the others with spaces, as both are met in files.
    QByteArray tag("TAG");
    tag.append(QByteArray("Title").leftJustified(30, ' '));
    tag.append(QByteArray("Artist").leftJustified(30, '\0'));
    tag.append(QByteArray("Album").leftJustified(30, ' '));
    tag.append("1999");
    tag.append(QByteArray("Comment").leftJustified(30, ' '));
    tag.append(char(17));
    // The 64 bytes in front stand for the file's sound, since the tag is looked for at the end.
    // The second seed is the bare tag, with the genre in its last byte, 127, set to 200.
    put("id3", "tag", QByteArray(64, '\x55') + tag);
    QByteArray past_list = tag;
    past_list[127] = char(200);
    put("id3", "genre-past-list", past_list);
}

void picture_seeds()
{
    const QImage photo = sample_picture(24, 16, false);
    put("jpeg", "photo", viewers::encode_jpeg(photo, 75).value);
    // JPEG works in blocks of 8 by 8, so 9 by 13 leaves partly filled blocks at the right and
    // bottom edges. The grey picture after it is just one block with a single component.
    put("jpeg", "odd-size", viewers::encode_jpeg(sample_picture(9, 13, false), 30).value);
    put("jpeg", "grey", viewers::encode_jpeg(sample_picture(8, 8, false).convertToFormat(QImage::Format_Grayscale8), 90).value);

    // The first byte picks the kind: 0 GIF, 1 BMP, 2 ICO, 3 CUR.
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    put("picture", "gif", QByteArray(1, 0) + QByteArray(reinterpret_cast<const char *>(gif), sizeof gif));
    put("picture", "bmp", QByteArray(1, 1) + saved(sample_picture(7, 5, false), "BMP"));
    const QByteArray ico = saved(sample_picture(16, 16, true), "ICO");
    put("picture", "ico", QByteArray(1, 2) + ico);
    put("picture", "cur", QByteArray(1, 3) + as_cursor(ico, 3, 4));

    const QByteArray frame2 = as_cursor(saved(sample_picture(32, 32, true), "ICO"), 16, 16);
    // The first seed has frames of two sizes with different hot spots, plus the rate and sequence
    // chunks; the second has a single icon frame and neither chunk.
    put("ani", "two-frames", animated_cursor({as_cursor(ico, 1, 2), frame2}, true, true));
    put("ani", "plain", animated_cursor({ico}, false, false));
}

void le16(QByteArray &out, std::uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// A placeable Windows metafile and an enhanced metafile, each drawing a
// rectangle.
void metafile_seeds()
{
    QByteArray records;
    // The size is in 16-bit words and includes itself: 4 bytes of size, 2 of function and 8 of
    // coordinates make 14 bytes, or 7 words. The end record below takes 3 in the same way.
    le32(records, 7);  // META_RECTANGLE: size in words, function, bottom, right, top, left
    le16(records, 0x041B);
    for (std::uint16_t v : {40, 60, 10, 10})
        le16(records, v);
    le32(records, 3);  // META_EOF
    le16(records, 0);
    QByteArray header;
    for (std::uint16_t v : {1, 9, 0x0300})
        le16(header, v);
    // The whole size in words, the 18 bytes of this header included: (18 + 20) / 2 = 19. The 7
    // written after it is the largest record, the rectangle; a longer record would need that
    // number raised.
    le32(header, std::uint32_t((18 + records.size()) / 2));
    le16(header, 0);
    le32(header, 7);
    le16(header, 0);
    QByteArray placeable;
    le32(placeable, 0x9AC6CDD7u);
    for (std::uint16_t v : {0, 0, 0, 100, 80, 1440})
        le16(placeable, v);
    le32(placeable, 0);
    std::uint16_t checksum = 0;
    // The checksum is the exclusive or of the ten 16-bit words before it, so it has to come after
    // all the other fields. The casts to an unsigned byte keep a char above 127 from spreading its
    // sign into the upper half.
    for (int i = 0; i < 20; i += 2)
        checksum ^= std::uint16_t(std::uint8_t(placeable[i]) | (std::uint8_t(placeable[i + 1]) << 8));
    le16(placeable, checksum);
    put("metafile", "placeable.wmf", placeable + header + records);
    put("metafile", "plain.wmf", header + records);

    QByteArray emf_records;
    // Enhanced records state their size in bytes, type and size fields included: 4 + 4 + 16 = 24.
    // The end record gives its size of 20 twice, the second time as its last field.
    le32(emf_records, 43);  // EMR_RECTANGLE
    le32(emf_records, 24);
    for (std::uint32_t v : {5u, 5u, 50u, 30u})
        le32(emf_records, v);
    le32(emf_records, 14);  // EMR_EOF
    le32(emf_records, 20);
    le32(emf_records, 0);
    le32(emf_records, 16);
    le32(emf_records, 20);
    QByteArray emf;
    le32(emf, 1);  // EMR_HEADER
    le32(emf, 88);
    for (std::uint32_t v : {0u, 0u, 60u, 40u})  // bounds (pixels)
        le32(emf, v);
    for (std::uint32_t v : {0u, 0u, 1600u, 1000u})  // frame (0.01 mm)
        le32(emf, v);
    le32(emf, 0x464D4520u);
    le32(emf, 0x10000u);
    // The total size and the number of records must match what is appended: 88 + 24 + 20 = 132
    // bytes, and 3 records with the header and the end record counted.
    le32(emf, std::uint32_t(88 + emf_records.size()));
    le32(emf, 3);
    le16(emf, 1);
    le16(emf, 0);
    le32(emf, 0);
    le32(emf, 0);
    le32(emf, 0);
    // The reference device in pixels, then in millimetres, from which a reader can work out the
    // scale of the frame: 1024 / 320 = 3.2 pixels to the millimetre.
    for (std::uint32_t v : {1024u, 768u, 320u, 240u})
        le32(emf, v);
    put("metafile", "rectangle.emf", emf + emf_records);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    // Lets the program run without a display. It must come before the application object, which
    // picks its platform when it is built, and the final 0 keeps a value the caller has already
    // set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    g_root = QString::fromLocal8Bit(argv[1]);
    container_seeds();
    sfx_seeds();
    archive_seeds();
    compressed_seeds();
    id3_seeds();
    picture_seeds();
    metafile_seeds();
    return 0;
}
