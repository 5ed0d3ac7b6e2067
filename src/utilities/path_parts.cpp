#include "utilities/path_parts.h"

#include "utilities/some_utility_functions.h"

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
    return ascii_lower(extract_file_ext(file_name_part(path)));
}

}  // namespace utilities
