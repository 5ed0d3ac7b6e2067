#pragma once

// One folder's items as the file list shows them, read at once (the list
// is a synchronous picture of its folder), and their order.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace browser {

struct ListItem {
    QString name;       // as spelled on disk
    QString key;        // name case-folded, for the order
    QString ext;        // lower-case extension with its dot ("" for none)
    QString type;       // the type text of the details view
    qint64 size = 0;    // bytes (0 for folders)
    qint64 mtime = 0;   // modification time, ns since the epoch
    quint32 mode = 0;   // st_mode (of the link itself for a link)
    bool folder = false;
    bool link = false;  // a symbolic link (stands for a shortcut)
    bool hidden = false;
};

}  // namespace browser

// Rows come and go in the middle of big lists: moved as bytes.
Q_DECLARE_TYPEINFO(browser::ListItem, Q_RELOCATABLE_TYPE);

namespace browser {

struct ListingOptions {
    bool show_hidden = true;    // names that begin with "."
    bool exclude_links = false; // symbolic links left out
};

// The items of folder (ending with "/"), in directory order; "." and ".."
// are never among them. Links are not followed. false when the folder
// cannot be read. Safe on any thread.
bool read_folder(const QString &folder, const ListingOptions &options, QVector<ListItem> &items);

// The item name of folder (ending with "/") as the list would show it, with
// one stat and no reading of the folder; false when there is none, or the
// options leave it out.
bool read_item(const QString &folder, const QString &name, const ListingOptions &options, ListItem &item);

// The type text of a file's extension (cached per extension) or "Folder".
// Safe on any thread.
QString type_text(const QString &ext, bool folder, bool link);

// The subfolders of folder (no links), names only, unordered.
QStringList subfolders(const QString &folder, bool show_hidden);
// Whether folder holds at least one subfolder (links not counted).
bool has_subfolders(const QString &folder, bool show_hidden);
// Whether path is a folder itself (a link to one is not).
bool is_real_folder(const QString &path);

// The places at the top of the folder tree ("Computer"): "/", the home
// folder and the other mounted volumes, in that order.
struct Place {
    enum Kind { Root, Home, Volume };
    Kind kind = Root;
    QString label;
    QString path;  // ends with "/"
};
QVector<Place> computer_places();

// ---- order ---------------------------------------------------------------

// The columns of the order: those the sort commands choose (0 name, 1 size,
// 2 type) and the details view's modification time (3).
enum SortColumn { ByName = 0, BySize = 1, ByType = 2, ByDate = 3 };

// Negative when a comes first, positive when b does, 0 for the same item.
// Ascending puts folders before files, descending files before folders and
// every column backwards. Within a column, equal values go by name, names
// equal but for case by their exact spelling: a strict weak order.
int shell_list_sort_compare(const ListItem *a, const ListItem *b, int column, bool ascending);

// Sorts items with shell_list_sort_compare.
void sort_items(QVector<ListItem> &items, int column, bool ascending);

// One folder read and sorted, and where the names asked for ended up.
struct Listing {
    QString folder;
    QVector<ListItem> items;
    QList<int> rows_of_names;  // ascending
    QHash<QString, ListItem> by_name;  // the items by name
    bool ok = false;
};

// read_folder and sort_items in one, the items also by name; names: rows
// to find in the result (for a selection that outlives the read). Safe on
// any thread.
Listing read_listing(const QString &folder, const ListingOptions &options, int column, bool ascending,
                     const QStringList &names);

}  // namespace browser
