#pragma once

// The freedesktop.org files through which this desktop learns about programs:
// the user's folders, the quoting their command lines need, and editors for
// the shared files (mimeapps.list, Thunar's uca.xml) that change only the
// lines or elements that belong to us.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::freedesktop {

// $XDG_DATA_HOME (else $HOME/.local/share) and $XDG_CONFIG_HOME (else
// $HOME/.config), each ending with "/".
QString data_home();
QString config_home();
// The system configuration folders ($XDG_CONFIG_DIRS, else /etc/xdg), each
// ending with "/".
QStringList config_dirs();

// One argument for a POSIX shell (and GLib's command-line parser): kept as it
// is when it holds only safe characters, else between single quotes.
QString shell_quote(const QString &argument);
// One argument of a desktop entry's Exec key, written as the key's value
// (quoted and escaped as the desktop entry rules ask, "%" doubled).
QString desktop_exec_argument(const QString &argument);
// Text for XML character data and attribute values.
QString xml_escape(const QString &text);

// mimeapps.list: makes desktop_id the default application of each mime type
// (and lists it among the added associations), or takes it away again. Lines
// that are not ours stay as they were; a section that we emptied goes.
QString with_default_application(const QString &text, const QStringList &mime_types,
                                 const QString &desktop_id);
QString without_default_application(const QString &text, const QStringList &mime_types,
                                    const QString &desktop_id);

// Thunar's uca.xml: the text with every <action> whose <unique-id> is one of
// ids removed and actions_xml (complete <action> elements) added before the
// closing </actions>. Everything else stays as it was. nullopt when the text
// is not a well-formed actions file (it is then left alone).
std::optional<QString> with_uca_actions(const QString &text, const QStringList &ids,
                                        const QString &actions_xml);
// An empty actions file, to start from when there is none.
QString empty_uca_file();

// A file written by us carries marker somewhere in its text.
enum class Owner { Missing, Ours, Theirs };
Owner text_file_owner(const QString &path, const QString &marker);

// Runs a desktop database tool (update-mime-database, update-desktop-database)
// on folder when it is installed; false when it is missing or fails.
bool refresh_database(const QString &tool, const QString &folder);

}  // namespace platform::freedesktop
