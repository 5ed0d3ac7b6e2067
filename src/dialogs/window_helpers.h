#pragma once

// Small helpers the auxiliary windows share.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QMenu;
class QProgressBar;
class QAction;
class QPushButton;
class QString;
class QToolBar;

namespace settings {

// The one window of type W that its owner keeps: made on first use as a
// child of parent (a window of its own when null), freed with the owner
// unless its parent freed it first.
template <typename W>
class WindowOnDemand {
public:
    explicit WindowOnDemand(QWidget *parent = nullptr) : parent_(parent) {}
    ~WindowOnDemand() { delete window_; }
    WindowOnDemand(const WindowOnDemand &) = delete;
    WindowOnDemand &operator=(const WindowOnDemand &) = delete;

    W &get()
    {
        if (!window_)
            window_ = new W(parent_);
        return *window_;
    }

private:
    QWidget *parent_;
    QPointer<W> window_;
};

// Switches a window's stay-on-top style, keeping it shown when it was.
void set_stays_on_top(QWidget *w, bool on);

// The next position of an activity bar that starts over when it passes its
// maximum.
int step_wrapping(int position, int step, int minimum, int maximum);
void step_wrapping(QProgressBar *bar, int step);

// The Ok and Cancel buttons of a small dialog, named "ok_btn" and "cxl_btn"
// and never pressed by Enter of their own accord, at the right of the row
// returned.
QHBoxLayout *ok_cancel_row(QWidget *dialog, const QString &ok_caption, QPushButton *&ok,
                           QPushButton *&cancel);

// A toolbar button with its picture, caption, hint and live-help entry
// number (on the action and on the button that shows it).
QAction *add_toolbar_button(QToolBar *bar, const char *name, int image, const QString &caption,
                            const QString &hint, int help_id);

// A menu item named name (its object name) with its caption.
QAction *add_menu_item(QMenu *menu, const char *name, const QString &caption);

// A toolbar's captions on (38 pixels high) or off (pictures only, 25 high).
void show_toolbar_captions(QToolBar *bar, bool on);
inline constexpr int kToolbarHeightWithCaptions = 38;
inline constexpr int kToolbarHeightWithoutCaptions = 25;

}  // namespace settings
