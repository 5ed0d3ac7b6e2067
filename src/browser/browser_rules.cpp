/*
 * Computes what the browser shows and offers for a selection, as plain values that the caller puts
 * into its widgets. kind_of classifies an item by its extension; its result feeds kind_line for
 * the panel text and command_states for the enabled commands, which main_commands narrows to the
 * main window's share. The remaining functions stand alone: they format sizes and system figures,
 * scale the meter and the preview, and take paths apart as strings. No state is kept between
 * calls, and folder_to_show is the one path function here that looks at the disk.
 */
#include "browser/browser_rules.h"

#include "cipher/CXcipher_table.h"
#include "links/viewer_table.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace browser {

// The rules run in order and later ones overwrite earlier ones: viewer table, encrypted
// extensions, then folder. A folder named "x.mvn" therefore first becomes "Encrypted " with code 8
// and ends as "Directory " with code -1.
Kind kind_of(const QString &ext, bool is_folder, bool has_subfolders, bool decrypt_no_extension)
{
    Kind k;
    // The kind of a file a viewer takes, as the viewer table names it.
    if (const links::ViewerRow *row = links::viewer_row(ext)) {
        const links::KindLabel label = links::kind_label(ext);
        // A viewer row may come without a label; text then stays empty and code -1, while archive
        // is still taken from the row.
        if (label.text) {
            k.text = QString::fromLatin1(label.text);
            k.code = label.code;
        }
        k.archive = row->kind == links::ViewerKind::Archive;
    }
    if (ext == QLatin1String(".mvn") || (ext.isEmpty() && decrypt_no_extension)) {
        k.text = QStringLiteral("Encrypted ");
        k.code = 8;
        k.no_desktop_open = true;
    }
    if (ext == QLatin1String(".mvo")) {
        k.text = QStringLiteral("Encrypted ");
        k.old_format = true;
        k.no_desktop_open = true;
    }
    // Only text, code and no_desktop_open are reset for a folder; archive and old_format keep what
    // its extension gave them.
    if (is_folder) {
        k.text = QStringLiteral("Directory ");
        if (has_subfolders)
            k.text += QStringLiteral("[Has Subdirectories]");
        k.code = -1;
        k.no_desktop_open = false;
    }
    return k;
}

// The kind texts end in a space, so "File." can be appended directly: "Encrypted " with code 8
// gives "Encrypted File.".
QString kind_line(const Kind &kind, bool is_folder)
{
    if (!is_folder && kind.code != -1)
        return kind.text + QStringLiteral("File.");
    return kind.text;
}

// Every command starts switched off and each case turns on its own. File and Folder share one
// case, so the extension tests apply to a folder's name as well.
CommandStates command_states(Selection selection, const QString &ext, const Kind &kind, bool outlook_available)
{
    CommandStates s;
    switch (selection) {
    case Selection::None:
        s.select_all_files = true;
        break;
    case Selection::Several:
        s.compress = true;
        s.view_selected_images = true;
        s.sfx = true;
        s.sfx_mail = outlook_available;
        break;
    case Selection::File:
    case Selection::Folder: {
        const bool file = selection == Selection::File;
        s.select_all_files = file;
        s.compress = ext != QLatin1String(".cmp");
        s.decompress = ext == QLatin1String(".cmp");
        s.view_selected_images = true;
        s.sfx = file;
        s.sfx_mail = file && outlook_available;
        s.view_contents = file;
        // Relies on the exact text kind_of sets, trailing space included; rewording it there would
        // offer the desktop's opener for encrypted files.
        s.desktop_open = !file || kind.text != QLatin1String("Encrypted ");
        s.folder_info = !file;
        s.id3 = ext == QLatin1String(".mp3");
        s.old_format = ext == QLatin1String(".mvo");
        break;
    }
    }
    return s;
}

links::MainCommandStates main_commands(const CommandStates &states)
{
    links::MainCommandStates m;
    m.compress = states.compress;
    m.decompress = states.decompress;
    m.sfx = states.sfx;
    m.sfx_mail = states.sfx_mail;
    m.old_format = states.old_format;
    return m;
}

// Integer arithmetic keeps large sizes exact. 1536 bytes give q = 1, r = 512, and the odd q goes
// up to 2; 2560 give q = 2, r = 512 and stay at 2. Zero and negative sizes give 0.
qint64 kb_rounded(qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    qint64 q = bytes / 1024;
    const qint64 r = bytes % 1024;
    if (r > 512 || (r == 512 && (q & 1)))
        ++q;
    return q;
}

QString size_kb_text(qint64 bytes)
{
    return int_to_str_thousands(kb_rounded(bytes)) + QStringLiteral(" KB");
}

QString attribute_text(bool read_only, bool hidden)
{
    QString t;
    if (read_only)
        t += QStringLiteral("[Read only] ");
    if (hidden)
        t += QStringLiteral("[Hidden]");
    return t;
}

QString several_text(int items, int files)
{
    QString t = QLatin1Char('[') + QString::number(items) + QStringLiteral("] items selected.");
    if (items != files)
        t += QStringLiteral(" [") + int_to_str_thousands(files) + QStringLiteral("] files selected.");
    return t;
}

