/*
 * Draws one masked picture in a frameless window, follows the pointer while dragged, and turns
 * menu choices and a double click into signals. It carries out none of these requests itself: the
 * constructor ties each menu action to a signal, and the drag and drop events share one path to
 * the handler given at construction.
 */
#include "app/floating_icon.h"

#include "looks/image_list.h"
#include "looks/menu_look.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace app {

namespace {

// The menu owns the action it returns; the object name lets a lookup by name find it.
QAction *menu_item(QMenu *menu, const char *name, const QString &caption, int image)
{
    QAction *a = menu->addAction(settings::image_list_icon(image), caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

}  // namespace

FloatingIcon::FloatingIcon(settings::MenuLook &look, DropHandler drops, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      drops_(std::move(drops)),
      picture_(settings::floating_icon_picture(kSide))
{
    setObjectName(QStringLiteral("floating_icon"));
    setWindowTitle(QStringLiteral("Morvane"));
    setFixedSize(kSide, kSide);
    setAcceptDrops(true);
    setToolTip(QStringLiteral("Drag files on to this area in order to encrypt/decrypt them."));
    // Only the picture shows.
    setMask(picture_.mask());

    pop_up_vanish = new QMenu(this);
    pop_up_vanish->setObjectName(QStringLiteral("pop_up_vanish"));
    Runasnormalwindow1 = menu_item(pop_up_vanish, "Runasnormalwindow1", QStringLiteral("Full size window"), 34);
    Minimize1 = menu_item(pop_up_vanish, "Minimize1", QStringLiteral("Minimize"), 35);
    Help1 = menu_item(pop_up_vanish, "Help1", QStringLiteral("Help"), 12);
    Exit1 = menu_item(pop_up_vanish, "Exit1", QStringLiteral("Exit"), 10);
    settings::apply_menu_look(pop_up_vanish, look);
    // Signals are connected straight to signals, so a choice is passed on without a slot in
    // between.
    connect(Runasnormalwindow1, &QAction::triggered, this, &FloatingIcon::full_size_requested);
    connect(Minimize1, &QAction::triggered, this, &FloatingIcon::minimize_requested);
    connect(Help1, &QAction::triggered, this, &FloatingIcon::help_requested);
    connect(Exit1, &QAction::triggered, this, &FloatingIcon::exit_requested);
}

// Each coordinate is treated on its own: (-20, 300) becomes (5, 300), while 0 stays 0. There is no
// upper limit.
QPoint FloatingIcon::placed(QPoint at)
{
    return QPoint(at.x() < 0 ? 5 : at.x(), at.y() < 0 ? 5 : at.y());
}

void FloatingIcon::show_at(QPoint at)
{
    // Moved before it is shown, so that it does not first appear elsewhere.
    move(placed(at));
    show();
    raise();
}

void FloatingIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

// The corner is kept 10 pixels left of and above the pointer, wherever the picture was pressed: a
// pointer at (500, 400) puts it at (490, 390).
void FloatingIcon::mouseMoveEvent(QMouseEvent *event)
{
    // The icon follows the pointer while the left button is held.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - QPoint(10, 10));
}

void FloatingIcon::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit about_requested();
}

void FloatingIcon::contextMenuEvent(QContextMenuEvent *event)
{
    // popup returns at once, and the choice arrives later through the connected signals.
    pop_up_vanish->popup(event->globalPos());
}

// The main window's drop handling decides; the icon only hands the drag on.
void FloatingIcon::dragEnterEvent(QDragEnterEvent *event)
{
    pass_on(event);
}

void FloatingIcon::dragMoveEvent(QDragMoveEvent *event)
{
    pass_on(event);
}

void FloatingIcon::dropEvent(QDropEvent *event)
{
    pass_on(event);
}

void FloatingIcon::pass_on(QDropEvent *event)
{
    // Refusal is the default, also when there is no handler. It must come before the call, since
    // afterwards it would undo the handler's acceptance.
    event->ignore();
    if (drops_)
        drops_(event);
}

}  // namespace app
