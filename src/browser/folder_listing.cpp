/*
 * Turns a directory into a sorted list of items. A read collects the names with readdir, stats
 * them, drops those the options exclude, adds the type texts, then sorts and indexes the result by
 * name. The single-item path fills an item through the same helper, so a row brought up to date
 * alone matches one from a full read. Apart from the type text cache, which a mutex guards, the
 * functions keep no state between calls. The subfolder queries and the list of places use none of
 * this and work on names and paths.
 */
#include "browser/folder_listing.h"

#include "browser/browser_rules.h"
#include "platform/files.h"
#include "utilities/some_utility_functions.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace browser {

namespace {

// Opens folder for listing; nullptr when it cannot be read.
DIR *open_folder(const QString &folder)
{
    return ::opendir(QFile::encodeName(folder).constData());
}

// Each test runs only if the one before it held, so nothing past the terminating NUL is read.
// Names such as ".a" and "..." are not matched.
bool is_dot_or_dotdot(const char *n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

}  // namespace

QString type_text(const QString &ext, bool folder, bool link)
{
    if (folder)
        return QStringLiteral("Folder");
    if (link)
        return QStringLiteral("Link");
    // Folders are read on helper threads too.
    static QMutex lock;
    // Held until return, because the lookup, the MIME query and the insert all use the shared
    // statics, and the text must be copied out before another thread can change the hash.
    const QMutexLocker locked(&lock);
    static QHash<QString, QString> cache;
    // The extension alone is enough as a key, since folders and links have returned above.
    auto it = cache.constFind(ext);
    if (it != cache.constEnd())
        return *it;
    QString text;
    if (!ext.isEmpty()) {
        static QMimeDatabase db;
        // Matching by extension needs no real file, so a made-up name serves: ".txt" is looked up
        // as "x.txt".
        const QMimeType t = db.mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension);
        if (t.isValid() && !t.isDefault())
            text = t.comment();
        // An extension the database doesn't know, or knows without a description, is named after
        // itself: ".qqq" gives "QQQ File".
        if (text.isEmpty())
            text = utilities::ascii_upper(ext.mid(1)) + QStringLiteral(" File");
    } else {
        text = QStringLiteral("File");
    }
    cache.insert(ext, text);
    return text;
}

