#pragma once

// A stand-in main window for the auxiliary windows' tests: it records the
// messages it receives; each test hands it to its window.

#include "platform/window_messages.h"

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
        handle = platform::register_window(&main, std::move(h));
    }
};
