#include "viewers/web_media_module.h"

#include "viewers/media_backend.h"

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

namespace {

// The player's device when the module is missing: it opens nothing.
class NoMediaBackend : public MediaBackend {
public:
    bool open(const QString &) override { return false; }
    bool open_memory(const QByteArray &, const QString &) override { return false; }
    void release() override {}
    bool play() override { return false; }
    bool pause() override { return false; }
    bool stop() override { return false; }
    bool set_position(qint64) override { return false; }
    qint64 position() const override { return 0; }
    qint64 length() const override { return 0; }
    MediaMode mode() const override { return MediaMode::Stopped; }
    void set_volume(int) override {}
    QSize native_size() const override { return {}; }
    QWidget *display() override { return nullptr; }
};

}  // namespace

std::unique_ptr<MediaBackend> make_qt_media_backend(WebMediaLoader &loader, QWidget *parent)
{
    if (WebMediaModule *m = loader.module())
        return m->make_media_backend(parent);
    return std::make_unique<NoMediaBackend>();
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
