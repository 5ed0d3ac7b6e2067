/*
 * Holds the rows of a folder listing, or of a list of places, and serves them to Qt's views as a
 * flat table. The rows live in an ordered list, with a second lookup from name to item that must
 * be kept in step with it. A flag records whether the rows still follow the current sort column;
 * while they do, lookups by name use binary search, otherwise they scan. Whole listings replace
 * everything through a model reset, while single changes touch one row so that selection and
 * scrolling survive.
 */
#include "browser/file_list_model.h"

#include "browser/theme_icon.h"
#include "utilities/some_utility_functions.h"

#include <QApplication>
#include <QDateTime>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <utility>
#include <vector>

namespace browser {

// Draws a 16 by 16 badge with a coloured square and a letter. The code is the index into the
// table, so the order of the rows matters; a code outside 0 to 8 gives a fully transparent
// picture.
QPixmap kind_icon(int code)
{
    struct Look {
        QColor colour;
        const char *letter;
    };
    static const Look looks[] = {
        {QColor(70, 110, 190), "T"},  // 0 text
        {QColor(200, 120, 20), "S"},  // 1 sound
        {QColor(150, 60, 160), "M"},  // 2 multimedia
        {QColor(128, 128, 128), ""},  // 3
        {QColor(128, 128, 128), ""},  // 4
        {QColor(20, 140, 160), "W"},  // 5 web
        {QColor(120, 100, 40), "C"},  // 6 compressed
        {QColor(40, 150, 60), "P"},   // 7 picture
        {QColor(180, 30, 30), "E"},   // 8 encrypted
    };
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    if (code < 0 || code > 8)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(looks[code].colour.darker(140));
    p.setBrush(looks[code].colour);
    // The half-pixel inset keeps the one-pixel outline inside the picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QLatin1String(looks[code].letter));
    return pm;
}

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

bool FileListModel::load(const QString &folder, const ListingOptions &options)
{
    // The listing is read in the model's current sort order, which take() relies on.
    Listing l = read_listing(folder, options, column_, ascending_, {});
    const bool ok = l.ok;
    // Taken even when reading failed, so the old folder's rows do not stay on show.
    take(std::move(l));
    return ok;
}

// The listing must already be sorted by the model's column and direction, since it is marked as in
// order without a check. The place paths are cleared because path() looks there first.
void FileListModel::take(Listing &&listing)
{
    beginResetModel();
    folder_ = listing.folder;
    items_ = std::move(listing.items);
    by_name_ = std::move(listing.by_name);
    in_order_ = true;
    place_paths_.clear();
    ++loads_;
    endResetModel();
}

// Each place becomes a folder item whose label serves as its name. The real path goes into a
// parallel list with the same row numbers. With the folder name empty, update_entry() does nothing
// while places are shown.
void FileListModel::show_places(const QVector<Place> &places)
{
    beginResetModel();
    folder_.clear();
    items_.clear();
    by_name_.clear();
    place_paths_.clear();
    for (const Place &p : places) {
        ListItem it;
        it.name = p.label;
        it.key = p.label.toCaseFolded();
        it.folder = true;
        it.type = type_text(QString(), true, false);
        items_ << it;
        place_paths_ << p.path;
    }
    endResetModel();
}

// Sorts row numbers instead of items: entry r of the result is the present index of the item that
// belongs in row r. It reads only its arguments, so nothing in the model changes until
// apply_order().
std::vector<int> FileListModel::order_of(const QVector<ListItem> &items, int column, bool ascending)
{
    std::vector<int> order(items.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&items, column, ascending](int a, int b) {
        return shell_list_sort_compare(&items[a], &items[b], column, ascending) < 0;
    });
    return order;
}

void FileListModel::sort_by(int column, bool ascending)
{
    apply_order(order_of(items_, column, ascending), column, ascending);
}

