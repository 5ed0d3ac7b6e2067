/*
 * Lets a form act on key presses before its controls do, through one event filter put on the form
 * and the widgets below it. The filter follows widgets added later, and passes a key to the
 * handler only when the key travels inside the form's own window. Two helpers build the usual
 * Escape and Enter handling on it.
 */
#include "looks/key_preview.h"

#include <QChildEvent>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace settings {

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form), form_(form), handler_(std::move(handler))
{
    watch(form_);
}

void KeyPreview::watch(QObject *o)
{
    if (o != this)
        o->installEventFilter(this);
    // Recursion reaches controls nested in panels and group boxes, as a filter sees only the
    // events of the object it is installed on.
    for (QObject *child : o->children())
        if (child->isWidgetType())
            watch(child);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // The new widget may already carry children of its own, so it goes through watch and not
        // just installEventFilter.
        if (child && child->isWidgetType())
            watch(child);
        break;
    }
    case QEvent::KeyPress: {
        // Only keys that travel inside this form, not those of another window
        // parented to it (a message box, for one).
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == form_ && handler_ && handler_(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void close_on_escape(QWidget *form)
{
    // The form is the parent and deletes the KeyPreview, so the captured pointer does not outlive
    // it.
    new KeyPreview(form, [form](QKeyEvent *key) {
        if (key->key() != Qt::Key_Escape)
            return false;
        form->close();
        return true;
    });
}

void enter_and_escape_keys(QDialog *dialog, std::function<void()> on_enter)
{
    // on_enter must hold a function, since calling an empty std::function throws.
    new KeyPreview(dialog, [dialog, on_enter = std::move(on_enter)](QKeyEvent *key) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            on_enter();
            return true;
        case Qt::Key_Escape:
            dialog->reject();
            return true;
        default:
            return false;
        }
    });
}

}  // namespace settings
