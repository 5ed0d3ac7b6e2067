#include "app/standard_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <QThread>

namespace app {

namespace {

// Stands for a style icon until something needs its pictures.
class DeferredIcon : public QIconEngine {
public:
    DeferredIcon(const StandardIconStyle *style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : style_(const_cast<StandardIconStyle *>(style)), which_(which), direction_(direction)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return made().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return made().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        made().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &file, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        made().addFile(file, size, mode, state);
    }
    QString iconName() override { return made().name(); }
    bool isNull() override { return made().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIcon"); }
    QIconEngine *clone() const override
    {
        return new DeferredIcon(*this);
    }

private:
    QIcon &made()
    {
        if (!made_) {
            made_ = true;
            icon_ = style_ ? style_->made_icon(which_, direction_)
                           : QApplication::style()->standardIcon(which_);
        }
        return icon_;
    }

    QPointer<StandardIconStyle> style_;
    QStyle::StandardPixmap which_;
    Qt::LayoutDirection direction_;
    bool made_ = false;
    QIcon icon_;
};

// Icons whose picture depends on nothing in an option but its direction:
// every toolbar asks for one of these with an option when it is made.
bool direction_only(QStyle::StandardPixmap icon)
{
    return icon == QStyle::SP_ToolBarHorizontalExtensionButton || icon == QStyle::SP_ToolBarVerticalExtensionButton;
}

}  // namespace

StandardIconStyle::StandardIconStyle() = default;

QIcon StandardIconStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    // An option or a widget may carry what changes the picture; icons are
    // kept for the window thread only.
    const bool kept = direction_only(icon) || (option == nullptr && widget == nullptr);
    if (!kept || QThread::currentThread() != thread())
        return QProxyStyle::standardIcon(icon, option, widget);
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    const std::pair<int, int> key{int(icon), int(direction)};
    auto it = icons_.find(key);
    if (it == icons_.end())
        it = icons_.emplace(key, QIcon(new DeferredIcon(this, icon, direction))).first;
    return it->second;
}

QIcon StandardIconStyle::made_icon(StandardPixmap icon, Qt::LayoutDirection direction) const
{
    // The direction of the request, not of the moment the icon is drawn.
    if (direction == QGuiApplication::layoutDirection())
        return QProxyStyle::standardIcon(icon, nullptr, nullptr);
    QStyleOption option;
    option.direction = direction;
    return QProxyStyle::standardIcon(icon, &option, nullptr);
}

}  // namespace app
