#pragma once

// The main window as the file viewers reach it: a window whose caption they
// change while they clean up.

#include "viewers/viewer_host.h"

#include <QList>
#include <QWidget>

class MainWindowStandIn : public viewers::ViewerHost {
public:
    explicit MainWindowStandIn(QWidget *window) : window_(window) {}
    QWidget *main_window() const override { return window_; }

private:
    QWidget *window_;
};

// A main window with cursors of its own: every number gives a cross; the
// numbers asked for are kept.
class CursorHostStandIn : public MainWindowStandIn {
public:
    using MainWindowStandIn::MainWindowStandIn;
    QCursor cursor(int number, Qt::CursorShape) const override
    {
        asked.append(number);
        return QCursor(Qt::CrossCursor);
    }
    mutable QList<int> asked;
};
