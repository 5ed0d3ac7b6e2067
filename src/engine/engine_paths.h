#pragma once

// Small path and text conversions between Qt and the container code.

#include "engine/container/container_format.h"

#include <QFile>
#include <QString>

#include <string>

namespace engine {

inline std::string native_path(const QString &path) { return QFile::encodeName(path).toStdString(); }

inline QString from_native(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A stored name's bytes as text (UTF-8, or Windows-1252 when not valid).
inline QString stored_name_text(const std::string &bytes)
{
    return QString::fromStdString(container::stored_name_to_utf8(bytes));
}

inline QString from_std(const std::string &text) { return QString::fromStdString(text); }

}  // namespace engine
