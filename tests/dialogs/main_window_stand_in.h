#pragma once

// A stand-in main window for the auxiliary windows' tests: the main-window
// link names it, and it records the messages it receives.

#include "platform/window_messages.h"
#include "links/main_window_link.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

class MainWindowStandIn : public ::testing::Test {
protected:
    QWidget main;
    platform::WindowHandle handle = 0;
    std::vector<unsigned> received;

    void SetUp() override
    {
        platform::MessageHandlers h;
        h.on_message = [this](unsigned msg, quintptr, qintptr) -> qintptr {
            received.push_back(msg);
            return 0;
        };
        auto &link = settings::main_window_link();
        link.window = &main;
        handle = platform::register_window(&main, std::move(h));
        link.handle = handle;
    }
    void TearDown() override { settings::main_window_link() = {}; }
};
