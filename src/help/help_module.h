#pragma once

// The help window lives in a module of its own, "libmorvane_help.so" beside
// the program, loaded when a user first opens the help: a start then loads
// neither Qt Help nor the Qt Sql it reads the collection with. The module
// gives one HelpModule (help_entry.cpp); the window is in help_window.h.

#include "platform/module_library.h"

#include <QString>

class QWidget;

namespace settings {

// The program's one help window.
class HelpModule {
public:
    virtual ~HelpModule() = default;

    // Shows page in the window, opening shipped_collection (through its
    // working copy in the user's cache folder) when the window does not
    // hold it yet; a page the collection lacks shows the first page. false
    // when the collection cannot be opened.
    virtual bool show(const QString &shipped_collection, const QString &page) = 0;
    // The window (a Thelp_frm) when one has been opened, else nullptr.
    virtual QWidget *window() = 0;
    // Closes and frees the window.
    virtual void close() = 0;
};

inline constexpr char kHelpEntry[] = "morvane_help_module";

// The module's file name beside the program.
QString help_module_name();

// Loads the module from file (by default the one beside the running
// program) on first use. Every loader of one file reaches the same module
// and so the same window.
class HelpLoader : public platform::ModuleLoader<HelpModule> {
public:
    HelpLoader();
    explicit HelpLoader(QString file) : ModuleLoader(std::move(file), kHelpEntry) {}
};

// The window of the module that loader loads, through HelpModule; a module
// that cannot be loaded opens nothing: show_help is false, and the other
// two do not load it.
bool show_help(const QString &shipped_collection, const QString &page, HelpLoader &loader);
QWidget *help_window(HelpLoader &loader);
void close_help_window(HelpLoader &loader);

}  // namespace settings
