/*
 * Draws menu items itself and leaves the other controls to the proxied style. Qt first asks
 * sizeFromContents and pixelMetric for the room an item needs, then drawControl fills it, so the
 * font, the caption indent and the heights must agree between them. The highlight colour comes
 * from a source function asked whenever a selected item is drawn, with the last answer kept for
 * when there is none.
 */
#include "looks/menu_look.h"

#include "looks/image_list.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <optional>

namespace settings {

namespace {

const QColor kNavyText(0, 0, 128);
const QColor kGreyText(128, 128, 128);
const QColor kDisabledPen(200, 210, 210);

// Used for both measuring and drawing; a change made in only one of the two would cut captions
// off.
QFont menu_font()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    return f;
}

}  // namespace

MenuLook::MenuLook() = default;

void MenuLook::set_plain_look_source(std::function<std::optional<bool>()> source)
{
    plain_source_ = std::move(source);
}

bool MenuLook::plain_look_now() const
{
    // The answer is remembered in a mutable field because the const drawing code calls this.
    if (plain_source_)
        if (const auto plain = plain_source_())
            last_plain_ = *plain;
    return last_plain_;
}

QColor MenuLook::selected_brush(bool plain_look)
{
    return plain_look ? QColor(211, 219, 240) : QColor(255, 235, 225);
}

void MenuLook::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || item == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    const QRect r = item->rect;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(r, Qt::white);
        painter->setPen(QPen(kGreyText, 1));
        // The line runs through the middle of the separator's height and starts where the captions
        // do, leaving the picture column empty.
        const int y = r.center().y();
        painter->drawLine(r.left() + kCaptionIndent, y, r.right() - 2, y);
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    QFont font = menu_font();
    if (selected && !enabled)
        font.setItalic(true);
    painter->setFont(font);
    QColor brush = Qt::white;
    QColor pen = Qt::white;
    if (selected) {
        brush = selected_brush(plain_look_now());
        pen = enabled ? kNavyText : kDisabledPen;
    }
    painter->setPen(pen);
    painter->setBrush(brush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
    // reduced to stay inside the item. An unselected item gets white on white, which wipes an
    // earlier highlight.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    const QRect inner = r.adjusted(1, 1, -1, -1);

    painter->setPen(enabled ? kNavyText : kGreyText);
    QString caption = item->text;
    QString keys;
    // Qt puts the shortcut after a tab: "Open\tCtrl+O" becomes the caption "Open" and the keys
    // "Ctrl+O", drawn at the right.
    if (const qsizetype tab = caption.indexOf(QLatin1Char('\t')); tab >= 0) {
        keys = caption.mid(tab + 1);
        caption.truncate(tab);
    }
    const QRect text_rect(inner.left() + kCaptionIndent, inner.top() + 2, inner.width() - kCaptionIndent - 4,
                          inner.height() - 2);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
    painter->drawText(text_rect, flags, caption);
    if (!keys.isEmpty())
        painter->drawText(text_rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, keys);

    // An item 20 high has an inner height of 18 and gets the full 16 pixels; one 16 high has 14
    // and gets 13.
    const int side = qMin(16, inner.height() - 1);
    const QRect image_rect(inner.left(), inner.top() + 1, side, side);
    if (!item->icon.isNull())
        item->icon.paint(painter, image_rect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    // The check picture shares the icon's place and is painted over it.
    if (item->checked)
        painter->drawPixmap(image_rect, image_list_picture(kCheckImage, side));
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        painter->setPen(enabled ? kNavyText : kGreyText);
        const int x = inner.right() - 8;
        const int y = inner.center().y();
        const QPoint tri[3] = {QPoint(x, y - 4), QPoint(x + 4, y), QPoint(x, y + 4)};
        // The brush still holds the item's background colour, so the arrow takes the pen's colour
        // to stand out.
        painter->setBrush(painter->pen().color());
        painter->drawPolygon(tri, 3);
    }
    painter->restore();
}

QSize MenuLook::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type != CT_MenuItem || item == nullptr)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(size.width(), 7);
    const QFontMetrics fm(menu_font());
    QString text = item->text;
    // Six spaces stand in for the gap between caption and keys. The ampersands go because they
    // mark mnemonics and take no width in the drawn caption.
    text.replace(QLatin1Char('\t'), QStringLiteral("      "));
    text.remove(QLatin1Char('&'));
    const int width = kCaptionIndent + fm.horizontalAdvance(text) + 24;
    // A font height of 13 gives 19 and is raised to 20; one of 16 gives 22.
    const int height = qMax(20, fm.height() + 6);
    return QSize(width, height);
}

int MenuLook::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 1;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void apply_menu_look(QMenu *menu, MenuLook &look)
{
    if (menu == nullptr)
        return;
    // setStyle neither takes ownership of the look nor passes it on to submenus, hence the
    // recursion below.
    menu->setStyle(&look);
    for (QAction *a : menu->actions())
        if (QMenu *sub = a->menu())
            apply_menu_look(sub, look);
}

}  // namespace settings
