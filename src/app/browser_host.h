#pragma once

// The file browser placed into the main window, with the program as what
// the browser reaches.

#include "links/browser_link.h"

#include <memory>

class QObject;
namespace app {

class Program;

// The program as the browser reaches it (owned by parent).
BrowserHost *make_browser_host(Program &program, QObject *parent);
// The browser frame, answering to program.
std::unique_ptr<BrowserLink> make_browser_frame(Program &program);

}  // namespace app
