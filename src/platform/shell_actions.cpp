/*
 * Adds the program's encrypt and decrypt entries to the context menus of several Linux file
 * managers, and takes them out again. One table of actions feeds three forms: a KDE service menu,
 * one script per action for Nautilus and Nemo, and entries within Thunar's uca.xml. The service
 * menu and the scripts are whole files that carry a marker and go through write_owned_file and
 * remove_owned_file. uca.xml can hold the user's own actions as well, so edit_uca changes just the
 * entries with our ids.
 */
#include "platform/shell_actions.h"

#include "platform/atomic_file.h"
#include "platform/file_associations.h"
#include "platform/freedesktop.h"
#include "platform/status_text.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

namespace fd = freedesktop;

namespace {

// Appears in the text of the service menu and of each script, and is also handed to the calls that
// write and remove them, so both uses must stay the same. uca.xml does not carry it.
const QString kMarker = QStringLiteral("Written by Morvane");

struct Action {
    const char *id;       // Thunar's unique-id, the service menu's action name
    const char *name;     // the menu item
    const char *switch_;  // the program's command-line switch
    // Used in the script's comment line and as Thunar's description; the service menu leaves it
    // out.
    const char *description;
};

// A row added here reaches all three forms. A name is also the file name of a script, and an id
// marks our entry in uca.xml, so after changing either, remove_shell_actions no longer looks for
// what was installed under the old one. Keep the texts in Latin-1 and the ids free of XML special
// characters, since they are inserted unescaped.
const Action kActions[] = {
    {"morvane-encrypt", "Encrypt with Morvane", "e", "Encrypts the chosen files with a password."},
    {"morvane-decrypt", "Decrypt with Morvane", "d", "Decrypts the chosen files."},
};

QString service_menu_path()
{
    // The paths here are joined without a separator, so data_home() and config_home() have to end
    // in "/".
    return fd::data_home() + QStringLiteral("kio/servicemenus/morvane.desktop");
}

QStringList script_folders()
{
    return {fd::data_home() + QStringLiteral("nautilus/scripts/"),
            fd::data_home() + QStringLiteral("nemo/scripts/")};
}

QString uca_path()
{
    return fd::config_home() + QStringLiteral("Thunar/uca.xml");
}

QStringList ids()
{
    QStringList list;
    for (const Action &a : kActions)
        list << QString::fromLatin1(a.id);
    return list;
}

// The Actions line lists the ids, as in "morvane-encrypt;morvane-decrypt;", and each id needs a
// group "[Desktop Action morvane-encrypt]" of the same spelling for its entry to appear.
QByteArray service_menu(const QString &program)
{
    QString t = QStringLiteral("[Desktop Entry]\n"
                               "Type=Service\n"
                               "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                               "MimeType=all/allfiles;inode/directory;\n"
                               "X-KDE-Submenu=Morvane\n"
                               "X-Morvane=%1\n"
                               "Actions=")
                    .arg(kMarker);
    for (const Action &a : kActions)
        t += QString::fromLatin1(a.id) + QLatin1Char(';');
    t += QLatin1Char('\n');
    for (const Action &a : kActions)
        t += QStringLiteral("\n[Desktop Action %1]\nName=%2\nIcon=morvane\nExec=%3 %4 %F\n")
                 .arg(QString::fromLatin1(a.id), QString::fromLatin1(a.name),
                      fd::desktop_exec_argument(program), QString::fromLatin1(a.switch_));
    return t.toUtf8();
}

QByteArray script(const QString &program, const Action &a)
{
    // The file manager hands the chosen files over as arguments.
    return QStringLiteral("#!/bin/sh\n# %1: %2\nexec %3 %4 \"$@\"\n")
        .arg(kMarker, QString::fromLatin1(a.description), fd::shell_quote(program),
             QString::fromLatin1(a.switch_))
        .toUtf8();
}

QString uca_actions(const QString &program)
{
    QString x;
    for (const Action &a : kActions) {
        // Two layers of quoting, and their order matters: first for the shell that runs the
        // command, then XML escaping for the file. Reading the XML takes off the outer layer and
        // leaves the shell's quoting intact.
        const QString command =
            fd::shell_quote(program) + QLatin1Char(' ') + QString::fromLatin1(a.switch_) + QStringLiteral(" %F");
        x += QStringLiteral("<action>\n"
                            "\t<icon>morvane</icon>\n"
                            "\t<name>%1</name>\n"
                            "\t<submenu></submenu>\n"
                            "\t<unique-id>%2</unique-id>\n"
                            "\t<command>%3</command>\n"
                            "\t<description>%4</description>\n"
                            "\t<range></range>\n"
                            "\t<patterns>*</patterns>\n"
                            "\t<directories/>\n"
                            "\t<audio-files/>\n"
                            "\t<image-files/>\n"
                            "\t<other-files/>\n"
                            "\t<text-files/>\n"
                            "\t<video-files/>\n"
                            "</action>\n")
                 .arg(fd::xml_escape(QString::fromLatin1(a.name)), QString::fromLatin1(a.id),
                      fd::xml_escape(command), fd::xml_escape(QString::fromLatin1(a.description)));
    }
    return x;
}

// Thunar reads the system's file only while the user has none: a new user
// file starts from it, so its actions stay offered.
QString uca_start()
{
    // The first file that can be opened wins, in the order config_dirs() gives; the files are not
    // merged.
    for (const QString &dir : fd::config_dirs()) {
        QFile f(dir + QStringLiteral("Thunar/uca.xml"));
        if (f.open(QIODevice::ReadOnly))
            return QString::fromUtf8(f.readAll());
    }
    return fd::empty_uca_file();
}

// Rewrites uca.xml with our actions (program non-empty) or without them.
Status edit_uca(const QString &program, OutputFileOps *outputs)
{
    const QString path = uca_path();
    const bool exists = QFileInfo::exists(path);
    // Nothing to take out, and going on would create a file during removal.
    if (!exists && program.isEmpty())
        return {};
    QString text;
    if (exists) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("%1 cannot be read.").arg(path));
        text = QString::fromUtf8(f.readAll());
    } else {
        text = uca_start();
    }
    // An empty replacement asks for our ids to be taken out. No result means the text was not
    // accepted, and the function returns before anything is written.
    const std::optional<QString> edited =
        fd::with_uca_actions(text, ids(), program.isEmpty() ? QString() : uca_actions(program));
    if (!edited)
        return failure(QStringLiteral("%1 is not a file of custom actions; it was left as it is.").arg(path));
    // Skips the write when nothing changed. It also comes before the removal below, so a file that
    // the edit leaves as it was is not deleted even if it has no actions in it.
    if (exists && *edited == text)
        return {};
    // What is left of a file that we started empty goes with our actions.
    if (program.isEmpty() && *edited == fd::empty_uca_file()) {
        if (QFile::remove(path))
            return {};
        return failure(QStringLiteral("%1 could not be removed.").arg(path));
    }
    if (const auto written = write_file_atomically(path, edited->toUtf8(), file_mode_or(path, 0644), outputs);
        !written)
        return failure(QStringLiteral("%1 could not be written: %2").arg(path, reason(written)));
    return {};
}

}  // namespace

