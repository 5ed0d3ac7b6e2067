#pragma once

// What the web and media module of a run shares, as the tests share it: one
// profile for the web viewers, and the module beside the tests that gives
// the players their Qt Multimedia device.

#include "viewers/media_backend.h"
#include "viewers/web_media_module.h"
#include "viewers/web_offline.h"

#include <memory>

namespace viewers_test {

inline viewers::OfflineWeb &offline_web()
{
    static viewers::OfflineWeb web;
    return web;
}

// The Qt Multimedia device of the module beside the tests.
inline std::unique_ptr<viewers::MediaBackend> qt_media_backend()
{
    static viewers::WebMediaLoader loader;
    viewers::WebMediaModule *module = loader.module();
    return module ? module->make_media_backend(nullptr) : nullptr;
}

}  // namespace viewers_test
