/*
 * Reads a picture file whole, checking its size against the cap before taking any bytes.
 */
#include "viewers/picture_file.h"

#include "platform/status_text.h"

#include <QFile>

namespace viewers {

platform::Result<QByteArray> read_picture_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, platform::failure(file.errorString())};
    if (file.size() > max_picture_file_bytes)
        return {{}, platform::failure(QStringLiteral("The file is too large to be a picture."))};
    QByteArray bytes = file.readAll();
    // readAll hands back what it got even after an error, so a partly read file is caught only
    // here.
    if (file.error() != QFileDevice::NoError)
        return {{}, platform::failure(file.errorString())};
    return {bytes, {}};
}

}  // namespace viewers
