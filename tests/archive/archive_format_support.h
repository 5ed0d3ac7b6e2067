/*
 * Turns a list of named byte strings into one archive and back. The header holds name lengths,
 * names and packed sizes, and the packed members follow it in the same order, so parse must unpack
 * the header before it can find a member. Header and members share one encoding, handled by packed
 * and unpacked.
 */
#pragma once

// An archive writer and reader written here from the format alone (zlib's
// one-call routines, Qt's SHA-1), to build fixtures and to check what the
// program writes.

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <gtest/gtest.h>
#include <zlib.h>

namespace archive_test {

// Low byte first: 258 becomes 02 01 00 00.
inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

inline quint32 get32(const QByteArray &b, qsizetype at)
{
    // b must hold four bytes from at. The uchar casts keep bytes of 0x80 and above from
    // sign-extending over the higher ones.
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
           | quint32(uchar(b[at + 3])) << 24;
}

inline QByteArray signature(const QString &password)
{
    // The 20-byte digest becomes 40 hex characters, the width parse cuts out.
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
}

// A compressed file: size field and zlib stream.
inline QByteArray packed(const QByteArray &data)
{
    // Room for the worst case; compress2 then lowers len to the bytes written.
    uLongf len = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), Z_DEFAULT_COMPRESSION);
    out.truncate(qsizetype(len));
    return le32(quint32(data.size())) + out;
}

inline QByteArray unpacked(const QByteArray &file, bool *ok)
{
    *ok = false;
    if (file.size() < 4)
        return {};
    const quint32 size = get32(file, 0);
    QByteArray out(qsizetype(size), '\0');
    // Capacity on the way in, bytes written on the way out: a stream shorter than its size field
    // fails the comparison below, a longer one does not fit.
    uLongf out_len = size;
    uLong in_len = uLong(file.size() - 4);
    if (uncompress2(reinterpret_cast<Bytef *>(out.data()), &out_len,
                    reinterpret_cast<const Bytef *>(file.constData() + 4), &in_len) != Z_OK
        || out_len != size)
        return {};
    *ok = true;
    return out;
}

struct Entry {
    QByteArray name;  // stored bytes
    QByteArray data;
};

// The bytes of an archive of entries; magic "ms211" when password is set.
inline QByteArray build(const QList<Entry> &entries, const QString &password, const QString &word = "qorlm")
{
    QByteArray header = le32(quint32(entries.size()));
    QByteArray members;
    for (const Entry &e : entries) {
        const QByteArray member = packed(e.data);
        // The size recorded includes the member's own four-byte size field.
        header += le32(quint32(e.name.size())) + e.name + le32(quint32(member.size()));
        members += member;
    }
    const QByteArray packed_header = packed(header);
    return QByteArray(password.isEmpty() ? "ms111" : "ms211") + signature(password.isEmpty() ? word : password)
           + le32(quint32(packed_header.size())) + packed_header + members;
}

struct Parsed {
    QByteArray magic;
    QByteArray check;
    QList<Entry> entries;
    QList<quint32> packed_sizes;
};

// Reads an archive; a gtest failure for anything that breaks the format.
inline Parsed parse(const QByteArray &file)
{
    Parsed p;
    EXPECT_GE(file.size(), 49);
    // EXPECT_GE does not return, so this stops the fixed-offset reads: 5 magic + 40 check + 4
    // header size = 49.
    if (file.size() < 49)
        return p;
    p.magic = file.left(5);
    p.check = file.mid(5, 40);
    const quint32 header_size = get32(file, 45);
    bool ok = false;
    const QByteArray header = unpacked(file.mid(49, header_size), &ok);
    EXPECT_TRUE(ok) << "header";
    if (!ok)
        return p;
    const quint32 count = get32(header, 0);
    qsizetype at = 4;
    qsizetype member = 49 + header_size;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 len = get32(header, at);
        Entry e;
        e.name = header.mid(at + 4, len);
        // A 3-byte name at offset 4 moves at to 11, its packed size.
        at += 4 + len;
        const quint32 size = get32(header, at);
        at += 4;
        e.data = unpacked(file.mid(member, size), &ok);
        EXPECT_TRUE(ok) << "member " << i;
        member += size;
        p.entries.append(e);
        p.packed_sizes.append(size);
    }
    // Both cursors must land exactly on the end.
    EXPECT_EQ(at, header.size()) << "header length";
    EXPECT_EQ(member, file.size()) << "nothing follows the members";
    return p;
}

}  // namespace archive_test
