/*
 * Keeps registry-like trees of keys and values in memory, one per root, each loaded from and saved
 * to its own text file. hive_at loads a root's file into the shared cache on first use, and
 * readers look keys up there by lower-case path. Every Registry change runs through modify, which
 * either marks the cached hive for a later store or saves a changed copy and then swaps it in. The
 * change sets open on the thread decide which, and store_changed_hives writes the marked hives.
 * The cache mutex guards all hives and is not recursive, so code holding it must not call a
 * routine that locks it.
 */
#include "platform/registry.h"

#include "platform/atomic_file.h"
#include "platform/status_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// ---- the stored form
//
//   ; Morvane registry
//   [software\Morvane\options]
//   "Count"=dword:0000000a
//   "Folder"="/home/ann/"
//
// Keys are listed with the spelling of their first creation; value names and
// strings are quoted with \\, \", \n and \r escaped; integers are 32-bit hex.

struct Value {
    QString name;
    // Selects which of integer and text counts; the other one keeps its default.
    bool is_integer = false;
    int integer = 0;
    QString text;
};

struct Key {
    QString spelled;  // full path as first written, "\"-separated; "" for the root
    // In the order of their first write, which is also the order in the file. Adding or erasing a
    // value can move the others, so a pointer from find does not outlive such a change.
    std::vector<Value> values;

