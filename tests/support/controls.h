#pragma once

// A control of a window by its object name (a test failure when there is none).

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

template <typename T = QWidget>
T *control(const QObject *window, const char *name)
{
    T *c = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
