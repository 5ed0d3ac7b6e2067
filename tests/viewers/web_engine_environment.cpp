// Qt WebEngine in the tests: they run as root, where Chromium refuses its
// sandbox, and it shares OpenGL contexts with the widgets. Both must be set
// before the application object exists, so this runs before main.

#include <QCoreApplication>

namespace {

const bool web_engine_ready = [] {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

}  // namespace
