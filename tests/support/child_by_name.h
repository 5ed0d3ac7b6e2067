#pragma once

// A window's widget (or action) by its object name: a failure of the test
// when there is none.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace test_support {

template <typename T>
T *child(const QObject *window, const char *name)
{
    T *c = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace test_support