// The order must name each current row exactly once. The returned list is its inverse, from old
// row to new: order {2, 0, 1} puts old row 2 on top and returns {1, 2, 0}.
std::vector<int> FileListModel::apply_order(const std::vector<int> &order, int column, bool ascending)
{
    column_ = column;
    ascending_ = ascending;
    // Whole rows move: the selection keeps one index per row, not one per
    // cell.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> new_row(order.size());
    QVector<ListItem> sorted;
    sorted.reserve(items_.size());
    for (int r = 0; r < int(order.size()); ++r) {
        new_row[order[r]] = r;
        sorted.push_back(items_.at(order[r]));
    }
    items_ = std::move(sorted);
    in_order_ = true;
    // The place paths are matched to items by row alone, so they have to make the same move.
    if (!place_paths_.isEmpty()) {
        QStringList paths;
        for (int r : order)
            paths << place_paths_.at(r);
        place_paths_ = paths;
    }
    // Fetched only after the first signal, as views may create persistent indexes in answer to it.
    // They are remapped before the second signal, which keeps the selection and current row on the
    // same files.
    const QModelIndexList old = persistentIndexList();
    QModelIndexList now;
    now.reserve(old.size());
    for (const QModelIndex &i : old)
        now << index(new_row[i.row()], i.column());
    changePersistentIndexList(old, now);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return new_row;
}

bool FileListModel::before(const ListItem &a, const ListItem &b) const
{
    ++rows_examined_;
    return shell_list_sort_compare(&a, &b, column_, ascending_) < 0;
}

// Compares the item with the neighbours of the row only and ignores what the row holds now.
// Between "a" and "c", "b" fits and "d" does not; at either end the missing neighbour counts as
// fitting. The comparison is strict, so an item ranking equal to a neighbour does not fit.
bool FileListModel::fits_at(int row, const ListItem &item) const
{
    return (row == 0 || before(items_[row - 1], item)) && (row + 1 >= items_.size() || before(item, items_[row + 1]));
}

// Brings one name up to date with the disk. An entry that keeps its place is changed where it is,
// one that moves is removed and inserted anew, and one that can no longer be read as an item is
// just removed. A name not yet listed is inserted.
void FileListModel::update_entry(const QString &name, const ListingOptions &options)
{
    if (folder_.isEmpty())
        return;
    ListItem fresh;
    const bool there = read_item(folder_, name, options, fresh);
    // Looked up while the name lookup still holds the old item, because the binary search needs
    // the values the row was sorted by.
    const int row = row_of(name);
    if (row >= 0 && there && fits_at(row, fresh)) {
        items_[row] = fresh;
        by_name_.insert(name, std::move(fresh));
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return;
    }
    // Reached when the entry is gone or its new values belong elsewhere.
    if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        items_.removeAt(row);
        by_name_.remove(name);
        endRemoveRows();
    }
    if (!there)
        return;
    const auto less = [this](const ListItem &a, const ListItem &b) { return before(a, b); };
    // Searched after the removal, so the position is already right for the shortened list.
    const int at = int(std::lower_bound(items_.begin(), items_.end(), fresh, less) - items_.begin());
    beginInsertRows(QModelIndex(), at, at);
    // Copied here first, because the next line moves the item away.
    by_name_.insert(name, fresh);
    items_.insert(at, std::move(fresh));
    endInsertRows();
}

QString FileListModel::path(int row) const
{
    if (row < place_paths_.size())
        return place_paths_[row];
    return folder_ + items_[row].name;
}

