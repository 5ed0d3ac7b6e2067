// Qt WebEngine in the tests: they run as root, where Chromium refuses its
// sandbox, and it shares OpenGL contexts with the widgets; the scheme of
// pages from memory is registered. All must be set before the application
// object exists, so this runs before main.

#include "viewers/web_form.h"

#include <QCoreApplication>

namespace {

const bool web_engine_ready = [] {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    viewers::register_page_scheme();
    return true;
}();

}  // namespace
