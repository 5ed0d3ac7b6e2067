#include "viewers/thumbnail_panel.h"

#include "settings/help_entries.h"
#include "settings/main_window_link.h"
#include "settings/window_helpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor panel_colour(255, 244, 215);
const QColor selected_colour(29, 4, 68);

}  // namespace

// ---- TPanelaki ------------------------------------------------------------

TPanelaki::TPanelaki(QWidget *parent, int width, int height) : QFrame(parent)
{
    setObjectName(QStringLiteral("panelaki"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, panel_colour);
    setPalette(pal);
    setFrameShape(QFrame::NoFrame);
    setLineWidth(1);
    resize(width, height);
    setCursor(settings::program_cursor(5, Qt::ArrowCursor));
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
    password.clear();
}

void TPanelaki::get_panelaki_info(bool &Encrypted, QString &FileName, int &Index,
                                  engine::PasswordBytes &Password) const
{
    Encrypted = encrypted;
    FileName = file_name;
    Index = panel_id;
    Password = password.copy();
}

void TPanelaki::set_panelaki_selected(bool Selected)
{
    selected = Selected ? 1 : 0;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Selected ? selected_colour : panel_colour);
    setPalette(pal);
    setFrameShape(Selected ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
}

void TPanelaki::mousePressEvent(QMouseEvent *event)
{
    emit pressed(this, event->button());
}

void TPanelaki::mouseDoubleClickEvent(QMouseEvent *)
{
    emit open_requested(panel_id);
}

bool TPanelaki::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == image) {
        if (event->type() == QEvent::MouseButtonPress) {
            emit pressed(this, static_cast<QMouseEvent *>(event)->button());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            emit open_requested(panel_id);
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
        const QColor colour(15, (155 - p) & 0xFF, (255 - p) & 0xFF);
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
