#pragma once

// Inside the web and media module: the Qt Multimedia backend itself.

#include "viewers/media_backend.h"

namespace viewers {

// Its display is a child of parent.
std::unique_ptr<MediaBackend> make_multimedia_backend(QWidget *parent);

}  // namespace viewers
