/*
 * Cuts a path at its last slash: lastIndexOf gives -1 when there is none, so adding 1 yields an
 * empty folder part and the whole file name without a special case.
 */
#include "utilities/path_parts.h"

namespace utilities {

QString folder_part(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString file_name_part(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString lower_extension(const QString &path)
{
    const QString name = file_name_part(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = dot < 0 ? QString() : name.mid(dot);
    for (QChar &c : ext)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return ext;
}

}  // namespace utilities
