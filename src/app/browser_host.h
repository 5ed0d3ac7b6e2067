#pragma once

// The file browser placed into the main window, with the main window as
// what the browser reaches.

#include "links/browser_link.h"

#include <memory>

class Tcrypt_frm;

namespace app {

// The browser frame for w, answering to w.
std::unique_ptr<BrowserLink> make_browser_frame(Tcrypt_frm &w);

}  // namespace app
