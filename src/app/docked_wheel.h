#pragma once

// The mouse wheel over the thumbnails while they are docked in the main
// window: every wheel turn of the application is offered to a handler with
// the control under the pointer; the handler scrolls the thumbnails and
// says whether it used the turn up.

#include <QObject>

#include <functional>

class QWidget;

namespace app {

// True when w is the thumbnails' scroll box, the panel that holds the
// thumbnails, or a control inside either (a thumbnail or its picture).
bool is_over_thumbnails(const QWidget *w);

class DockedWheel : public QObject {
public:
    // handler(control under the pointer, wheel turned up): true when it
    // used the turn. Watches the whole application while it lives.
    using Handler = std::function<bool(QWidget *under, bool up)>;
    DockedWheel(Handler handler, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler handler_;
};

}  // namespace app