namespace {

// The names of one folder as readdir gives them, in one buffer.
struct Names {
    std::vector<char> bytes;  // each name followed by its NUL
    // Offsets into bytes, not pointers, because the buffer may move as it grows.
    std::vector<int> starts;
};

// The item of name from its stat (the type text is left to the caller).
void fill_item(const char *n, const struct stat &st, ListItem &it)
{
    it.name = QFile::decodeName(n);
    // Folded once here, so that sorting need not fold both names at every comparison.
    it.key = it.name.toCaseFolded();
    it.folder = S_ISDIR(st.st_mode);
    it.link = S_ISLNK(st.st_mode);
    it.hidden = n[0] == '.';
    it.mode = st.st_mode;
    it.size = it.folder ? 0 : qint64(st.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns become 2000000005, so files changed
    // within the same second still sort apart.
    it.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // A folder named "a.b" keeps an empty extension.
    if (!it.folder)
        it.ext = utilities::ascii_lower(utilities::extract_file_ext(it.name));
}

// Stats names[lo, hi) in dfd and fills items[lo, hi); keep[i] is 0 for a
// name that vanished or is left out.
void fill_items(int dfd, const Names &names, const ListingOptions &options, int lo, int hi, ListItem *items,
                char *keep)
{
    for (int i = lo; i < hi; ++i) {
        const char *n = names.bytes.data() + names.starts[i];
        struct stat st {};
        keep[i] = 0;
        // A name deleted since readdir is skipped without failing the whole read. Not following
        // links makes the stat describe the link itself, which the link test below depends on.
        if (::fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(st.st_mode) && options.exclude_links)
            continue;
        fill_item(n, st, items[i]);
        keep[i] = 1;
    }
}

}  // namespace

bool read_folder(const QString &folder, const ListingOptions &options, QVector<ListItem> &items)
{
    items.clear();
    DIR *d = open_folder(folder);
    if (!d)
        return false;
    const int dfd = ::dirfd(d);
    Names names;
    while (dirent *e = ::readdir(d)) {
        if (is_dot_or_dotdot(e->d_name))
            continue;
        if (e->d_name[0] == '.' && !options.show_hidden)
            continue;
        // The start is taken before the name is appended. The copy is needed because the next
        // readdir may overwrite the entry.
        names.starts.push_back(int(names.bytes.size()));
        names.bytes.insert(names.bytes.end(), e->d_name, e->d_name + std::strlen(e->d_name) + 1);
    }
    // One stat per name; a big folder's names are shared out among a few
    // threads, and the list is complete when this returns.
    const int count = int(names.starts.size());
    QVector<ListItem> all(count);
    // One char per name lets threads write neighbouring flags at once; a vector of bool packs them
    // into shared bits, and those writes would race.
    std::vector<char> keep(size_t(count), 0);
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
    const int threads = count < 2000 ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> helpers;
    // Rounded up so that no name is left over: 5001 names on 4 threads give shares of 1251, the
    // last range being 3753 to 5001, with 1248 names.
    const int share = (count + threads - 1) / std::max(1, threads);
    for (int t = 1; t < threads; ++t) {
        const int lo = t * share, hi = std::min(count, lo + share);
        if (lo < hi)
            helpers.emplace_back(fill_items, dfd, std::cref(names), std::cref(options), lo, hi, all.data(),
                                 keep.data());
    }
    // The calling thread does the first share itself; with a single thread that is the whole list,
    // and an empty folder gives an empty range.
    fill_items(dfd, names, options, 0, std::min(count, share), all.data(), keep.data());
    // The helpers use dfd, names and the two arrays, so they must finish before closedir ends the
    // descriptor and before the results are read.
    for (std::thread &h : helpers)
        h.join();
    ::closedir(d);
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        if (keep[size_t(i)]) {
            ListItem &it = all[i];
            // Done here, after the join, so the helpers don't queue for the lock in type_text.
            it.type = type_text(it.ext, it.folder, it.link);
            items.push_back(std::move(it));
        }
    return true;
}

bool read_item(const QString &folder, const QString &name, const ListingOptions &options, ListItem &item)
{
    const QByteArray n = QFile::encodeName(name);
    // The name must be one plain component; a slash would reach into another folder.
    if (n.isEmpty() || n.contains('/') || n == "." || n == "..")
        return false;
    if (n.startsWith('.') && !options.show_hidden)
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(folder + name).constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode) && options.exclude_links)
        return false;
    // Reset first, because fill_item leaves ext alone for a folder and a reused item would keep
    // its old one. On the false returns above, item is untouched.
    item = ListItem();
    fill_item(n.constData(), st, item);
    item.type = type_text(item.ext, item.folder, item.link);
    return true;
}

QStringList subfolders(const QString &folder, bool show_hidden)
{
    QStringList names;
    DIR *d = open_folder(folder);
    if (!d)
        return names;
    const int dfd = ::dirfd(d);
    while (dirent *e = ::readdir(d)) {
        if (is_dot_or_dotdot(e->d_name) || (e->d_name[0] == '.' && !show_hidden))
            continue;
        bool dir = e->d_type == DT_DIR;
        // Some file systems don't report the entry's type; a stat is then needed. Otherwise
        // readdir's answer saves one.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            dir = ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (dir)
            names << QFile::decodeName(e->d_name);
    }
    ::closedir(d);
    return names;
}

