#include "viewers/web_media_module.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <unistd.h>

namespace viewers {

QString web_media_module_name()
{
    return QStringLiteral("libmorvane_web_media.so");
}

QString WebMediaLoader::box_text() const
{
    return QStringLiteral("The web viewer and the media player could not be loaded:\r") + error();
}

WebMediaLoader::WebMediaLoader()
    : WebMediaLoader(QCoreApplication::applicationDirPath() + QLatin1Char('/') + web_media_module_name())
{
}

}  // namespace viewers

bool web_viewer_available()
{
    // Qt WebEngine draws through a GUI application. Its page processes
    // refuse to run for root inside their sandbox, which only the
    // environment may switch off.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    if (::geteuid() != 0)
        return true;
    return qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0 ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}
