#pragma once

// The 128-byte ID3v1 tag at the end of an MP3 file: reading, writing and
// the genre list. Texts are single-byte Latin-1; characters Latin-1 lacks
// are written as "?".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// The record as it lies on disk.
struct TID3Record {
    char tag[3];
    char title[30];
    char artist[30];
    char album[30];
    char year[4];
    char comment[30];
    std::uint8_t genre;
};
static_assert(sizeof(TID3Record) == 128, "the tag is 128 bytes on disk");

// The 148 genre names, indexed by the genre byte.
const QStringList &id3_genres();

// What read_id3_tag hands back. Without a tag every text is
// "Wrong or no ID3 tag information".
struct Id3Fields {
    bool found = false;
    QString title, artist, album, year, genre, comment;
};

// Reads the last 128 bytes of file (opened read-only). false when the file
// cannot be opened or is shorter than 128 bytes; fields are then not to be
// used. Texts lose leading and trailing blanks and control characters
// (NUL included); the genre is its name, or the byte in decimal past the
// list.
bool read_id3_tag(const QString &file, Id3Fields &fields);
// The same from the last 128 bytes of size bytes in memory (a whole file or
// its end); false when there are fewer than 128.
bool parse_id3_tag(const char *bytes, std::size_t size, Id3Fields &fields);

// Writes tag over the file's tag when its last 128 bytes begin with "TAG",
// else after its last byte. false (nothing written) when the file cannot be
// opened for writing, is shorter than 128 bytes, or a write fails.
bool write_id3_tag(const TID3Record &tag, const QString &file);

// Every text field and the tag bytes blank, the genre byte 0.
void blank_id3_record(TID3Record &tag);

// A record "TAG" with the texts cut to their fields (blank-padded, Latin-1)
// and the genre byte of the first name equal to genre, 255 when none is.
TID3Record make_id3_record(const QString &title, const QString &artist, const QString &album,
                           const QString &year, const QString &comment, const QString &genre);
