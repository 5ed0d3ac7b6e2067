#pragma once

// The live-help bubble: a small rounded window that stays on top and shows
// the title and text of one help entry next to the mouse. It is created at
// start and kept for the run; closing it only hides it.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QFrame;
namespace looks {
class CursorSource;
}

class Tbubble_frm : public QWidget {
    Q_OBJECT
public:
    explicit Tbubble_frm(QWidget *parent = nullptr);
    ~Tbubble_frm() override;

    // Shows entry Id with its top-left corner near (X + 10, Y) and moves the
    // mouse pointer just inside it. Id 0 is remembered and shows nothing;
    // an id without an entry shows an empty bubble.
    void load_show(int X, int Y, int Id);
    int current_id() const { return current_id_; }

    // What the stop button runs (the main window's live-help switch).
    void set_stop_live_help(std::function<void()> stop) { stop_ = std::move(stop); }
    // Where the bubble takes the program's cursors (not owned; null: the
    // standard ones).
    void set_cursor_source(const looks::CursorSource *cursors);

    static constexpr int kWidth = 261;
    static constexpr int kHeight = 229;
    // Where the mouse sits in the bubble while it is dragged.
    static constexpr QPoint kDragGrip{50, 60};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *lbl = nullptr;           // title
    QScrollArea *sb1 = nullptr;
    QLabel *re1 = nullptr;           // text
    QPushButton *stop_live_help_btn = nullptr;
    QPushButton *close_btn = nullptr;

    void apply_rounded_region();

    int current_id_ = -1;
    bool dragging_ = false;
    std::function<void()> stop_;
    const looks::CursorSource *cursors_ = nullptr;
};

