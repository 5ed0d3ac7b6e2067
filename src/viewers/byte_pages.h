#pragma once

// Pages of a file's bytes as the byte viewer shows them: a grid of 32
// columns and 512 rows, one byte per cell, as a character or as two
// hexadecimal digits.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>

namespace viewers {

constexpr int kByteColumns = 32;
constexpr int kByteRows = 512;
constexpr int kBytePageSize = kByteColumns * kByteRows;

// The number of the last page (from 0) of a file of size bytes: size div
// page size, so a file of exactly one page has an empty second page.
qint64 last_byte_page(qint64 size);

// One cell: two upper-case hexadecimal digits, or the byte as a character.
QString byte_cell(unsigned char byte, bool hex);

// "Page: [n]  of total: [m]" for page and last_page counted from 0.
QString byte_page_label(qint64 page, qint64 last_page);

// The grid's cells over one page of bytes; cells past the bytes are empty.
class BytePageModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void set_page(const QByteArray &bytes);
    void set_hex(bool hex);
    bool hex() const { return hex_; }
    // The cell's text, by column and row.
    QString cell(int column, int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QByteArray bytes_;
    bool hex_ = false;
};

}  // namespace viewers
