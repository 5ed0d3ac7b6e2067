/*
 * Converts between the fixed 128-byte record at the end of a file and readable texts. Reading goes
 * from read_id3_tag, which fetches the last bytes, to parse_id3_tag, which trims the texts and
 * looks the genre byte up in id3_genres. Writing goes the other way: make_id3_record fills a blank
 * record, and write_id3_tag puts it over the old tag or after the end. The record is copied as raw
 * bytes in both directions, which works because its members are single bytes without padding.
 */
#include "viewers/id3_tag.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Signed like QFile's sizes and positions, so the subtractions and comparisons below need no
// mixed-sign arithmetic.
constexpr qint64 kTagSize = sizeof(TID3Record);

const QString kNoTag = QStringLiteral("Wrong or no ID3 tag information");

// Blanks and control characters (NUL among them) count as fill.
bool is_fill(unsigned char c)
{
    return c <= 0x20 || c == 0x7f;
}

// A full field has no terminator, so the length is passed explicitly. The bytes '9', '9', NUL,
// blank give from 0 and to 2, hence "99". A field of nothing but fill ends with from equal to to
// and gives an empty string; fill between two words is kept.
QString field_text(const char *field, int size)
{
    const auto *b = reinterpret_cast<const unsigned char *>(field);
    int from = 0;
    int to = size;
    while (from < to && is_fill(b[from]))
        ++from;
    while (to > from && is_fill(b[to - 1]))
        --to;
    return QString::fromLatin1(field + from, to - from);
}

// N comes from the array itself, so a field cannot be overrun by a wrong size. No terminator is
// written: "1999" takes all four bytes of a year, while "99" leaves two blanks behind it.
template <std::size_t N>
void put_field(char (&field)[N], const QString &text)
{
    std::memset(field, ' ', N);
    const QString cut = text.left(int(N));
    for (int i = 0; i < cut.size(); ++i) {
        const char16_t u = cut.at(i).unicode();
        field[i] = u <= 0xff ? char(u) : '?';
    }
}

}  // namespace

const QStringList &id3_genres()
{
    // The position of a name is the byte stored in files, so inserting, removing or reordering
    // entries would change the genre of existing tags. The form also looks names up by their text.
    static const QStringList names = {
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
        "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
        "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
        "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical",
        "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
        "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
        "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
        "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
        "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
        "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk",
        "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock",
        "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
        "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
        "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
        "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
        "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba",
        "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
        "Drum Solo", "Acapella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
        "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat",
        "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
        "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime",
        "Jpop", "Synthpop",
    };
    return names;
}

bool read_id3_tag(const QString &file, Id3Fields &fields)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (size < kTagSize || !f.seek(size - kTagSize))
        return false;
    // A short read gives fewer than 128 bytes, which parse_id3_tag then rejects.
    const QByteArray last = f.read(kTagSize);
    return parse_id3_tag(last.constData(), std::size_t(last.size()), fields);
}

bool parse_id3_tag(const char *bytes, std::size_t size, Id3Fields &fields)
{
    if (size < std::size_t(kTagSize))
        return false;
    TID3Record r;
    // Copies the tail of the buffer: with 1000 bytes the record starts at offset 872.
    std::memcpy(&r, bytes + (size - std::size_t(kTagSize)), sizeof r);

    // A missing tag is still a successful read, told apart by found being false; the return value
    // false means that there were too few bytes to look at.
    if (std::memcmp(r.tag, "TAG", 3) != 0) {
        fields = Id3Fields{false, kNoTag, kNoTag, kNoTag, kNoTag, kNoTag, kNoTag};
        return true;
    }
    fields.found = true;
    fields.title = field_text(r.title, sizeof r.title);
    fields.artist = field_text(r.artist, sizeof r.artist);
    fields.album = field_text(r.album, sizeof r.album);
    fields.year = field_text(r.year, sizeof r.year);
    fields.comment = field_text(r.comment, sizeof r.comment);
    // Byte 32 gives "Classical", while 255 lies past the list and gives "255".
    fields.genre = r.genre < id3_genres().size() ? id3_genres().at(r.genre) : QString::number(r.genre);
    return true;
}

bool write_id3_tag(const TID3Record &tag, const QString &file)
{
    QFile f(file);
    // ReadWrite keeps the existing contents, and ExistingOnly makes a wrong name fail instead of
    // creating a new file.
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    const qint64 size = f.size();
    char last[kTagSize];
    if (size < kTagSize || !f.seek(size - kTagSize) || f.read(last, kTagSize) != kTagSize)
        return false;
    // A 1000-byte file with a tag is overwritten from 872 and keeps its size; without one the
    // record goes to 1000 and the file grows to 1128. The seek that follows is needed in both
    // cases, since reading has moved the position.
    const qint64 at = std::memcmp(last, "TAG", 3) == 0 ? size - kTagSize : size;
    // Flushing here brings a failed buffered write to light, because QFile's close ignores errors
    // from its own flush.
    if (!f.seek(at) || f.write(reinterpret_cast<const char *>(&tag), kTagSize) != kTagSize || !f.flush())
        return false;
    f.close();
    return f.error() == QFileDevice::NoError;
}

void blank_id3_record(TID3Record &tag)
{
    std::memset(&tag, ' ', sizeof tag);
    // The blank fill would leave 0x20 here, which is genre 32 and not an empty value.
    tag.genre = 0;
}

TID3Record make_id3_record(const QString &title, const QString &artist, const QString &album,
                           const QString &year, const QString &comment, const QString &genre)
{
    TID3Record r;
    blank_id3_record(r);
    std::memcpy(r.tag, "TAG", 3);
    put_field(r.title, title);
    put_field(r.artist, artist);
    put_field(r.album, album);
    put_field(r.year, year);
    put_field(r.comment, comment);
    // The comparison is exact, including case. An empty or unknown name gives -1 and so the byte
    // 255.
    const qsizetype index = id3_genres().indexOf(genre);
    r.genre = index >= 0 ? std::uint8_t(index) : 255;
    return r;
}
