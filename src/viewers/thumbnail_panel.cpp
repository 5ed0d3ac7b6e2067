/*
 * Holds one thumbnail's picture, source file and selection in a framed widget, and paints a status
 * panel as either text or a bar. A thumbnail starts hidden: set_origin stores its file,
 * show_thumbnail then takes the hint from that stored name, and place_at makes it visible. Presses
 * and double clicks leave as the same signals whether they land on the picture label or on the
 * margin around it, because the frame filters the label's events.
 */
#include "viewers/thumbnail_panel.h"

#include "help/help_entries.h"
#include "dialogs/window_helpers.h"
#include "utilities/some_utility_functions.h"
#include "viewers/thumbnails_and_viewer.h"

#include <QFileInfo>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

const QColor panel_colour(255, 244, 215);
const QColor selected_colour(29, 4, 68);

}  // namespace

// ---- TPanelaki ------------------------------------------------------------

TPanelaki::TPanelaki(QWidget *parent, int width, int height, const QCursor &arrow) : QFrame(parent), arrow_(arrow)
{
    setObjectName(QStringLiteral("panelaki"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, panel_colour);
    setPalette(pal);
    setFrameShape(QFrame::NoFrame);
    setLineWidth(1);
    resize(width, height);
    setCursor(arrow);
    // A right press opens the thumbnail's own menu; the window's context
    // menu must not open on top of it.
    setContextMenuPolicy(Qt::PreventContextMenu);
    settings::set_help_id(this, 100);
    image = new QLabel(this);
    image->setObjectName(QStringLiteral("image"));
    image->resize(105, 105);
    settings::set_help_id(image, 100);
    image->installEventFilter(this);
    hide();
}

TPanelaki::~TPanelaki()
{
    password_.clear();
}

void TPanelaki::get_panelaki_info(bool &Encrypted, QString &FileName, int &Index,
                                  engine::PasswordBytes &Password) const
{
    Encrypted = encrypted_;
    FileName = file_name_;
    Index = panel_id_;
    Password = password_.copy();
}

void TPanelaki::set_origin(const QString &FileName, const QString &Ext, bool Encrypted,
                           const engine::PasswordBytes &Password, int Factor, int Quality)
{
    file_name_ = FileName;
    ext_ = Ext;
    encrypted_ = Encrypted;
    password_ = Password.copy();
    shrink_factor_ = Factor;
    jpeg_quality_ = Quality;
}

// A null picture leaves the label's pixmap, size and place as they were; the byte count, size,
// cursor and hint are still set. The label is sized from picture_size, not from picture itself. In
// a 109 x 109 panel a 107 x 107 size is kept, while 110 x 80 is fitted into 105 x 105.
void TPanelaki::show_thumbnail(const QImage &picture, const QSize &picture_size, int thumb_bytes, bool hint)
{
    thumb_size_ = thumb_bytes;
    picture_size_ = picture_size;
    if (!picture.isNull()) {
        image->setPixmap(QPixmap::fromImage(picture));
        if (picture_size.width() > width() || picture_size.height() > height())
            fit_image_in_box(picture_size.width(), picture_size.height(), width() - 4, height() - 4, image, true);
        else
            image->resize(picture_size);
        // Comes after the sizing, since a place worked out from the old size would be off centre.
        center_control(image, this);
    }
    image->setCursor(arrow_);
    if (hint)
        image->setToolTip(QFileInfo(file_name_).fileName());
}

void TPanelaki::rename(const QString &FileName, bool hint)
{
    file_name_ = FileName;
    if (hint)
        image->setToolTip(QFileInfo(FileName).fileName());
}

void TPanelaki::show_in(viewers::PictureShower &viewer) const
{
    viewer.show_picture(file_name_, encrypted_, password_, panel_id_);
}

// The slot is stored apart from the widget's position, so slot_top() still gives the assigned slot
// if the widget is moved later.
void TPanelaki::place_at(const QPoint &slot)
{
    move(slot);
    slot_left_ = slot.x();
    slot_top_ = slot.y();
    show();
}

void TPanelaki::set_panelaki_selected(bool Selected)
{
    selected_ = Selected;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Selected ? selected_colour : panel_colour);
    setPalette(pal);
    // The line width of 1 set in the constructor shows only with the Panel shape; NoFrame draws
    // nothing, whatever the shadow.
    setFrameShape(Selected ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
}

void TPanelaki::mousePressEvent(QMouseEvent *event)
{
    emit pressed(this, event->button());
}

// The base class would call mousePressEvent here; leaving it out keeps a double click from
// emitting pressed a second time.
void TPanelaki::mouseDoubleClickEvent(QMouseEvent *)
{
    emit open_requested(panel_id_);
}

bool TPanelaki::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == image) {
        if (event->type() == QEvent::MouseButtonPress) {
            emit pressed(this, static_cast<QMouseEvent *>(event)->button());
            // Ends the event here. A label ignores presses, so it would otherwise travel on to the
            // panel and emit pressed twice.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            emit open_requested(panel_id_);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- PercentPanel ---------------------------------------------------------

PercentPanel::PercentPanel(QWidget *parent) : QWidget(parent)
{
    setMinimumWidth(90);
    setMinimumHeight(16);
}

void PercentPanel::setText(const QString &text)
{
    text_ = text;
    update();
}

int PercentPanel::bar_percent(const QString &text)
{
    // Plain text needs a fourth character or a non-digit to stay text: "57" gives 57, while
    // "1000", "12%" and "-5" give 0.
    if (text.size() > 3)
        return 0;
    bool ok = false;
    const int p = text.toInt(&ok);
    return ok && p > 0 ? p : 0;
}

void PercentPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int p = bar_percent(text_);
    if (p > 0) {
        // The bar darkens as p grows: 50 gives (15, 105, 205). Above 155 the differences turn
        // negative, and the mask wraps them back into 0..255, so 200 gives a green of 211.
        const QColor colour(15, (155 - p) & 0xFF, (255 - p) & 0xFF);
        // Values above 100 fill the whole width; 25 in a panel 90 wide gives 22.5, rounded to 23.
        const int w = qRound(width() * std::min(p, 100) / 100.0);
        painter.fillRect(QRect(0, 0, w, height() - 1), colour);
        return;
    }
    painter.fillRect(rect(), palette().button());
    QFont f = font();
    f.setPointSize(8);
    painter.setFont(f);
    painter.setPen(QColor(0, 0, 0x80));
    painter.drawText(rect().adjusted(1, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}
