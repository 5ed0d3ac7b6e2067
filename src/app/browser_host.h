#pragma once

// The file browser placed into the main window, with the main window as
// what the browser reaches.

#include "links/browser_link.h"

#include <memory>

class QObject;
class Tcrypt_frm;

namespace app {

// The main window w as the browser reaches it (owned by parent).
BrowserHost *make_browser_host(Tcrypt_frm &w, QObject *parent);
// The browser frame for w, answering to w.
std::unique_ptr<BrowserLink> make_browser_frame(Tcrypt_frm &w);

}  // namespace app
