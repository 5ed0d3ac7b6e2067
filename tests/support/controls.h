#pragma once

// A control of a window found by its object name.

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// The child of window named name (a failure when there is none).
template <typename T = QWidget>
T *control(const QObject *window, const char *name)
{
    T *c = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

template <typename T = QWidget>
T *control(const QObject &window, const char *name)
{
    return control<T>(&window, name);
}
