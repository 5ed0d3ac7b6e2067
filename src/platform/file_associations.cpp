/*
 * Registers the program's file types with the desktop and takes them back again. Installing reads
 * the icons from a resource bundle, writes them, then writes the MIME package and the desktop
 * entry, makes the program the default in mimeapps.list and refreshes the databases. It stops at
 * the first failure, while removal goes on past one. The table of types feeds the package, the
 * entry and the icon paths, so these stay in step with each other. The package and the entry carry
 * a marker that tells the program's own files from those of others.
 */
#include "platform/file_associations.h"

#include "platform/atomic_file.h"
#include "platform/freedesktop.h"
#include "platform/status_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

namespace platform {

namespace fd = freedesktop;

namespace {

// Both markers are also part of the text written: this one ends the desktop entry, the next begins
// the comment in package_text. Changing a marker or its text alone would keep the program from
// knowing its own files.
const QString kMarker = QStringLiteral("X-Morvane-Written=true");
const QString kPackageMarker = QStringLiteral("<!-- Written by Morvane");
const QString kResourceRoot = QStringLiteral("/mvn_res_file_types");

struct FileType {
    const char *extension;
    const char *mime_type;
    const char *comment;
};

// The order matters: icon_paths follows it, and install_file_types lists its icon indexes as mvn,
// mvo, cmp to match.
const FileType kTypes[] = {
    {"mvn", "application/x-morvane-mvn", "Morvane encrypted file"},
    {"mvo", "application/x-morvane-mvo", "Morvane encrypted file (older format)"},
    {"cmp", "application/x-morvane-cmp", "Morvane archive"},
};

QString icon_name(const QString &mime_type)
{
    // The slash would split the file name into a folder and a file, so application/x-morvane-mvn
    // becomes application-x-morvane-mvn. The package names the icon through this same function,
    // which keeps it equal to the name of the png.
    return QString(mime_type).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString package_path()
{
    return fd::data_home() + QStringLiteral("mime/packages/morvane.xml");
}

QString entry_path()
{
    return fd::data_home() + QStringLiteral("applications/") + program_desktop_id();
}

QString icon_folder(const QString &kind)
{
    return fd::data_home() + QStringLiteral("icons/hicolor/48x48/") + kind + QLatin1Char('/');
}

QString mimeapps_path()
{
    return fd::config_home() + QStringLiteral("mimeapps.list");
}

QStringList icon_paths()
{
    // The program's own icon comes first, then one for each type, giving four paths with the
    // present table.
    QStringList paths{icon_folder(QStringLiteral("apps")) + QStringLiteral("morvane.png")};
    for (const FileType &t : kTypes)
        paths << icon_folder(QStringLiteral("mimetypes")) + icon_name(QString::fromLatin1(t.mime_type))
                     + QStringLiteral(".png");
    return paths;
}

QByteArray package_text()
{
    QString x = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Written by Morvane; removed when its file types are disassociated. -->\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    for (const FileType &t : kTypes) {
        const QString type = QString::fromLatin1(t.mime_type);
        // One arg call fills all four places at once, so a percent sign inside a value is not
        // taken for a further place.
        x += QStringLiteral("  <mime-type type=\"%1\">\n"
                            "    <comment>%2</comment>\n"
                            "    <icon name=\"%3\"/>\n"
                            "    <glob pattern=\"*.%4\"/>\n"
                            "  </mime-type>\n")
                 .arg(type, QString::fromLatin1(t.comment), icon_name(type), QString::fromLatin1(t.extension));
    }
    x += QStringLiteral("</mime-info>\n");
    return x.toUtf8();
}

QByteArray entry_text(const QString &program)
{
    // Only %1 to %3 are filled here; %f has no digit, so arg leaves it for the desktop to replace
    // with the file being opened. The types are joined by semicolons and the template adds the
    // closing one.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Morvane\n"
                          "Comment=Encrypts, decrypts and views files protected with a password\n"
                          "Exec=%1 %f\n"
                          "Icon=morvane\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%2;\n"
                          "%3\n")
        .arg(fd::desktop_exec_argument(program), program_mime_types().join(QLatin1Char(';')), kMarker)
        .toUtf8();
}

// The icons at the given indexes of the bundle, in the order of icon_paths.
Result<QList<QByteArray>> read_icons(const QString &bundle, const QList<int> &indexes)
{
    // Mounting the bundle under a root of its own keeps its paths apart from other resources; icon
    // 0 is then read from :/mvn_res_file_types/icons/0.
    if (!QResource::registerResource(bundle, kResourceRoot))
        return {{}, failure(QStringLiteral("The icons could not be read from %1.").arg(bundle))};
    Result<QList<QByteArray>> icons;
    for (int index : indexes) {
        QFile f(QStringLiteral(":") + kResourceRoot + QStringLiteral("/icons/") + QString::number(index));
        if (!f.open(QIODevice::ReadOnly)) {
            icons.status = failure(QStringLiteral("The resource bundle %1 holds no icon %2.").arg(bundle).arg(index));
            // Leaves the loop rather than the function, so that the bundle is unregistered after a
            // failure too.
            break;
        }
        icons.value.push_back(f.readAll());
    }
    QResource::unregisterResource(bundle, kResourceRoot);
    return icons;
}

// Rewrites a shared file with edit applied, keeping its permission bits.
template <typename Edit>
Status edit_shared_file(const QString &path, OutputFileOps *outputs, Edit edit)
{
    const bool exists = QFileInfo::exists(path);
    QFile f(path);
    if (exists && !f.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("%1 cannot be read.").arg(path));
    // A missing file is edited as empty text, so the first default can create the list.
    const QString before = exists ? QString::fromUtf8(f.readAll()) : QString();
    const QString after = edit(before);
    // An edit that changes nothing leaves the file unwritten.
    if (after == before)
        return {};
    return write_file_atomically(path, after.toUtf8(), file_mode_or(path, 0644), outputs).status;
}

}  // namespace

QStringList program_mime_types()
{
    QStringList types;
    for (const FileType &t : kTypes)
        types << QString::fromLatin1(t.mime_type);
    return types;
}

QString program_desktop_id()
{
    return QStringLiteral("morvane.desktop");
}

Status write_owned_file(const QString &path, const QByteArray &bytes, int mode, const QString &marker,
                        OutputFileOps *outputs)
{
    // Only a file known to be another program's stops the write; any other answer lets it go
    // ahead.
    if (fd::text_file_owner(path, marker) == fd::Owner::Theirs)
        return failure(QStringLiteral("%1 belongs to another program; it was left as it is.").arg(path));
    if (const auto written = write_file_atomically(path, bytes, mode_t(mode), outputs); !written)
        return failure(QStringLiteral("%1 could not be written: %2").arg(path, reason(written)));
    return {};
}

Status remove_owned_file(const QString &path, const QString &marker)
{
    // Stricter than writing: whatever is not known to be the program's own stays in place, and
    // that counts as success.
    if (fd::text_file_owner(path, marker) != fd::Owner::Ours)
        return {};
    if (!QFile::remove(path))
        return failure(QStringLiteral("%1 could not be removed.").arg(path));
    return {};
}

Status install_file_types(const QString &program, const QString &resource_bundle, const FileTypeIcons &icons,
                          OutputFileOps *outputs)
{
    // All icons are read before anything is written, so an unreadable bundle changes nothing on
    // the disk. The indexes stand in the order of icon_paths: with mvn 3, mvo 4 and cmp 5 the list
    // is 0, 3, 4, 5, and pictures.value[2], icon 4, goes to the mvo path.
    const Result<QList<QByteArray>> pictures =
        read_icons(resource_bundle, {0, icons.mvn, icons.mvo, icons.cmp});
    if (!pictures)
        return pictures.status;
    const QStringList paths = icon_paths();
    for (int i = 0; i < paths.size(); ++i)
        if (const auto written = write_file_atomically(paths[i], pictures.value[i], 0644, outputs); !written)
            return failure(QStringLiteral("%1 could not be written: %2").arg(paths[i], reason(written)));
    if (Status written = write_owned_file(package_path(), package_text(), 0644, kPackageMarker, outputs); !written)
        return written;
    if (Status written = write_owned_file(entry_path(), entry_text(program), 0644, kMarker, outputs); !written)
        return written;
    // Comes after the entry is written, so the list does not name a desktop file that is not there
    // yet.
    if (Status edited = edit_shared_file(mimeapps_path(), outputs,
                                         [](const QString &text) {
                                             return fd::with_default_application(text, program_mime_types(),
                                                                                 program_desktop_id());
                                         });
        !edited)
        return edited;
    // The databases are built from the files written above, so the refresh has to come last.
    fd::refresh_database(QStringLiteral("update-mime-database"), fd::data_home() + QStringLiteral("mime"));
    fd::refresh_database(QStringLiteral("update-desktop-database"),
                         fd::data_home() + QStringLiteral("applications"));
    return {};
}

Status remove_file_types(OutputFileOps *outputs)
{
    // Every step is tried; the last failure is the one reported.
    Status result;
    // Without a list there is no default to take out.
    if (QFileInfo::exists(mimeapps_path()))
        keep_failure(result, edit_shared_file(mimeapps_path(), outputs, [](const QString &text) {
            return fd::without_default_application(text, program_mime_types(), program_desktop_id());
        }));
    // Noted before the removal, since afterwards the files may be gone and the refreshes below
    // would be skipped just when they are needed.
    const bool had_package = QFileInfo::exists(package_path());
    const bool had_entry = QFileInfo::exists(entry_path());
    keep_failure(result, remove_owned_file(entry_path(), kMarker));
    keep_failure(result, remove_owned_file(package_path(), kPackageMarker));
    // Icons carry no marker and are removed by path alone; one that is already missing is no
    // failure.
    for (const QString &path : icon_paths())
        if (QFileInfo::exists(path) && !QFile::remove(path))
            keep_failure(result, failure(QStringLiteral("%1 could not be removed.").arg(path)));
    if (had_package)
        fd::refresh_database(QStringLiteral("update-mime-database"), fd::data_home() + QStringLiteral("mime"));
    if (had_entry)
        fd::refresh_database(QStringLiteral("update-desktop-database"),
                             fd::data_home() + QStringLiteral("applications"));
    return result;
}

}  // namespace platform
