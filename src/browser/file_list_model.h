#pragma once

#include "browser/browser_rules.h"
#include "browser/folder_listing.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QPixmap>

#include <functional>
#include <vector>

namespace browser {

// The file list's model: the items of one folder, read at once, in the
// order of sort_type and sort_ascending.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Size, Type, Modified, ColumnCount };

    explicit FileListModel(QObject *parent = nullptr);

    // Reads folder (ending with "/") and sorts it; false when it cannot be
    // read (the list is then empty).
    bool load(const QString &folder, const ListingOptions &options);
    // Shows a folder read elsewhere (sorted by sort_column and
    // sort_ascending).
    void take(Listing &&listing);
    // Shows the places of "Computer" (folder() is then empty); they are
    // opened, not selected.
    void show_places(const QVector<Place> &places);
    bool shows_places() const { return !place_paths_.isEmpty(); }
    int sort_column() const { return column_; }
    bool sort_ascending() const { return ascending_; }
    // Sorts again by column; selections and persistent indexes follow.
    void sort_by(int column, bool ascending);
    // The order of items by column: the old row of each new row. Safe on
    // any thread.
    static std::vector<int> order_of(const QVector<ListItem> &items, int column, bool ascending);
    // Puts the items into order (order_of on items()); gives the new row
    // of each old row.
    std::vector<int> apply_order(const std::vector<int> &order, int column, bool ascending);
    const QString &folder() const { return folder_; }
    const QVector<ListItem> &items() const { return items_; }
    const ListItem &item(int row) const { return items_[row]; }
    QString path(int row) const;
    // The row of the item named name, -1 when there is none. A binary
    // search while the rows are in order (a name edited in place may leave
    // them out of order until the next load or sort).
    int row_of(const QString &name) const;
    // Brings the row of name up to date with one stat, without reading the
    // folder: a new item is inserted in order, a vanished one removed. Its
    // work does not grow with the folder (but for a logarithm).
    void update_entry(const QString &name, const ListingOptions &options);
    // The items row_of and update_entry have looked at or compared so far
    // (for tests).
    qint64 rows_examined() const { return rows_examined_; }
    // How many times a folder has been read (for tests and the benchmark).
    int loads() const { return loads_; }
    // The caption of column (0..2) gets " [a]" or " [d]"; -1 marks none.
    void set_sort_mark(int column, bool ascending);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A name edited in place: renamer renames the item on disk (false when
    // it did not); the item then takes its new name where it is.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void set_renamer(std::function<bool(int row, const QString &name)> renamer) { renamer_ = std::move(renamer); }

private:
    QIcon icon_of(const ListItem &item) const;
    bool before(const ListItem &a, const ListItem &b) const;
    // Whether the item in row sorts between its neighbours.
    bool fits_at(int row, const ListItem &item) const;

    QString folder_;
    QVector<ListItem> items_;
    // The folder's items by name (not the places), to find a row without
    // looking through the list.
    QHash<QString, ListItem> by_name_;
    bool in_order_ = true;
    mutable qint64 rows_examined_ = 0;
    QStringList place_paths_;  // row by row, while the places are shown
    int column_ = 0;
    bool ascending_ = true;
    int loads_ = 0;
    int mark_column_ = -1;
    bool mark_ascending_ = true;
    mutable QHash<QString, QIcon> icons_;
    std::function<bool(int, const QString &)> renamer_;
};

// The kind icons: index = kind code 0..8.
QPixmap kind_icon(int code);

}  // namespace browser
