#pragma once

// The owner-drawn look of the program's menus, shared by the main window,
// its floating icon and the browser: navy captions on white, the item's
// picture at its left, and a highlight whose colour follows the options
// window's plain-look switch. The program makes one and hands it to the
// windows whose menus wear it.

#include <QProxyStyle>

#include <functional>
#include <optional>

class QMenu;

namespace settings {

class MenuLook : public QProxyStyle {
public:
    MenuLook();

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    // The brush behind the item under the mouse: the plain look's or the
    // colourful one's.
    static QColor selected_brush(bool plain_look);
    // Where the caption starts, from the item's left edge.
    static constexpr int kCaptionIndent = 24;

    // Where the look reads the plain-look switch (the program's start hands
    // in the options window's "Serious" button); while there is no source,
    // or it has no answer, the last answer holds.
    void set_plain_look_source(std::function<std::optional<bool>()> source);
    bool plain_look_now() const;

private:
    std::function<std::optional<bool>()> plain_source_;
    mutable bool last_plain_ = true;
};

// Gives menu, and every submenu it holds now, look (which must outlive
// them); items draw their picture from the action's icon.
void apply_menu_look(QMenu *menu, MenuLook &look);

}  // namespace settings
