#pragma once

namespace fixture {

class WindowLink;

// Installs link for everyone (not owned).
void set_window_link(WindowLink *link);

}  // namespace fixture
