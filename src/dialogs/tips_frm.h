#pragma once

// The tips window and its table of tips.

#include <QWidget>

class QLabel;
class QPushButton;

namespace settings {

constexpr int tip_count = 47;

// Tip n (1 to 47); "" outside that range.
QString tip_text(int n);
// The next and previous tip numbers, wrapping around at the ends.
int next_tip(int n);
int previous_tip(int n);

}  // namespace settings

class Ttip_frm : public QWidget {
    Q_OBJECT
public:
    // Picks a random tip and shows it. Frees itself when closed.
    explicit Ttip_frm(QWidget *parent = nullptr);

    // The tip shown (1 to 47); show_tip_number shows tip n.
    int current_tip() const { return current_tip_; }
    void show_tip_number(int n);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *Label4 = nullptr;
    QLabel *lbl_tip = nullptr;
    QPushButton *prev_tip = nullptr;
    QPushButton *next_tip = nullptr;
    QPushButton *close_btn = nullptr;

    void show_tip();

    int current_tip_ = 1;
};
