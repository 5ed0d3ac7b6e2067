/*
 * Lets the user pick a thumbnail size with two sliders while a sample panel grows and shrinks to
 * match. The constructor starts from the size the panels window gives, and each later slider move
 * goes through tb_changed, which refreshes the sample, the quality and both status texts. The
 * panels window gets the result only in ok_btnClick; Cancel just rejects the dialog.
 */
#include "viewers/change_pnl_wid_form.h"

#include "settings/key_preview.h"
#include "settings/window_helpers.h"
#include "viewers/panels_form.h"
#include "viewers/panels_rules.h"

#include <QFrame>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// panels is used here and again on Ok, so it must not be null and must outlive the dialog.
Tchange_pnl_wid_frm::Tchange_pnl_wid_frm(Tpanels_frm *panels, QWidget *parent)
    : QDialog(parent), panels_(panels)
{
    setObjectName(QStringLiteral("change_pnl_wid_frm"));
    setWindowTitle(QStringLiteral("Thumbnail size."));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("The new size will be enabled after you clear any existing thumbnails currently viewed."), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *group = new QGroupBox(QStringLiteral("Move the bars to increase or decrease size."), this);
    auto *grid = new QGridLayout(group);
    tb1 = new QSlider(Qt::Horizontal, group);
    tb1->setObjectName(QStringLiteral("tb1"));
    tb1->setRange(30, viewers::max_thumb_w);
    tb2 = new QSlider(Qt::Vertical, group);
    tb2->setObjectName(QStringLiteral("tb2"));
    tb2->setRange(30, viewers::max_thumb_h);
    // A vertical slider normally has its minimum at the bottom. Inverted, it starts at the top, so
    // dragging down makes the sample taller, the way its lower edge moves.
    tb2->setInvertedAppearance(true);
    for (QSlider *s : {tb1, tb2}) {
        s->setValue(30);
        s->setTickInterval(10);
        s->setTickPosition(QSlider::TicksBelow);
        s->setSingleStep(1);
        s->setPageStep(10);
    }
    auto *area = new QWidget(group);
    // The sample sits at 2, 2 in this area, so the extra 4 pixels leave a margin of 2 on each side
    // at full size: 320 + 4 = 324 wide.
    area->setFixedSize(viewers::max_thumb_w + 4, viewers::max_thumb_h + 4);
    pnl = new QFrame(area);
    pnl->setObjectName(QStringLiteral("pnl"));
    pnl->setFrameShape(QFrame::Panel);
    pnl->setFrameShadow(QFrame::Raised);
    pnl->setAutoFillBackground(true);
    QPalette pal = pnl->palette();
    pal.setColor(QPalette::Window, QColor(255, 244, 215));
    pnl->setPalette(pal);
    auto *caption = new QLabel(QStringLiteral("Thumbnail"), pnl);
    caption->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(pnl))->addWidget(caption);
    grid->addWidget(tb1, 0, 1);
    grid->addWidget(tb2, 1, 0);
    grid->addWidget(area, 1, 1);
    layout->addWidget(group);
    auto *status = new QHBoxLayout;
    sb_size = new QLabel(this);
    sb_size->setObjectName(QStringLiteral("sb_size"));
    sb_quality = new QLabel(this);
    sb_quality->setObjectName(QStringLiteral("sb_quality"));
    status->addWidget(sb_size, 1);
    status->addWidget(sb_quality);
    layout->addLayout(status);
    layout->addLayout(settings::ok_cancel_row(this, QStringLiteral("&Ok"), ok_btn, Cancel_btn));
    ok_btn->setToolTip(QStringLiteral("Set the new thumbnail size."));
    Cancel_btn->setText(QStringLiteral("&Cancel"));
    Cancel_btn->setToolTip(QStringLiteral("Close window and do Not set new thumbnail size."));

    // The sliders clamp to their ranges, so a width under 30 shows as 30. Their signals are not
    // connected yet, so tb_changed is called once by hand after both values are in place.
    const QSize chosen = panels_->new_thumb_box();
    tb2->setValue(chosen.height());
    tb1->setValue(chosen.width());
    tb_changed();
    connect(tb1, &QSlider::valueChanged, this, [this] { tb_changed(); });
    connect(tb2, &QSlider::valueChanged, this, [this] { tb_changed(); });
    connect(ok_btn, &QPushButton::clicked, this, [this] { ok_btnClick(); });
    connect(Cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
}

void Tchange_pnl_wid_frm::tb_changed()
{
    const int w = tb1->value();
    const int h = tb2->value();
    pnl->setGeometry(2, 2, w, h);
    chosen_quality_ = viewers::thumb_quality_for_size(w, h);
    sb_quality->setText(QString::number(chosen_quality_) + QLatin1Char('%'));
    sb_size->setText(viewers::thumb_size_text(w, h));
}

void Tchange_pnl_wid_frm::ok_btnClick()
{
    // tb_changed sets the sample's size and the quality together, so the two values passed on
    // belong to each other.
    panels_->choose_thumb_size(pnl->size(), chosen_quality_);
    accept();
}