    // Compares without case, so "count" finds a value stored as "Count". The pointer leads into
    // values and lets the caller change the entry in place.
    Value *find(const QString &name)
    {
        for (Value &v : values)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

struct Hive {
    // A map rather than a hash, since subkey_names needs a key's subkeys side by side and parse
    // needs entries that stay put while others are added.
    std::map<QString, Key> keys;  // by canonical (lower-case) path
    // False when the file exists but could not be opened or is not a regular file. Readers then
    // find just an empty root, and modify refuses with read_error.
    bool readable = true;
    QString read_error;
    bool dirty = false;  // changed in memory, not yet on disk
    bool kept = false;   // the same, by a set that ends with Keep

    // The root key is there from the start and remove_key refuses to delete it, so opening ""
    // succeeds on a new hive and ensure_key may return "" without making anything.
    Hive() { keys.emplace(QString(), Key{}); }
};

struct Cache {
    QMutex mutex;
    QHash<QString, Hive> hives;  // by file path
};

Cache &cache()
{
    // Built on the first call, which C++ makes safe between threads; the contents still need the
    // mutex.
    static Cache c;
    return c;
}

// Splits a key path on "\" and "/", dropping empty parts. false when a part
// holds a control character (it could not be stored).
bool split_key(const QString &key, QStringList *parts)
{
    parts->clear();
    QString cur;
    for (QChar c : key) {
        // Empty parts are dropped, so "\Software//Morvane\" gives the same two parts as
        // "Software\Morvane".
        if (c == QLatin1Char('\\') || c == QLatin1Char('/')) {
            if (!cur.isEmpty())
                parts->append(cur);
            cur.clear();
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        } else {
            cur.append(c);
        }
    }
    if (!cur.isEmpty())
        parts->append(cur);
    return true;
}

QString canonical_of(const QStringList &parts)
{
    // Both separators have become "\" by now, so "Software/Morvane" and "software\MORVANE" both
    // give "software\morvane", the form used as map key.
    return parts.join(QLatin1Char('\\')).toLower();
}

bool canonical_key(const QString &key, QString *out)
{
    QStringList parts;
    if (!split_key(key, &parts))
        return false;
    *out = canonical_of(parts);
    return true;
}

// Makes every missing key along parts; returns the canonical path.
QString ensure_key(Hive &h, const QStringList &parts)
{
    QString canon;
    QString spelled;
    // Walks down from the root and makes each level that is missing, so a key in the map has all
    // its parents there too. With "Software" stored, the parts "SOFTWARE" and "Options" reach
    // "software", take over its stored spelling, and add "software\options" spelled
    // "Software\Options".
    for (const QString &p : parts) {
        const QString c = canon.isEmpty() ? p.toLower() : canon + QLatin1Char('\\') + p.toLower();
        auto it = h.keys.find(c);
        if (it == h.keys.end())
            it = h.keys.emplace(c, Key{spelled.isEmpty() ? p : spelled + QLatin1Char('\\') + p, {}})
                     .first;
        canon = c;
        // Taken from the entry and not from p, so that a new subkey continues the spelling its
        // parent was created with.
        spelled = it->second.spelled;
    }
    return canon;
}

// The four escapes are what lets a text stay on one line and end at the first bare quote; unquote
// undoes them. The text a"b becomes "a\"b" with its outer quotes.
QString quote(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text at line[*pos] (which must be '"'); moves *pos past it.
bool unquote(const QString &line, qsizetype *pos, QString *out)
{
    qsizetype i = *pos;
    if (i >= line.size() || line[i] != QLatin1Char('"'))
        return false;
    out->clear();
    // An escaped character is consumed together with its backslash, so an escaped quote cannot end
    // the text. A line that ends before the closing quote gives false and leaves *pos where it
    // was, though *out may hold the part read so far.
    for (++i; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            *pos = i + 1;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar n = line[++i];
            if (n == QLatin1Char('n'))
                out->append(QLatin1Char('\n'));
            else if (n == QLatin1Char('r'))
                out->append(QLatin1Char('\r'));
            else
                out->append(n);
        } else {
            out->append(c);
        }
    }
    return false;
}

// Writes keys in map order, which puts a parent before its subkeys. Keys without values are
// written as well, since a bare heading is all that records that they exist.
QByteArray serialize(const Hive &h)
{
    QString out = QStringLiteral("; Morvane registry\n");
    for (const auto &[canon, key] : h.keys) {
        // Each hive has a root key, so it is left out while it holds nothing. With values it is
        // written as "[]", which parse turns back into the root.
        if (canon.isEmpty() && key.values.empty())
            continue;
        out += QLatin1Char('[') + key.spelled + QLatin1String("]\n");
        for (const Value &v : key.values) {
            out += quote(v.name) + QLatin1Char('=');
            if (v.is_integer)
                out += QStringLiteral("dword:%1")
                           .arg(static_cast<quint32>(v.integer), 8, 16, QLatin1Char('0'));
            else
                out += quote(v.text);
            out += QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

// Lenient by line: one that cannot be understood is skipped and the rest still loads. A skipped
// line is absent from the hive, so the next save of the file leaves it out.
void parse(const QByteArray &bytes, Hive &h)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    Key *current = nullptr;
    for (QString line : lines) {
        // A carriage return within a text is stored as an escape, so a raw one here is just a line
        // ending.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Value lines begin with a quote, so a name or text with brackets cannot be mistaken for a
        // heading.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            QStringList parts;
            if (!split_key(line.mid(1, line.size() - 2), &parts)) {
                // Without this, the values under a refused heading would land in the key before
                // it.
                current = nullptr;
                continue;
            }
            // The pointer stays valid while later headings add keys, because a std::map does not
            // move its entries. A heading that appears twice leads to the same key, and its values
            // are merged.
            current = &h.keys[ensure_key(h, parts)];
            continue;
        }
        if (current == nullptr)
            continue;
        // For "Count"=dword:0000000a, unquote leaves pos at 7, on the equals sign; the step past
        // it gives 8, and the digits start 6 characters later, at 14.
        qsizetype pos = 0;
        QString name;
        if (!unquote(line, &pos, &name) || pos >= line.size() || line[pos] != QLatin1Char('='))
            continue;
        ++pos;
        Value v;
        v.name = name;
        if (line.mid(pos).startsWith(QLatin1String("dword:"))) {
            bool ok = false;
            const quint32 n = line.mid(pos + 6).toUInt(&ok, 16);
            if (!ok)
                continue;
            v.is_integer = true;
            // Reverses the cast in serialize: ffffffff is read as 4294967295 and becomes -1.
            v.integer = static_cast<int>(n);
        } else if (!unquote(line, &pos, &v.text)) {
            continue;
        }
        // For a name listed twice, the later value wins and the first spelling stays, as with a
        // write at run time.
        if (Value *old = current->find(name)) {
            const QString spelled = old->name;
            *old = v;
            old->name = spelled;
        } else {
            current->values.push_back(v);
        }
    }
}

// Writes the hive to a new file beside path and renames it over path once it
// is complete and synced; the old file stays whole on any failure.
Status save(const Hive &h, const QString &path, OutputFileOps *outputs)
{
    // Mode 0600 gives the owner alone read and write access to the file.
    return write_file_atomically(path, serialize(h), 0600, outputs).status;
}

// The hive stored in path, read on first use. Caller holds the cache lock.
Hive &hive_at(const QString &path)
{
    Cache &c = cache();
    auto it = c.hives.find(path);
    if (it != c.hives.end())
        return *it;
    // A file that does not exist leaves this hive empty and readable; the first save creates it.
    Hive h;
    QFile f(path);
    if (f.exists()) {
        if (f.open(QIODevice::ReadOnly) && QFileInfo(path).isFile()) {
            parse(f.readAll(), h);
        } else {
            // Never replace a file that could not be read: writes fail instead.
            h.readable = false;
            h.read_error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        }
    }
    return *c.hives.insert(path, std::move(h));
}

// These names are where existing settings lie on disk, so a changed name would start that root
// empty.
QString file_name_of(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::LocalMachine: return QStringLiteral("local_machine.reg");
    case RegistryRoot::ClassesRoot: return QStringLiteral("classes_root.reg");
    case RegistryRoot::CurrentUser: return QStringLiteral("current_user.reg");
    }
    return QStringLiteral("local_machine.reg");
}

QString hive_path(RegistryRoot root)
{
    // Worked out anew on each call, so a changed environment variable leads to another file and
    // another cache entry.
    return config_dir() + file_name_of(root);
}

// The key canon of root's hive, or nullptr. Caller holds the cache lock.
Key *key_at(RegistryRoot root, const QString &canon)
{
    Hive &h = hive_at(hive_path(root));
    auto it = h.keys.find(canon);
    return it == h.keys.end() ? nullptr : &it->second;
}

// Change sets open on this thread; while there is one, changes stay in
// memory until the outermost set ends. Inside a set that ends with Keep they
// wait for store_pending_changes() or the next write of their file.
thread_local int open_change_sets = 0;
// How many of this thread's open sets end with Keep. While it is above zero, changes are marked
// kept and not dirty, also those made in a storing set nested inside.
thread_local int keeping_change_sets = 0;

// Applies change (which returns false when it changed nothing). Inside a
// change set the hive is changed in memory and marked; outside one a copy is
// changed, stored, and only then kept.
RegistryStatus fault(RegistryFault kind, const QString &message)
{
    return RegistryStatus{kind, message};
}

// The lock is held from the lookup to the end of the save, so two threads cannot each save a copy
// that lacks the other's change. change runs under that lock and must not call anything that takes
// it. what is the key or value name for the message.
template <typename Change>
RegistryStatus modify(RegistryRoot root, OutputFileOps *outputs, const QString &what, Change &&change)
{
    const QString path = hive_path(root);
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    Hive &h = hive_at(path);
    if (!h.readable)
        return fault(RegistryFault::WriteFailed,
                     QStringLiteral("Failed to set data for '%1': %2").arg(what, h.read_error));
    if (open_change_sets > 0) {
        if (change(h))
            (keeping_change_sets > 0 ? h.kept : h.dirty) = true;
        return {};
    }
    // Working on a copy means that a failed save leaves the cached hive as it was, so readers do
    // not see a value that was reported as not written.
    Hive copy = h;
    if (!change(copy))
        return {};
    if (const Status saved = save(copy, path, outputs); !saved)
        return fault(RegistryFault::WriteFailed,
                     QStringLiteral("Failed to set data for '%1': %2").arg(what, reason(saved)));
    // The saved copy held the whole hive, with whatever change sets had left in memory, so nothing
    // is pending any more.
    copy.dirty = false;
    copy.kept = false;
    h = std::move(copy);
    return {};
}

const RegistryStatus kNoOpenKey{RegistryFault::NoOpenKey, QStringLiteral("No key is open")};

// Bridges the two styles of the interface: the routines that return a status do the work, and the
// raising forms pass their result through here.
template <typename T>
T raise_on_fault(const RegistryValue<T> &v)
{
    if (!v.ok())
        throw RegistryError(v.status);
    return v.value;
}

void raise_on_fault(const RegistryStatus &status)
{
    if (!status.ok())
        throw RegistryError(status);
}

// Stores every hive changed in memory (with kept, also those of sets that
// ended with Keep); the first failure is reported (the others are still
// tried; a failed one stays marked).
Status store_changed_hives(bool with_kept, OutputFileOps *outputs)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    Status first;
    for (auto it = c.hives.begin(); it != c.hives.end(); ++it) {
        // A hive that is just kept is passed over unless with_kept is set. One that is also dirty
        // is written whole, so its kept changes go to disk with the rest.
        if (!it->dirty && !(with_kept && it->kept))
            continue;
        if (Status saved = save(*it, it.key(), outputs); saved) {
            it->dirty = false;
            it->kept = false;
        } else if (first) {
            first = std::move(saved);
        }
    }
    return first;
}

}  // namespace