bool has_subfolders(const QString &folder, bool show_hidden)
{
    DIR *d = open_folder(folder);
    if (!d)
        return false;
    const int dfd = ::dirfd(d);
    bool found = false;
    // Ends at the first subfolder found, so a big folder is seldom read to its end.
    while (!found) {
        dirent *e = ::readdir(d);
        if (!e)
            break;
        if (is_dot_or_dotdot(e->d_name) || (e->d_name[0] == '.' && !show_hidden))
            continue;
        if (e->d_type == DT_DIR) {
            found = true;
        } else if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            found = ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
    }
    ::closedir(d);
    return found;
}

bool is_real_folder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QVector<Place> computer_places()
{
    QVector<Place> places{{Place::Root, QStringLiteral("/"), QStringLiteral("/")}};
    const QString home = with_slash(QDir::homePath());
    // A home of "/" is already listed as the root.
    if (home != QLatin1String("/"))
        places.append({Place::Home, QStringLiteral("Home (") + item_name(home) + QLatin1Char(')'), home});
    for (const platform::Volume &v : platform::mounted_volumes()) {
        if (v.root == QLatin1String("/") || v.root == home)
            continue;
        places.append({Place::Volume, v.name + QStringLiteral(" (") + v.root + QLatin1Char(')'), v.root});
    }
    return places;
}

namespace {

template <typename T>
int three_way(const T &a, const T &b)
{
    // Comparing instead of subtracting, since the difference of two 64-bit sizes or times may not
    // fit an int.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int by_name(const ListItem &a, const ListItem &b)
{
    // "README" and "Readme" share a key, so the spelling decides: "README" comes first, as "E" has
    // a lower code than "e".
    int r = a.key.compare(b.key);
    if (r == 0)
        r = a.name.compare(b.name);
    return r;
}

// The column's comparison of two items of one group.
int column_compare(const ListItem &a, const ListItem &b, int column)
{
    int r = 0;
    switch (column) {
    case BySize:
        r = three_way(a.size, b.size);
        break;
    case ByType:
        r = a.type.compare(b.type, Qt::CaseInsensitive);
        break;
    case ByDate:
        r = three_way(a.mtime, b.mtime);
        break;
    default:
        break;
    }
    return r != 0 ? r : by_name(a, b);
}

}  // namespace

int shell_list_sort_compare(const ListItem *a, const ListItem *b, int column, bool ascending)
{
    if (!a || !b)
        return 0;
    // Ascending, with a file as a and a folder as b, this is 1 - 0 = 1, so b comes first.
    int r = ascending ? int(b->folder) - int(a->folder) : int(a->folder) - int(b->folder);
    // Descending swaps the arguments rather than the column alone, so the fallback to names is
    // reversed too.
    if (r == 0)
        r = ascending ? column_compare(*a, *b, column) : column_compare(*b, *a, column);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void sort_items(QVector<ListItem> &items, int column, bool ascending)
{
    // std::sort may reorder equal items, but the comparison ends with the exact name, so items
    // with different names have one fixed order.
    std::sort(items.begin(), items.end(), [column, ascending](const ListItem &a, const ListItem &b) {
        return shell_list_sort_compare(&a, &b, column, ascending) < 0;
    });
}

Listing read_listing(const QString &folder, const ListingOptions &options, int column, bool ascending,
                     const QStringList &names)
{
    Listing l;
    l.folder = folder;
    // After a failed read the items are empty, and the steps below simply do nothing.
    l.ok = read_folder(folder, options, l.items);
    sort_items(l.items, column, ascending);
    l.by_name.reserve(l.items.size());
    for (const ListItem &it : std::as_const(l.items))
        l.by_name.insert(it.name, it);
    if (!names.isEmpty()) {
        const QSet<QString> wanted(names.begin(), names.end());
        // Going through the rows in order gives ascending row numbers; a wanted name no longer in
        // the folder adds none. For rows a, b, c and the names c, x, the result is just 2.
        for (int r = 0; r < l.items.size(); ++r)
            if (wanted.contains(l.items[r].name))
                l.rows_of_names << r;
    }
    return l;
}

}  // namespace browser
