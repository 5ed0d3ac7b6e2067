/*
 * Splits a file into pages of 16384 bytes and serves one page as a table to a Qt view. A caller
 * hands over a page through set_page, and data then answers display requests through cell and
 * byte_cell. Both setters reset the model, so attached views read the cells again.
 */
#include "viewers/byte_pages.h"

namespace viewers {

qint64 last_byte_page(qint64 size)
{
    return size / kBytePageSize;
}

QString byte_cell(unsigned char byte, bool hex)
{
    if (hex)
        return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return QString(QChar(byte));
}

QString byte_page_label(qint64 page, qint64 last_page)
{
    return QStringLiteral("Page: [%1]  of total: [%2]").arg(page + 1).arg(last_page + 1);
}

void BytePageModel::set_page(const QByteArray &bytes)
{
    beginResetModel();
    bytes_ = bytes.left(kBytePageSize);
    endResetModel();
}

void BytePageModel::set_hex(bool hex)
{
    beginResetModel();
    hex_ = hex;
    endResetModel();
}

QString BytePageModel::cell(int column, int row) const
{
    const qsizetype i = qsizetype(row) * kByteColumns + column;
    // The column is tested by itself because column 32 of row 0 would give index 32, which is the
    // byte of row 1, column 0.
    if (column < 0 || column >= kByteColumns || row < 0 || i >= bytes_.size())
        return QString();
    return byte_cell(static_cast<unsigned char>(bytes_.at(i)), hex_);
}

int BytePageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kByteRows;
}

int BytePageModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kByteColumns;
}

QVariant BytePageModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cell(index.column(), index.row());
}

}  // namespace viewers
