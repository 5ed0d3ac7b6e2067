#pragma once

// The desktop wallpaper: the picture is written as a BMP file of the user's
// own (mode 0600) in the program's data folder, and the desktop is told to
// show it through its own setting: the desktop portal, GNOME's gsettings or
// XFCE's xfconf-query, whichever this session has.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {
class OutputFileOps;
}

namespace viewers {

// The bitmap's path: the user's data folder + "/MorvaneWallpaper.bmp".
// Empty when the folder cannot be had.
QString wallpaper_path();

// Writes picture as a BMP to path, whatever its extension, replacing it
// only once the new file is whole; mode 0600 when private. false on any
// failure (nothing is left half-written). The file goes through ops (not
// owned; none: the real file operations), as with write_picture.
bool write_bmp(const QImage &picture, const QString &path, bool private_file,
               platform::OutputFileOps *ops = nullptr);

// The format a saved picture takes from its name's extension: "BMP" for
// ".bmp", "JPEG" for ".jpg", ".jpeg" and ".jpe", "PNG" for ".png"; empty for
// any other.
QByteArray picture_format_for_name(const QString &path);

// Writes picture to path in the format its name says, as write_bmp does.
// false for a name of no known format and on any failure.
bool write_picture(const QImage &picture, const QString &path, platform::OutputFileOps *ops = nullptr);

struct ProgramCall {
    QString program;
    QStringList arguments;
    bool operator==(const ProgramCall &) const = default;
};

// The calls that set path as the wallpaper, in the order they are tried:
// the portal (through gdbus) when there is a session bus, gsettings on
// GNOME-like desktops, xfconf-query on XFCE (for each of the backdrop
// properties listed in xfce_properties). has_program tells which programs
// are installed.
std::vector<ProgramCall> wallpaper_calls(const QString &path, const QString &desktop,
                                         bool session_bus, const QStringList &xfce_properties,
                                         const std::function<bool(const QString &)> &has_program);

// Runs the calls for path in this session until one works; false when none
// did.
bool apply_wallpaper(const QString &path);

}  // namespace viewers
