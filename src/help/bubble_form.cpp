/*
 * Builds a small frameless window that stays on top and fills it, on request, with the title and
 * text of one help entry. load_show looks the entry up, places the window beside the given point
 * but inside the screen, shows it and puts the mouse pointer on it. The panels and labels send
 * their events through eventFilter, which moves the whole window and shares one dragging_ flag
 * between them. The stop callback and the cursor source are read when they are needed, so both may
 * be set after construction.
 */
#include "help/bubble_form.h"

#include "help/help_entries.h"
#include "looks/keep_on_screen.h"
#include "looks/cursor_source.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Help texts break their lines with "\r".
QString shown_text(const char *text)
{
    // A null text gives an empty string, so an entry without a text leaves the text area blank.
    QString t = QString::fromUtf8(text);
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void paint_background(QWidget *w, const QColor &c)
{
    // A plain child widget does not paint its own background by default; without this the Window
    // colour set below would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

}  // namespace

Tbubble_frm::Tbubble_frm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("bubble_frm"));
    // Showing the bubble leaves the active window active, so typing there is not interrupted.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Live Help"));

    auto *Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    paint_background(Panel1, QColor(0xFF, 0xFF, 0xCA));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    auto *column = new QVBoxLayout(Panel1);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(6);
    lbl = new QLabel(Panel1);
    lbl->setObjectName(QStringLiteral("lbl"));
    lbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont title_font = lbl->font();
    title_font.setBold(true);
    lbl->setFont(title_font);
    lbl->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    column->addWidget(lbl);

    sb1 = new QScrollArea(Panel1);
    sb1->setObjectName(QStringLiteral("sb1"));
    sb1->setWidgetResizable(true);
    sb1->setFrameShape(QFrame::NoFrame);
    sb1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // and deletes it.
    re1 = new QLabel;
    re1->setObjectName(QStringLiteral("re1"));
    re1->setWordWrap(true);
    re1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    re1->setTextFormat(Qt::PlainText);
    re1->setMargin(4);
    paint_background(re1, QColor(0xFF, 0xFF, 0xEA));
    sb1->setWidget(re1);
    paint_background(sb1->viewport(), QColor(0xFF, 0xFF, 0xEA));
    column->addWidget(sb1, 1);

    auto *bottom = new QFrame(Panel1);
    bottom->setObjectName(QStringLiteral("bottom_pnl"));
    paint_background(bottom, QColor(0xFF, 0xFF, 0xEA));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(4, 3, 4, 3);
    stop_live_help_btn = new QPushButton(QStringLiteral("&Stop live help."), bottom);
    stop_live_help_btn->setObjectName(QStringLiteral("stop_live_help_btn"));
    stop_live_help_btn->setToolTip(QStringLiteral("Stops the live help function."));
    close_btn = new QPushButton(QStringLiteral("&Close"), bottom);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    close_btn->setToolTip(QStringLiteral("Close the bubble."));
    // Without a focus policy of NoFocus a click on a button would move the keyboard focus to it.
    for (QPushButton *b : {stop_live_help_btn, close_btn}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    row->addWidget(stop_live_help_btn);
    row->addStretch(1);
    row->addWidget(close_btn);
    column->addWidget(bottom);

    connect(close_btn, &QPushButton::clicked, this, [this] { close(); });
    connect(stop_live_help_btn, &QPushButton::clicked, this, [this] {
        // stop_ is tested at the click, not at connection time. When it is set, it alone runs, and
        // hiding the bubble is left to it.
        if (stop_)
            stop_();
        else
            close();
    });

    // Dragging by the panels, the labels and the text.
    for (QWidget *w : std::initializer_list<QWidget *>{Panel1, lbl, sb1->viewport(), re1, bottom})
        w->installEventFilter(this);
    setCursor(Qt::ArrowCursor);
    // The mask does not follow the window's size by itself: it is set here for the fixed size and
    // renewed by resizeEvent.
    apply_rounded_region();
}

void Tbubble_frm::set_cursor_source(const looks::CursorSource *cursors)
{
    cursors_ = cursors;
    setCursor(looks::source_cursor(cursors_, 5, Qt::ArrowCursor));
}

Tbubble_frm::~Tbubble_frm()
{
}

void Tbubble_frm::apply_rounded_region()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void Tbubble_frm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    apply_rounded_region();
}

void Tbubble_frm::load_show(int X, int Y, int Id)
{
    // Cleared before the lookup, so that an id without an entry does not keep the previous entry's
    // words.
    lbl->clear();
    re1->clear();
    if (const settings::HelpEntry *e = settings::help_entry(Id)) {
        lbl->setText(QString::fromUtf8(e->title));
        re1->setText(shown_text(e->text));
    }
    // Id 100 shows the stop button, id 300 hides it.
    stop_live_help_btn->setVisible(Id < 300);
    current_id_ = Id;
    // The window is left as it stands: a hidden bubble stays hidden, and a visible one is not
    // closed here, although its labels are now empty.
    if (Id == 0)
        return;
    // Beside the mouse, but never (even partly) off the screen.
    QRect wanted(QPoint(X + 10, Y), frameGeometry().size());
    // The screen is chosen by the mouse position, not by the bubble's. A point that lies on no
    // screen gives null, and the primary screen is used instead; with no screen at all the wanted
    // place is taken unchanged.
    QScreen *screen = QGuiApplication::screenAt(QPoint(X, Y));
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
        wanted.moveTopLeft(settings::keep_on_screen(wanted, screen->availableGeometry()));
    move(wanted.topLeft());
    show();
    raise();
    // x() and y() are read after the move, so the pointer follows a bubble that was pushed back
    // onto the screen. For a mouse at (100, 200) with room enough, the bubble goes to (110, 200)
    // and the pointer to (116, 206), which is inside the rounded corner.
    QCursor::setPos(x() + 6, y() + 6);
}

bool Tbubble_frm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            dragging_ = true;
            re1->setCursor(looks::source_cursor(cursors_, 12, Qt::PointingHandCursor));
            re1->repaint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The held button is checked as well as the flag, so a release that did not arrive here
        // cannot leave the bubble stuck to the mouse.
        if (dragging_ && (me->buttons() & Qt::LeftButton)) {
            re1->setCursor(looks::source_cursor(cursors_, 12, Qt::PointingHandCursor));
            // Global coordinates are needed because local ones shift as the window moves. With the
            // mouse at (500, 400) the corner goes to (450, 340), wherever in the bubble the drag
            // began.
            const QPoint at = me->globalPosition().toPoint();
            move(at - kDragGrip);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            dragging_ = false;
            re1->setCursor(looks::source_cursor(cursors_, 5, Qt::ArrowCursor));
        }
        break;
    }
    case QEvent::KeyPress:
        // Keys sent to the text are swallowed, except Escape, which is let through so that it can
        // reach keyPressEvent and close the bubble.
        if (watched == re1 && static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Tbubble_frm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
