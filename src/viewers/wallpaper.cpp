/*
 * Writes pictures to disk and makes one the desktop's wallpaper. Both public writers end in
 * write_file, which encodes in memory first and then replaces the file through AtomicOutput.
 * Setting the wallpaper has two halves: wallpaper_calls only decides which programs to call, from
 * what it is given, and apply_wallpaper looks at the real session and runs them in that order.
 * Failures come back as false or an empty value, not as exceptions from the writers.
 */
#include "viewers/wallpaper.h"

#include "engine/container/container_io.h"
#include "utilities/some_utility_functions.h"
#include "viewers/jpeg_codec.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

namespace viewers {

// Empty when the folder cannot be found; write_file refuses an empty path, so the failure surfaces
// there as false.
QString wallpaper_path()
{
    try {
        return get_windows_dir() + QStringLiteral("/MorvaneWallpaper.bmp");
    } catch (const std::exception &) {
        return QString();
    }
}

namespace {

// Quality of a picture saved as JPEG.
constexpr int saved_jpeg_quality = 90;

// The picture's file in format, or nothing when it cannot be made.
QByteArray encoded_picture(const QImage &picture, const QByteArray &format)
{
    // JPEG goes through the project's own encoder with a fixed quality; RGB888 has no alpha
    // channel, so transparency is dropped.
    if (format == "JPEG")
        return encode_jpeg(picture.convertToFormat(QImage::Format_RGB888), saved_jpeg_quality).value;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG takes the picture as it is, with any transparency; the other format is reduced to RGB888
    // first.
    const QImage pixels = format == "PNG" ? picture : picture.convertToFormat(QImage::Format_RGB888);
    if (!pixels.save(&buffer, format.constData()))
        return QByteArray();
    return bytes;
}

bool write_file(const QImage &picture, const QString &path, const QByteArray &format, bool private_file,
                platform::OutputFileOps *ops)
{
    // An empty format is how picture_format_for_name reports an unknown extension, so such a name
    // is refused before the disk is touched.
    if (picture.isNull() || path.isEmpty() || format.isEmpty())
        return false;
    // Encoded before the output is opened, so a picture that cannot be encoded leaves an existing
    // file as it was.
    const QByteArray bytes = encoded_picture(picture, format);
    if (bytes.isEmpty())
        return false;
    // Read before the file is replaced, while the old permissions can still be seen. The mask
    // 07777 strips the file type: a mode of 0100644 gives 0644. If stat fails, the file is treated
    // as new.
    struct stat st {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    try {
        container::AtomicOutput out(ops);
        if (!out.open(path.toStdString()))
            return false;
        out.stream().Write(bytes.constData(), std::size_t(bytes.size()));
        // The wallpaper is the user's alone; a file saved over keeps its
        // permissions; a new one gets the usual ones.
        const platform::Status committed = private_file ? out.commit(bytes.size(), mode_t(0600))
                                           : existed    ? out.commit(bytes.size(), mode_t(st.st_mode & 07777))
                                                        : out.commit(bytes.size());
        if (!committed)
            return false;
    } catch (const std::exception &) {
        // An exception while opening, writing or committing becomes a plain false for the caller.
        return false;
    }
    return true;
}

}  // namespace

bool write_bmp(const QImage &picture, const QString &path, bool private_file, platform::OutputFileOps *ops)
{
    return write_file(picture, path, "BMP", private_file, ops);
}

// The extension alone decides, whatever its case: "Photo.JPG" gives "JPEG", and "photo.gif" gives
// an empty result.
QByteArray picture_format_for_name(const QString &path)
{
    const QString ext = utilities::ascii_lower(utilities::extract_file_ext(path));
    if (ext == QLatin1String(".bmp"))
        return "BMP";
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") || ext == QLatin1String(".jpe"))
        return "JPEG";
    if (ext == QLatin1String(".png"))
        return "PNG";
    return QByteArray();
}

bool write_picture(const QImage &picture, const QString &path, platform::OutputFileOps *ops)
{
    return write_file(picture, path, picture_format_for_name(path), false, ops);
}

// Starts nothing itself, and has_program is passed in, so the choice depends on the arguments
// alone. Several groups can apply at once; their calls are then listed one after another.
std::vector<ProgramCall> wallpaper_calls(const QString &path, const QString &desktop,
                                         bool session_bus, const QStringList &xfce_properties,
                                         const std::function<bool(const QString &)> &has_program)
{
    std::vector<ProgramCall> calls;
    const QString uri = QUrl::fromLocalFile(path).toString();
    // The desktop name may be a list such as "ubuntu:GNOME", hence the search for a part of it in
    // lower case.
    const QString lower = desktop.toLower();
    if (lower.contains(QLatin1String("xfce")) && has_program(QStringLiteral("xfconf-query"))) {
        // One call for each property; an empty list adds none.
        for (const QString &property : xfce_properties)
            calls.push_back({QStringLiteral("xfconf-query"),
                             {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), property,
                              QStringLiteral("-s"), path}});
    }
    if (has_program(QStringLiteral("gsettings")) &&
        (lower.contains(QLatin1String("gnome")) || lower.contains(QLatin1String("unity")) ||
         lower.contains(QLatin1String("cinnamon")) || lower.contains(QLatin1String("budgie")))) {
        const QString schema = lower.contains(QLatin1String("cinnamon")) ? QStringLiteral("org.cinnamon.desktop.background")
                                                                          : QStringLiteral("org.gnome.desktop.background");
        calls.push_back({QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri"), uri}});
        // Where the schema lacks this key the call fails, but apply_wallpaper carries on and needs
        // just one success.
        calls.push_back({QStringLiteral("gsettings"),
                         {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), uri}});
        calls.push_back({QStringLiteral("gsettings"),
                         {QStringLiteral("set"), schema, QStringLiteral("picture-options"), QStringLiteral("stretched")}});
    }
    // Does not depend on the desktop's name, so it also serves desktops that match none of the
    // tests above.
    if (session_bus && has_program(QStringLiteral("gdbus")))
        calls.push_back({QStringLiteral("gdbus"),
                         {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                          QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("--object-path"),
                          QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("--method"),
                          QStringLiteral("org.freedesktop.portal.Wallpaper.SetWallpaperURI"), QString(), uri,
                          QStringLiteral("{'show-preview': <false>, 'set-on': <'background'>}")}});
    return calls;
}

namespace {

// Blocks the caller for up to ten seconds. A program that could not be started or did not end in
// time counts as failed.
bool run_call(const ProgramCall &call, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(call.program, call.arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        // Gives the killed process a moment to end before the QProcess object is destroyed.
        process.waitForFinished(1000);
        return false;
    }
    // Filled before the exit code is looked at, so output may hold text even when the result is
    // false.
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

bool apply_wallpaper(const QString &path)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString desktop = env.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const auto has_program = [](const QString &name) {
        return !QStandardPaths::findExecutable(name).isEmpty();
    };
    QStringList xfce;
    if (desktop.contains(QLatin1String("xfce"), Qt::CaseInsensitive) && has_program(QStringLiteral("xfconf-query"))) {
        QByteArray listing;
        // Lists the channel's properties and keeps those ending in "/last-image", the ones that
        // hold a picture's path. If the listing fails, xfce stays empty and no xfconf-query call
        // is made.
        if (run_call({QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")}},
                     &listing))
            for (const QByteArray &line : listing.split('\n'))
                if (line.endsWith("/last-image"))
                    xfce << QString::fromUtf8(line.trimmed());
    }
    bool done = false;
    for (const ProgramCall &call :
         wallpaper_calls(path, desktop, env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), xfce, has_program)) {
        // The gsettings calls after the first only refine it.
        const bool ok = run_call(call);
        // True as soon as one call has worked; a later failure does not take it back. The call was
        // already run above, so the short circuit skips nothing.
        done = done || ok;
        if (ok && call.program == QLatin1String("gdbus"))
            break;
    }
    return done;
}

}  // namespace viewers
