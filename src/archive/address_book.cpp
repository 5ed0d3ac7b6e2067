/*
 * Keeps the remembered mail addresses as a sorted list in memory and as a text file, and settles
 * which addresses a send goes to. The free functions work on plain string lists, and AddressBook
 * applies them to its own list. A load that succeeds, or clear_file, has to come before save,
 * because save refuses to write while read_ is false.
 */
#include "archive/address_book.h"

#include "platform/atomic_file.h"
#include "platform/registry.h"

#include <QFile>

#include <algorithm>

namespace archive {

QString address_file_path()
{
    QString dir = platform::config_dir();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("em_addr");
}

bool contains_ignoring_case(const QStringList &items, const QString &text)
{
    const QString lower = text.toLower();
    return std::any_of(items.begin(), items.end(), [&](const QString &i) { return i.toLower() == lower; });
}

void add_sorted(QStringList &items, const QString &text)
{
    // upper_bound places an equal item after those already there: adding "Bob" to anna, bob, carl
    // gives anna, bob, Bob, carl. The list must already be in this same order, or the search lands
    // in the wrong place.
    auto at = std::upper_bound(items.begin(), items.end(), text, [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    items.insert(at, text);
}

bool is_refused_address_character(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(';') || c == QLatin1Char(',');
}

void AddressBook::load(const QString &path)
{
    addresses_.clear();
    // Dropped before anything can fail, so that each early return below leaves save blocked and
    // the file on disk as it was.
    read_ = false;
    QFile file(path);
    if (!file.exists()) {
        read_ = true;
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    // Splitting at LF and then cutting one CR accepts both line endings. Each line goes in through
    // add_sorted, so the order in the file does not matter.
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            add_sorted(addresses_, QString::fromUtf8(line));
    }
    read_ = true;
}

bool AddressBook::save(const QString &path, platform::OutputFileOps *outputs) const
{
    if (!read_)
        return false;
    QByteArray bytes;
    for (const QString &a : addresses_)
        bytes += a.toUtf8() + "\r\n";
    return platform::write_file_atomically(path, bytes, platform::file_mode_or(path, 0600), outputs).ok();
}

void AddressBook::clear_file(const QString &path)
{
    QFile::remove(path);
    addresses_.clear();
    read_ = true;
}

void AddressBook::store_recipients(const QStringList &recipients)
{
    for (const QString &r : recipients) {
        // Each address is stored before the next one is tested, so a repeat within recipients is
        // skipped too.
        if (r.trimmed().isEmpty() || contains_ignoring_case(addresses_, r))
            continue;
        add_sorted(addresses_, r.toLower());
    }
}

QStringList recipients_for_send(QStringList &recipient_list, const QString &typed)
{
    if (!recipient_list.isEmpty())
        return recipient_list;
    if (typed.isEmpty())
        return {};
    if (!contains_ignoring_case(recipient_list, typed))
        recipient_list.append(typed);
    return {typed};
}

void take_typed_address(const QString &typed, QStringList &recipient_list, QStringList &drop_down)
{
    if (!contains_ignoring_case(recipient_list, typed))
        recipient_list.append(typed);
    // The recipients keep the order of entry, while the drop-down is kept sorted.
    if (!contains_ignoring_case(drop_down, typed))
        add_sorted(drop_down, typed);
}

}  // namespace archive
