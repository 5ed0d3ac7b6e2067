#pragma once

// A form that sees its keys first: the handler gets every key press aimed at
// the form or any control on it before the control does, and swallows the
// key by returning true. A key it does not swallow may come to it again
// when the control passes it on to its parent, so it acts only on the keys
// it swallows.

#include <QObject>

#include <functional>

class QDialog;
class QKeyEvent;
class QWidget;

namespace settings {

class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent *)>;

    // Watches form and every widget on it now and later.
    KeyPreview(QWidget *form, Handler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *o);

    QWidget *form_;
    Handler handler_;
};

// Escape anywhere on form closes it.
void close_on_escape(QWidget *form);

// Return or Enter anywhere on dialog runs on_enter; Escape rejects it.
void enter_and_escape_keys(QDialog *dialog, std::function<void()> on_enter);

}  // namespace settings