// The bar's full length is the panel width less 4: a panel of 104 at load 50 gives a width of 50.
// The colour turns from green to red at 93 percent.
Meter memory_meter(qint64 load, int panel_width)
{
    Meter m;
    const double w = panel_width - 4;
    m.width = int(std::nearbyint(w / 100.0 * double(load)));
    m.colour = load < 93 ? QColor(50, 200, 15) : QColor(255, 0, 0);
    m.hint = QStringLiteral("Memory in use: [") + QString::number(load) + QStringLiteral("%]");
    return m;
}

QString kb_figure(qint64 bytes, const QLocale &locale)
{
    const qint64 k = qint64(std::nearbyint(double(bytes) / 1024.0));
    QLocale l = locale;
    // Clearing this option forces group separators even when the given locale is set to omit them;
    // the copy leaves the caller's locale unchanged.
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return (k == 0 ? QString() : l.toString(k)) + QStringLiteral(" KB");
}

QString system_information_text(const SystemFigures &f, const QLocale &locale)
{
    const QString r = QStringLiteral("\r");
    return QStringLiteral("Available Physical Memory: ") + kb_figure(f.avail_phys, locale) + r +
           QStringLiteral("Total Physical Memory: ") + kb_figure(f.total_phys, locale) + r +
           QStringLiteral("Memory in use: ") + QString::number(f.load) + QStringLiteral("%") + r +
           QStringLiteral("TTL Page file: ") + kb_figure(f.total_page, locale) + r +
           QStringLiteral("Available Page file: ") + kb_figure(f.avail_page, locale) + r +
           QStringLiteral("TTL virtual memory: ") + kb_figure(f.total_virtual, locale) + r +
           QStringLiteral("Available virtual memory: ") + kb_figure(f.avail_virtual, locale) + r +
           QStringLiteral("Processor:") + f.processor + r + QStringLiteral("Platform: ") + f.platform + r;
}

QString encrypted_information_text(const QString &path, int cipher_code, bool has_record)
{
    QString t = QStringLiteral("Encrypted File: \r[") + path + QStringLiteral("]\r\r");
    // An unknown cipher code has no row, and the algorithm line is then left out.
    if (const cipher::CipherRow *row = cipher::cipher_row(cipher_code))
        t += QStringLiteral("Encryption algorithm is ") + QLatin1String(row->name) + QStringLiteral("\r");
    t += has_record ? QStringLiteral("File Has Integrity record") : QStringLiteral("File does not have integrity record");
    return t + QStringLiteral("\r");
}

// A picture of 1600 x 600 in a pane of 400 x 300 has the ratios 4 and 2, so the factor is 4. A
// pane side of 0 counts as ratio 0 to avoid the division, and a picture smaller than the pane is
// raised to 1.
int preview_factor(int picture_width, int picture_height, int pane_width, int pane_height)
{
    const double rw = pane_width > 0 ? double(picture_width) / pane_width : 0.0;
    const double rh = pane_height > 0 ? double(picture_height) / pane_height : 0.0;
    const qint64 f = trunc_of_max(rw, rh);
    return int(qBound<qint64>(qint64(1), f, qint64(10)));
}

QString with_slash(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// A path ending in "/" is taken as a folder without asking the disk. Otherwise only an existing
// folder gets a slash added; a file or a path that does not exist yields the part up to its last
// "/".
QString folder_to_show(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    if (path.endsWith(QLatin1Char('/')))
        return path;
    if (QFileInfo(path).isDir())
        return path + QLatin1Char('/');
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parent_folder(const QString &folder)
{
    QString f = folder;
    // Trailing slashes go first, or the search for the last "/" would find the folder's own:
    // "/a/b/" becomes "/a/b" and then "/a/". The size test keeps the root's slash.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    if (f.size() <= 1)
        return QString();
    return f.left(f.lastIndexOf(QLatin1Char('/')) + 1);
}

QString item_name(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    // The root has no name after its slash, so it stands for itself instead of giving an empty
    // text.
    if (p == QLatin1String("/"))
        return p;
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString shorten_path(const QString &path, int max_width, const std::function<int(const QString &)> &width_of)
{
    if (width_of(path) <= max_width || !path.startsWith(QLatin1Char('/')))
        return path;
    const bool folder = path.endsWith(QLatin1Char('/'));
    QStringList parts = path.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // With a single component there is no folder to replace, so the path stays whole even if it is
    // too wide.
    if (parts.size() < 2)
        return path;
    // parts[0 .. n-2] are folders that may go; the last one stays.
    const QString tail = folder ? QStringLiteral("/") : QString();
    // For "/a/b/c.txt" the tries are "/.../b/c.txt" and then "/.../c.txt". The last one is
    // returned even when it exceeds max_width, because the name is not cut.
    for (int cut = 1; cut < parts.size(); ++cut) {
        const QString t = QStringLiteral("/.../") + parts.mid(cut).join(QLatin1Char('/')) + tail;
        if (width_of(t) <= max_width || cut == parts.size() - 1)
            return t;
    }
    return path;
}

}  // namespace browser