// The text is held as UTF-8 in the base class, and message() converts it back the same way, so
// characters beyond ASCII survive.
RegistryError::RegistryError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), kind_(kind)
{
}

RegistryError::RegistryError(const RegistryStatus &status)
    : RegistryError(status.fault, status.message)
{
}

QString RegistryError::message() const
{
    return QString::fromStdString(what());
}

// The result ends in "/", and callers append file names directly. With XDG_CONFIG_HOME=/x and no
// override it is "/x/morvane/"; with neither set it is ".config/morvane/" in the home folder.
QString config_dir()
{
    QString dir = qEnvironmentVariable("MORVANE_CONFIG_DIR");
    if (dir.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
        // The XDG base directory rules call for ignoring a relative path here.
        if (base.isEmpty() || !QDir::isAbsolutePath(base))
            base = QDir::homePath() + QStringLiteral("/.config");
        dir = base + QStringLiteral("/morvane");
    }
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

std::string unfinished_outputs_base()
{
    return QFile::encodeName(config_dir() + QStringLiteral("unfinished_outputs")).toStdString();
}

Registry::Registry(RegistryRoot root, OutputFileOps *outputs) : root_(root), outputs_(outputs) {}

Registry::~Registry() = default;

// When this returns false, the key that was open before stays open, because the members are set
// only after success.
bool Registry::open_key(const QString &key, bool create)
{
    QStringList parts;
    if (!split_key(key, &parts))
        return false;
    const QString canon = canonical_of(parts);
    {
        // The block ends the lock before modify takes the same mutex; holding it further would
        // deadlock. If another thread makes the key in between, ensure_key simply finds it.
        QMutexLocker lock(&cache().mutex);
        if (key_at(root_, canon) != nullptr) {
            current_ = canon;
            spelled_ = parts.join(QLatin1Char('\\'));
            open_ = true;
            return true;
        }
    }
    if (!create)
        return false;
    const RegistryStatus made = modify(root_, outputs_, key, [&](Hive &h) {
        ensure_key(h, parts);
        return true;
    });
    if (!made.ok())
        return false;
    current_ = canon;
    spelled_ = parts.join(QLatin1Char('\\'));
    open_ = true;
    return true;
}

void Registry::close_key()
{
    // open_ is needed beside current_, since an empty current_ is also the path of the open root.
    open_ = false;
    current_.clear();
    spelled_.clear();
}

bool Registry::key_exists(const QString &key) const
{
    QString canon;
    if (!canonical_key(key, &canon))
        return false;
    QMutexLocker lock(&cache().mutex);
    return key_at(root_, canon) != nullptr;
}

bool Registry::delete_key(const QString &key)
{
    return raise_on_fault(remove_key(key));
}

// A path that cannot be split, or one that means the root, gives false without a fault. A Registry
// that has the deleted key open keeps it open, and its next write makes the key again.
RegistryValue<bool> Registry::remove_key(const QString &key)
{
    QString canon;
    if (!canonical_key(key, &canon) || canon.isEmpty())
        return {};
    bool existed = false;
    const RegistryStatus status = modify(root_, outputs_, key, [&](Hive &h) {
        auto it = h.keys.find(canon);
        if (it == h.keys.end())
            return false;
        existed = true;
        const QString below = canon + QLatin1Char('\\');
        // Scans the whole map because a key and its subkeys need not be neighbours: "a b" sorts
        // between "a" and "a\b", as a space comes before "\". The separator in below keeps "ab"
        // from being deleted along with "a".
        for (auto i = h.keys.begin(); i != h.keys.end();) {
            if (i->first == canon || i->first.startsWith(below))
                i = h.keys.erase(i);
            else
                ++i;
        }
        return true;
    });
    return {existed, status};
}

QStringList Registry::subkey_names() const
{
    QStringList out;
    if (!open_)
        return out;
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    const Hive &h = hive_at(hive_path(root_));
    const QString prefix = current_.isEmpty() ? QString() : current_ + QLatin1Char('\\');
    // Entries that share the prefix are adjacent, so the loop starts at the first and stops after
    // the last. With "software" open, "software\morvane" is listed and "software\morvane\options"
    // is skipped, its parent having its own entry.
    for (auto it = h.keys.lower_bound(prefix); it != h.keys.end(); ++it) {
        if (!it->first.startsWith(prefix))
            break;
        const QString rest = it->first.mid(prefix.size());
        // The rest is empty only for the root itself, when the root is the open key.
        if (rest.isEmpty() || rest.contains(QLatin1Char('\\')))
            continue;
        const QString &spelled = it->second.spelled;
        // A top-level key has no separator; lastIndexOf then gives -1, and mid(0) takes the whole
        // spelling.
        out << spelled.mid(spelled.lastIndexOf(QLatin1Char('\\')) + 1);
    }
    return out;
}

QStringList Registry::value_names() const
{
    QStringList out;
    if (!open_)
        return out;
    QMutexLocker lock(&cache().mutex);
    if (const Key *k = key_at(root_, current_))
        for (const Value &v : k->values)
            out << v.name;
    return out;
}

bool Registry::value_exists(const QString &name) const
{
    if (!open_)
        return false;
    QMutexLocker lock(&cache().mutex);
    Key *k = key_at(root_, current_);
    return k != nullptr && k->find(name) != nullptr;
}

bool Registry::delete_value(const QString &name)
{
    return raise_on_fault(remove_value(name));
}

RegistryValue<bool> Registry::remove_value(const QString &name)
{
    if (!open_)
        return {false, kNoOpenKey};
    bool existed = false;
    const RegistryStatus status = modify(root_, outputs_, name, [&](Hive &h) {
        // The key may have been deleted since it was opened. Returning false then, as for a
        // missing value, tells modify that nothing changed, so nothing is saved.
        auto it = h.keys.find(current_);
        if (it == h.keys.end())
            return false;
        auto &values = it->second.values;
        for (auto v = values.begin(); v != values.end(); ++v) {
            if (v->name.compare(name, Qt::CaseInsensitive) == 0) {
                values.erase(v);
                existed = true;
                return true;
            }
        }
        return false;
    });
    return {existed, status};
}

namespace {

// Common to all readers; key is the canonical path. It returns a copy, so no pointer into the
// cache outlives the lock. If the open key was deleted, its values count as missing.
RegistryValue<Value> read_value(RegistryRoot root, bool open, const QString &key,
                                const QString &name, bool want_integer)
{
    if (!open)
        return {{}, kNoOpenKey};
    QMutexLocker lock(&cache().mutex);
    Key *k = key_at(root, key);
    Value *v = k == nullptr ? nullptr : k->find(name);
    if (v == nullptr)
        return {{}, fault(RegistryFault::MissingValue,
                          QStringLiteral("Value '%1' does not exist").arg(name))};
    if (v->is_integer != want_integer)
        return {{}, fault(RegistryFault::WrongType,
                          QStringLiteral("Invalid data type for '%1'").arg(name))};
    return {*v, {}};
}

}  // namespace

RegistryValue<int> Registry::integer(const QString &name) const
{
    const RegistryValue<Value> v = read_value(root_, open_, current_, name, true);
    return {v.value.integer, v.status};
}

RegistryValue<QString> Registry::text(const QString &name) const
{
    const RegistryValue<Value> v = read_value(root_, open_, current_, name, false);
    return {v.value.text, v.status};
}

// Goes through integer(), so a text value gives WrongType even when it reads "1". On a fault the
// value is false.
RegistryValue<bool> Registry::flag(const QString &name) const
{
    const RegistryValue<int> v = integer(name);
    return {v.value != 0, v.status};
}

int Registry::read_integer(const QString &name) const
{
    return raise_on_fault(integer(name));
}

QString Registry::read_string(const QString &name) const
{
    return raise_on_fault(text(name));
}

bool Registry::read_bool(const QString &name) const
{
    return raise_on_fault(flag(name));
}

namespace {

// Common to all writers. key finds the entry, and spelled is needed only to make a deleted key
// again with its upper and lower case.
RegistryStatus write_value(RegistryRoot root, OutputFileOps *outputs, bool open, const QString &key,
                           const QString &spelled, const Value &value)
{
    if (!open)
        return kNoOpenKey;
    return modify(root, outputs, value.name, [&](Hive &h) {
        auto it = h.keys.find(key);
        if (it == h.keys.end()) {
            // The open key was deleted meanwhile: the write makes it again.
            QStringList parts;
            split_key(spelled, &parts);
            it = h.keys.find(ensure_key(h, parts));
        }
        if (Value *old = it->second.find(value.name)) {
            // The type is compared first, so replacing the integer 1 by the text "1" counts as a
            // change. Texts are compared exactly, so a difference in case is stored.
            if (old->is_integer == value.is_integer
                && (value.is_integer ? old->integer == value.integer : old->text == value.text))
                return false;  // the same value: nothing to store
            const QString spelled = old->name;
            *old = value;
            old->name = spelled;
        } else {
            it->second.values.push_back(value);
        }
        return true;
    });
}

}  // namespace

RegistryStatus Registry::set_integer(const QString &name, int value)
{
    Value v;
    v.name = name;
    v.is_integer = true;
    v.integer = value;
    return write_value(root_, outputs_, open_, current_, spelled_, v);
}

RegistryStatus Registry::set_text(const QString &name, const QString &value)
{
    Value v;
    v.name = name;
    v.text = value;
    return write_value(root_, outputs_, open_, current_, spelled_, v);
}

RegistryStatus Registry::set_flag(const QString &name, bool value)
{
    return set_integer(name, value ? 1 : 0);
}

void Registry::write_integer(const QString &name, int value)
{
    raise_on_fault(set_integer(name, value));
}

void Registry::write_string(const QString &name, const QString &value)
{
    raise_on_fault(set_text(name, value));
}

void Registry::write_bool(const QString &name, bool value)
{
    raise_on_fault(set_flag(name, value));
}

// The counters belong to the thread, so a set has to end on the thread that opened it.
RegistryChangeSet::RegistryChangeSet(Ending ending, OutputFileOps *outputs) : ending_(ending), outputs_(outputs)
{
    ++open_change_sets;
    if (ending_ == Ending::Keep)
        ++keeping_change_sets;
}

RegistryChangeSet::~RegistryChangeSet()
{
    if (ended_)
        return;
    const RegistryStatus status = end();
    // Logged because a destructor must not throw; code that has to know about a failure calls
    // finish or commit first.
    if (!status.ok())
        qWarning("Morvane: the settings could not be written: %s", qPrintable(status.message));
}

RegistryStatus RegistryChangeSet::finish()
{
    return ended_ ? RegistryStatus{} : end();
}

void RegistryChangeSet::commit()
{
    raise_on_fault(finish());
}

RegistryStatus RegistryChangeSet::end()
{
    // Set before anything can fail, so the destructor does not lower the counters a second time
    // after a failed store.
    ended_ = true;
    if (ending_ == Ending::Keep)
        --keeping_change_sets;
    // With two sets nested, the inner end lowers the count from 2 to 1 and returns; the outer one
    // reaches 0 and stores, unless it ends with Keep.
    if (--open_change_sets > 0 || ending_ == Ending::Keep)
        return {};
    if (const Status stored = store_changed_hives(false, outputs_); !stored)
        return fault(RegistryFault::WriteFailed,
                     QStringLiteral("Failed to store the settings: %1").arg(reason(stored)));
    return {};
}

// Also tries again the hives that stayed dirty after a failed store.
RegistryStatus store_pending_changes(OutputFileOps *outputs)
{
    if (const Status stored = store_changed_hives(true, outputs); !stored)
        return fault(RegistryFault::WriteFailed,
                     QStringLiteral("Failed to store the settings: %1").arg(reason(stored)));
    return {};
}

// Changes not yet stored are dropped with the hives. Registry objects hold paths and no pointers
// into the cache, so they go on working and load the files again.
void Registry::reset_cache()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.hives.clear();
}

}  // namespace platform
