#include "app/null_browser.h"

#include <QFileInfo>

NullBrowser::NullBrowser() : widget_(new QWidget) {}

NullBrowser::~NullBrowser()
{
    // The widget belongs to the window it was placed into, if any.
    if (widget_ != nullptr && widget_->parent() == nullptr)
        delete widget_;
}

bool NullBrowser::goto_path(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    folder_ = folder;
    return true;
}
