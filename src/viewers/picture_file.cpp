#include "viewers/picture_file.h"

#include <QFile>

namespace viewers {

bool read_picture_file(const QString &path, QByteArray &bytes, QString *error)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.size() > max_picture_file_bytes) {
        if (error)
            *error = QStringLiteral("The file is too large to be a picture.");
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace viewers
