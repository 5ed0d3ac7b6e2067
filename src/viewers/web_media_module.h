#pragma once

// The web viewer and the Qt Multimedia player live in a module of their own,
// "libmorvane_web_media.so" beside the program, loaded when a user first opens
// a page or a media file: a start then loads neither Qt WebEngine nor Qt
// Multimedia. The module gives one WebMediaModule (web_media_entry.cpp).

#include "platform/module_library.h"

#include <QString>

#include <memory>

class QWidget;

namespace viewers {

class MediaBackend;

class WebMediaModule {
public:
    virtual ~WebMediaModule() = default;

    // A new web viewer, shown, that frees itself when it closes, at an
    // address or a file path.
    virtual QWidget *show_web(const QString &address) = 0;
    // The Qt Multimedia backend; its display is a child of parent.
    virtual std::unique_ptr<MediaBackend> make_media_backend(QWidget *parent) = 0;
};

// The module's one exported function.
using WebMediaEntry = WebMediaModule *(*)();
inline constexpr char kWebMediaEntry[] = "morvane_web_media_module";

// The module's file name beside the program.
QString web_media_module_name();

// Loads the module from file (by default the one beside the running
// program) on first use; every later call gives the same answer.
class WebMediaLoader : public platform::ModuleLoader<WebMediaModule> {
public:
    WebMediaLoader();
    explicit WebMediaLoader(QString file) : ModuleLoader(std::move(file), kWebMediaEntry) {}
    // The box text of a module that cannot be loaded.
    QString box_text() const;
};

}  // namespace viewers

// True when Qt WebEngine can show pages in this run (whether its module
// loads is found when a page is opened).
bool web_viewer_available();
