#pragma once

// The main window as the file viewers reach it: a window whose caption they
// change while they clean up.

#include "viewers/viewer_host.h"

#include <QWidget>

class MainWindowStandIn : public viewers::ViewerHost {
public:
    explicit MainWindowStandIn(QWidget *window) : window_(window) {}
    QWidget *main_window() const override { return window_; }

private:
    QWidget *window_;
};