// Lists the paths whether or not the files exist: one service menu, two scripts in each of two
// folders, and uca.xml, six in all. It must name the same places as install_shell_actions.
QStringList shell_action_files()
{
    QStringList files{service_menu_path()};
    for (const QString &folder : script_folders())
        for (const Action &a : kActions)
            files << folder + QString::fromLatin1(a.name);
    files << uca_path();
    return files;
}

// Stops at the first failure and leaves the files written before it in place. uca.xml comes last,
// so it is not touched unless the others succeeded.
Status install_shell_actions(const QString &program, OutputFileOps *outputs)
{
    if (Status written = write_owned_file(service_menu_path(), service_menu(program), 0755, kMarker, outputs);
        !written)
        return written;
    for (const QString &folder : script_folders())
        for (const Action &a : kActions)
            if (Status written = write_owned_file(folder + QString::fromLatin1(a.name), script(program, a), 0755,
                                                  kMarker, outputs);
                !written)
                return written;
    return edit_uca(program, outputs);
}

Status remove_shell_actions(OutputFileOps *outputs)
{
    // Every file is tried; the last failure is the one reported.
    Status result = remove_owned_file(service_menu_path(), kMarker);
    for (const QString &folder : script_folders())
        for (const Action &a : kActions)
            keep_failure(result, remove_owned_file(folder + QString::fromLatin1(a.name), kMarker));
    // The empty program is what tells edit_uca to take our actions out.
    keep_failure(result, edit_uca(QString(), outputs));
    return result;
}

}  // namespace platform
