#pragma once

// The application style with the style's own icons made once and only when
// first drawn. The style builds each of them from several image files, read
// at every request, and toolbars, trees and file lists ask for the same
// few icons many times, mostly for controls not on screen yet.

#include <QIcon>
#include <QProxyStyle>

#include <map>

namespace app {

class StandardIconStyle : public QProxyStyle {
public:
    // The base is the style the application would use without this one.
    StandardIconStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // The base style's icon, made now.
    QIcon made_icon(StandardPixmap icon, Qt::LayoutDirection direction) const;

private:
    mutable std::map<std::pair<int, int>, QIcon> icons_;
};

}  // namespace app
