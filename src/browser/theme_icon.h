#pragma once

// The desktop theme's icon called name, else the style's own picture. The
// style's picture is only made when the theme has none: making it reads
// image files.

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace browser {

inline QIcon theme_icon(const QString &name, QStyle::StandardPixmap fallback)
{
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return QApplication::style()->standardIcon(fallback);
    return icon;
}

}  // namespace browser
