/*
 * Shows progress as a grid of small cells in a frameless window that stays on top. Text commands
 * reach handle_command directly or through the copy-data handler registered in the constructor.
 * The grid object interprets each text and returns a result, from which the window sets its
 * caption, repaints or closes. The view reads that same grid by reference, so a change needs only
 * a repaint to show.
 */
#include "dialogs/boxes_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace settings {

QPixmap by_blue_bitmap()
{
    constexpr int s = ProgressGridView::cell_size;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A small raised blue tile: a light top-left edge, a dark bottom-right
    // edge and a graded face.
    QLinearGradient face(0, 0, s, s);
    face.setColorAt(0.0, QColor(0x6e, 0xa8, 0xff));
    face.setColorAt(1.0, QColor(0x10, 0x3c, 0xb4));
    p.fillRect(0, 0, s, s, face);
    p.setPen(QColor(0xc8, 0xdc, 0xff));
    // With a size of 8, the light lines cover 0 to 6 and the dark ones 1 to 7, so the top-right
    // and bottom-left corner pixels keep the face colour.
    p.drawLine(0, 0, s - 2, 0);
    p.drawLine(0, 0, 0, s - 2);
    p.setPen(QColor(0x06, 0x1e, 0x64));
    p.drawLine(1, s - 1, s - 1, s - 1);
    p.drawLine(s - 1, 1, s - 1, s - 1);
    return pm;
}

// The grid is referenced, not copied, so it must live as long as the view paints.
ProgressGridView::ProgressGridView(const ProgressGrid &grid, QWidget *parent)
    : QWidget(parent), grid_(grid), cell_(by_blue_bitmap())
{
    setFixedSize(ProgressGrid::columns * cell_size, ProgressGrid::rows * cell_size);
    setToolTip("Progress of current operation.");
}

void ProgressGridView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().mid().color());
    for (int r = 0; r < ProgressGrid::rows; ++r)
        for (int c = 0; c < ProgressGrid::columns; ++c) {
            // Column 3 of row 2 starts at pixel (24, 16).
            const QRect cell(c * cell_size, r * cell_size, cell_size, cell_size);
            // flag_number takes the column first. The outline is shrunk by one because drawRect
            // with a one pixel pen reaches one pixel past the given size and would spill into the
            // next cell.
            if (grid_.filled(ProgressGrid::flag_number(c, r)))
                p.drawPixmap(cell.topLeft(), cell_);
            else
                p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
}

}  // namespace settings

Tboxes_frm::Tboxes_frm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("boxes_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Progress");
    // Progress can appear without taking the keyboard focus from the window the user is working
    // in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *top = new QFrame(this);
    top->setFrameShape(QFrame::StyledPanel);
    lin1_lbl = new QLabel(top);
    lin1_lbl->setObjectName("lin1_lbl");
    auto *top_layout = new QVBoxLayout(top);
    top_layout->setContentsMargins(4, 2, 4, 2);
    top_layout->addWidget(lin1_lbl);

    dg1 = new settings::ProgressGridView(grid_, this);
    dg1->setObjectName("dg1");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(top);
    layout->addWidget(dg1, 0, Qt::AlignCenter);

    popup = new QMenu(this);
    popup->setObjectName("popup");
    Close1 = popup->addAction("Close");
    Close1->setObjectName("Close1");
    connect(Close1, &QAction::triggered, this, [this] { close(); });
    // The window has no title bar, so this menu is its visible way to close. The signal's position
    // is relative to the widget and must be mapped to the screen.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popup->popup(mapToGlobal(pos)); });

    resize(370, 119);

    platform::MessageHandlers handlers;
    handlers.on_copydata = [this](quintptr, const platform::CopyData &data) {
        handle_command(QString::fromUtf8(data.text()));
    };
    // Registered last, because the handler uses the label and the view created above.
    handle_ = platform::register_window(this, std::move(handlers));
}

Tboxes_frm::~Tboxes_frm()
{
}

void Tboxes_frm::handle_command(const QString &text)
{
    const settings::ProgressGrid::Result r = grid_.apply(text);
    if (r.set_caption)
        lin1_lbl->setText(r.caption);
    switch (r.effect) {
    case settings::ProgressGrid::Effect::Repaint:
        // repaint draws at once, without waiting for the event loop, so each step shows during a
        // run of commands. A hidden window has nothing to draw yet.
        if (isVisible())
            dg1->repaint();
        else
            dg1->update();
        break;
    case settings::ProgressGrid::Effect::Close:
        // A hidden window gets no close event; it is emptied all the same.
        grid_.clear();
        dg1->update();
        close();
        break;
    case settings::ProgressGrid::Effect::None:
        break;
    }
}

// Emptying the grid here makes the next showing start clean, whether the menu or a command closed
// the window.
void Tboxes_frm::closeEvent(QCloseEvent *event)
{
    grid_.clear();
    dg1->update();
    event->accept();
}

bool Tboxes_frm::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        move_to_corner();
    return QWidget::event(event);
}

void Tboxes_frm::move_to_corner()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    // On a screen 1920 wide starting at 0, a frame 370 wide goes to x = 1920 - 370 - 2 = 1548, y =
    // 1. Adding left and top keeps this right on a second screen.
    const QPoint corner(s.left() + s.width() - frameGeometry().width() - 2, s.top() + 1);
    if (pos() != corner)
        move(corner);
}
