#pragma once

// The thumbnail-size dialog: two bars choose the size of the thumbnails,
// and from its area the JPEG quality of new thumbnails.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class Tpanels_frm;

class Tchange_pnl_wid_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tchange_pnl_wid_frm(Tpanels_frm *panels, QWidget *parent = nullptr);

    // Sizes the panel from the bars and takes the quality of that size.
    void tb_changed();
    void ok_btnClick();

    // The JPEG quality of the size the bars show.
    int chosen_quality() const { return chosen_quality_; }

private:
    QSlider *tb1 = nullptr;  // width 30..320
    QSlider *tb2 = nullptr;  // height 30..275
    QFrame *pnl = nullptr;
    QLabel *sb_size = nullptr;
    QLabel *sb_quality = nullptr;
    QPushButton *ok_btn = nullptr;
    QPushButton *Cancel_btn = nullptr;
    int chosen_quality_ = 50;
    Tpanels_frm *panels_;
};
