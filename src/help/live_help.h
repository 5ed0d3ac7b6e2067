#pragma once

// Where every hint of the program goes. While live help is on, pointing at
// a control opens the bubble with the control's help entry instead of the
// hint; while it is off, hints show on a pale yellow ground for 6.5 seconds,
// at most 110 pixels wide, just right of the mouse pointer.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class Tbubble_frm;

namespace settings {

// The control a hint shown over w belongs to: w or the nearest of its
// parents that has a hint or a help id (nullptr when none has).
QWidget *hint_owner(QWidget *w);

// Opens bubble (when there is one) for id near the mouse pointer, unless it
// already holds id.
void show_bubble_at_cursor(Tbubble_frm *bubble, int id);

class HintRouter : public QObject {
public:
    // live_help_on tells whether live help is on at the moment of a hint;
    // bubble (not owned) is where live help shows the entries.
    HintRouter(std::function<bool()> live_help_on, Tbubble_frm *bubble, QObject *parent = nullptr);

    // Watches every hint of the application.
    void install();

    static constexpr int kHintShowMs = 6500;
    static constexpr int kHintWidth = 110;
    static constexpr int kHintOffset = 7;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> live_help_on_;
    QPointer<Tbubble_frm> bubble_;
};

}  // namespace settings