// Takes the stored item for the name and uses it as the key of a binary search, then confirms the
// hit by name. If the rows are out of order or the hit is another file, it scans them all. An
// unknown name returns -1 without a scan, except among places, which are not in the lookup.
int FileListModel::row_of(const QString &name) const
{
    if (!shows_places()) {
        const auto known = by_name_.constFind(name);
        if (known == by_name_.constEnd())
            return -1;
        if (in_order_) {
            // The item as it was put in: its place in the order.
            const auto less = [this](const ListItem &a, const ListItem &b) { return before(a, b); };
            const int row = int(std::lower_bound(items_.begin(), items_.end(), *known, less) - items_.begin());
            ++rows_examined_;
            if (row < items_.size() && items_[row].name == name)
                return row;
        }
    }
    for (int r = 0; r < items_.size(); ++r) {
        ++rows_examined_;
        if (items_[r].name == name)
            return r;
    }
    return -1;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(items_.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Icons are cached per extension, so a large folder looks up each one once. The keys for folders
// and links start with "/", which cannot occur in a file name's extension.
QIcon FileListModel::icon_of(const ListItem &item) const
{
    const QString key = item.folder ? QStringLiteral("/folder") : item.link ? QStringLiteral("/link") : item.ext;
    auto it = icons_.constFind(key);
    if (it != icons_.constEnd())
        return *it;
    QIcon icon;
    if (item.folder) {
        icon = browser::theme_icon(QStringLiteral("folder"), QStyle::SP_DirIcon);
    } else if (item.link) {
        icon = browser::theme_icon(QStringLiteral("emblem-symbolic-link"), QStyle::SP_FileLinkIcon);
    } else {
        const Kind k = kind_of(item.ext, false, false, false);
        static QMimeDatabase db;
        const QMimeType t = item.ext.isEmpty()
                                ? QMimeType()
                                : db.mimeTypeForFile(QStringLiteral("x") + item.ext, QMimeDatabase::MatchExtension);
        // The theme's icon for the type comes first, with its generic icon as the fallback. If
        // both are missing, a known kind gets its drawn badge, an image extension without a kind
        // gets the picture badge, and the rest get the plain file icon.
        if (t.isValid() && !t.isDefault())
            icon = QIcon::fromTheme(t.iconName(), QIcon::fromTheme(t.genericIconName()));
        if (icon.isNull() && (k.code >= 0 || is_image_file(item.ext)))
            icon = QIcon(kind_icon(k.code >= 0 ? k.code : 7));
        if (icon.isNull())
            icon = browser::theme_icon(QStringLiteral("text-x-generic"), QStyle::SP_FileIcon);
    }
    icons_.insert(key, icon);
    return icon;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items_.size())
        return QVariant();
    const ListItem &it = items_[index.row()];
    switch (role) {
    case Qt::EditRole:
        // The editor starts with the bare name; no other column offers a value to edit.
        return index.column() == Name ? QVariant(it.name) : QVariant();
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return it.name;
        case Size:
            return it.folder ? QString() : size_kb_text(it.size);
        case Type:
            return it.type;
        case Modified:
            if (shows_places())
                return QString();
            // mtime counts nanoseconds and Qt wants milliseconds, hence the division:
            // 1,500,000,000 becomes 1500.
            return QDateTime::fromMSecsSinceEpoch(it.mtime / 1000000).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QVariant();
        }
    case Qt::DecorationRole:
        if (index.column() == Name)
            return icon_of(it);
        return QVariant();
    case Qt::TextAlignmentRole:
        // Names take the view's own alignment (centred under an icon).
        if (index.column() == Size)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ForegroundRole:
        if (it.hidden)
            return QColor(110, 110, 110);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    QString caption;
    switch (section) {
    case Name:
        caption = QStringLiteral("Name");
        break;
    case Size:
        caption = QStringLiteral("Size");
        break;
    case Type:
        caption = QStringLiteral("Type");
        break;
    case Modified:
        caption = QStringLiteral("Modified");
        break;
    default:
        return QVariant();
    }
    if (section == mark_column_)
        caption += mark_ascending_ ? QStringLiteral(" [a]") : QStringLiteral(" [d]");
    return caption;
}

void FileListModel::set_sort_mark(int column, bool ascending)
{
    // Only the columns from Name to Type can carry the mark. Any other request gives -1, which
    // matches no section and so removes the mark.
    const int mark = column >= Name && column <= Type ? column : -1;
    if (mark == mark_column_ && ascending == mark_ascending_)
        return;
    mark_column_ = mark;
    mark_ascending_ = ascending;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Places can be activated but not selected, dragged or renamed.
    if (shows_places())
        return Qt::ItemIsEnabled;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    return index.column() == Name ? f | Qt::ItemIsEditable : f;
}

// Runs when an edit in the view is committed. The renamer does the real work, and the row changes
// only if it reports success; an empty or unchanged name never reaches it. Without a renamer set,
// each edit is refused.
bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != Name || shows_places() ||
        index.row() >= items_.size() || !renamer_)
        return false;
    const QString name = value.toString();
    if (name.isEmpty() || name == items_[index.row()].name || !renamer_(index.row(), name))
        return false;
    ListItem &it = items_[index.row()];
    // The old key must go before the name is overwritten, or the lookup would keep an entry for a
    // file that no longer bears that name.
    by_name_.remove(it.name);
    it.name = name;
    it.key = name.toCaseFolded();
    // A new name can change a file's type, as from "notes.txt" to "notes.html". Folders and links
    // keep theirs whatever they are called.
    if (!it.folder && !it.link) {
        it.ext = utilities::ascii_lower(utilities::extract_file_ext(name));
        it.type = type_text(it.ext, false, false);
    }
    by_name_.insert(name, it);
    // The item stays where it is, even out of order.
    in_order_ = in_order_ && fits_at(index.row(), it);
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

}  // namespace browser
