/*
 * Turns the parameters of a program start into a StartRequest that says what to select, show and
 * run, without doing any of it. Paths are first made absolute against the working folder, then the
 * disk is asked whether they are files or folders, so the answer depends on what exists at that
 * moment. The reset switches have their own tests, and request() does not report them.
 */
#include "app/command_line.h"
#include "utilities/path_parts.h"

#include <QDir>
#include <QFileInfo>

namespace app {

CommandLine::CommandLine(const QStringList &parameters, const QString &working_dir)
    : parameters_(parameters), working_dir_(working_dir)
{
}

CommandLine CommandLine::from_arguments(const QStringList &arguments, const QString &working_dir)
{
    // mid(1) of an empty list is an empty list, so a start without even a program name counts as
    // no parameters.
    return CommandLine(arguments.mid(1), working_dir);
}

bool CommandLine::reset_del() const
{
    // The count is tested first because first() needs a list that is not empty.
    return count() == 1 && parameters_.first() == QLatin1String("/del");
}

bool CommandLine::reset_clr() const
{
    return count() == 1 && parameters_.first() == QLatin1String("/clr");
}

QString CommandLine::absolute(const QString &parameter) const
{
    // Without this an empty parameter would resolve to the working folder itself.
    if (parameter.isEmpty())
        return QString();
    // cleanPath drops a trailing "/", so it is noted first and put back: "docs/../pics/" from
    // "/home/a" becomes "/home/a/pics/". The root keeps its slash through cleaning and gets no
    // second one.
    const bool trailing = parameter.endsWith(QLatin1Char('/'));
    QString p = QDir::cleanPath(QDir(working_dir_).absoluteFilePath(parameter));
    if (trailing && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString CommandLine::extension_of(const QString &path)
{
    // Only the file name is searched, so a dot in a folder name does not count: "/a.b/c" has no
    // extension, "/x/Report.TAR.GZ" gives ".gz".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return QString();
    return name.mid(dot).toLower();
}

namespace {

bool is_folder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool is_file(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

}  // namespace

StartRequest CommandLine::request() const
{
    StartRequest r;
    const int n = count();
    if (n == 0)
        return r;

    const QString first = parameters_.first();
    // A single folder also comes here; n is then 1, the loop below does not run and items stays
    // empty.
    if (n >= 2 || is_folder(absolute(first))) {
        r.kind = StartRequest::Kind::Several;
        QString last_folder;
        for (int i = 1; i < n; ++i) {
            StartRequest::Item item;
            item.path = absolute(parameters_.at(i));
            // Each turn overwrites this, so the last parameter decides the folder shown.
            last_folder = utilities::folder_part(item.path);
            if (is_folder(item.path)) {
                item.folder = true;
                if (!item.path.endsWith(QLatin1Char('/')))
                    item.path += QLatin1Char('/');
            }
            r.items.append(item);
        }
        // With any other first word, "E" included, the items are still listed but run stays None
        // and the window is not asked for.
        if (first == QLatin1String("e") || first == QLatin1String("d")) {
            r.run = first == QLatin1String("e") ? StartRequest::Run::Encrypt : StartRequest::Run::Decrypt;
            r.show_window = true;
            r.folder = last_folder;
        }
        return r;
    }

    // One parameter that is not a folder.
    const QString path = absolute(first);
    if (!is_file(path))
        return r;
    r.kind = StartRequest::Kind::SingleFile;
    r.file = path;
    r.folder = utilities::folder_part(path);
    r.extension = extension_of(path);
    r.show_window = true;
    // The extension is already in lower case, so "Photo.MVN" is decrypted. A file without an
    // extension falls through to Encrypt.
    if (r.extension == QLatin1String(".mvo"))
        r.run = StartRequest::Run::OldFormatNotice;
    else if (r.extension == QLatin1String(".mvn"))
        r.run = StartRequest::Run::Decrypt;
    else if (r.extension == QLatin1String(".cmp"))
        r.run = StartRequest::Run::OpenArchive;
    else
        r.run = StartRequest::Run::Encrypt;
    return r;
}

}  // namespace app
