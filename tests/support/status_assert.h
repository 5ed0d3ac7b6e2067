#pragma once

// A Qt-free step's status as a test condition: a failure prints its text.

#include "platform/plain/status.h"

#include <gtest/gtest.h>

inline ::testing::AssertionResult succeeded(const platform::Status &status)
{
    if (status)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status.error();
}
