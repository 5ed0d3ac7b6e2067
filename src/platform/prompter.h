#pragma once

// Every message box and every modal question a command asks goes through one
// prompter, handed to whoever asks. The real one shows Qt dialogs; the
// scripted one (for tests) answers from a queue and records what was asked.
//
// Texts keep the program's own form: "\r" is a line break in a box.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class QMessageBox;
class QWidget;

namespace platform {

enum class BoxKind { Information, Warning, Error, Confirmation, Plain };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoNoToAll, YesNoYesToAll };
enum class Answer { None, Ok, Cancel, Yes, No, NoToAll, YesToAll };

class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box of the given kind with its buttons; returns the button.
    virtual Answer message_box(BoxKind kind, Buttons buttons, const QString &text,
                               const QString &caption = QString()) = 0;

    // A modal dialog of the program. kind names it ("password", "choice",
    // "text_entry", ...), args describe what is asked, and show runs the real
    // dialog and returns its answer. The scripted prompter records the
    // question and returns its scripted answer without calling show.
    virtual QVariant ask(const QString &kind, const QVariantMap &args,
                         const std::function<QVariant()> &show) = 0;

    // The system's "something was refused" sound.
    virtual void beep() = 0;

    // The window that owns a question when no window of the program is
    // being worked in (the main window; not owned, nullptr for none).
    virtual void set_dialog_parent(QWidget *) {}

    // Shortcuts for the common boxes.
    void information(const QString &text) { message_box(BoxKind::Information, Buttons::Ok, text); }
    void warning(const QString &text) { message_box(BoxKind::Warning, Buttons::Ok, text); }
    void error(const QString &text) { message_box(BoxKind::Error, Buttons::Ok, text); }
    void show_message(const QString &text) { message_box(BoxKind::Plain, Buttons::Ok, text); }
    bool confirm(const QString &text)
    {
        return message_box(BoxKind::Confirmation, Buttons::YesNo, text) == Answer::Yes;
    }
};

// A question stays on top itself when its owner or any other shown window
// of the program does, so it is never hidden under one of them.
bool question_stays_on_top(const QWidget *owner);
// Puts an already created question window over owner (its transient
// parent) and on top where needed.
void place_question(QWidget *question, QWidget *owner);

// Shows real Qt dialogs. A message box is the child of the window the
// question belongs to; a dialog opened by ask() is put over that window when
// it is shown. Asked from another thread, the dialog still runs on the GUI
// thread while the asking thread waits.
class QtPrompter : public Prompter {
public:
    Answer message_box(BoxKind kind, Buttons buttons, const QString &text,
                       const QString &caption = QString()) override;
    QVariant ask(const QString &kind, const QVariantMap &args,
                 const std::function<QVariant()> &show) override;
    void beep() override;

    void set_dialog_parent(QWidget *parent) override;

private:
    // A question belongs to the window the person works in: the modal
    // dialog already open, else the active window, else the most recently
    // active of the program's windows (those that stay on top first), else
    // the dialog parent.
    QWidget *question_owner() const;

    QPointer<QWidget> dialog_parent_;
};

// The pieces of QtPrompter's message box, for callers and tests that need the
// box itself. box_text turns "\r" (and "\r\n") into line breaks. The box has
// the kind's icon (Information, Warning, Critical, Question, none), the
// buttons asked for ("No to All" / "Yes to All" as extra buttons), a default
// caption of the kind when caption is empty, and Escape as No, Cancel or Ok.
QString box_text(const QString &text);
QMessageBox *make_message_box(BoxKind kind, Buttons buttons, const QString &text,
                              const QString &caption, QWidget *parent);
// The answer of a QMessageBox::StandardButton; None for other buttons.
Answer answer_of(int standard_button);

// Answers from a script and records every question, for tests. Its
// questions may come from any thread.
class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        QString kind;        // "box" for message boxes, else the dialog kind
        BoxKind box = BoxKind::Plain;
        Buttons buttons = Buttons::Ok;
        QString text;        // the box text, or args["text"] of a dialog
        QVariantMap args;
    };

    // Queued answers, taken in order. A box with no queued answer gets its
    // default: Ok for Buttons::Ok, otherwise No (Cancel where No is absent).
    // A dialog with no queued answer gets an invalid QVariant (a cancel).
    void push_answer(Answer a)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        box_answers_.push_back(a);
    }
    void push_reply(const QVariant &v)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dialog_replies_.push_back(v);
    }
    // When set, dialogs call their real show function instead (for widget
    // tests that drive the dialog itself); the question is still recorded.
    void set_run_real_dialogs(bool on) { run_real_ = on; }

    const std::vector<Asked> &asked() const { return asked_; }
    QStringList box_texts() const;
    int beeps() const { return beeps_; }
    void clear();

    Answer message_box(BoxKind kind, Buttons buttons, const QString &text,
                       const QString &caption = QString()) override;
    QVariant ask(const QString &kind, const QVariantMap &args,
                 const std::function<QVariant()> &show) override;
    void beep() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++beeps_;
    }

private:
    mutable std::mutex mutex_;
    std::deque<Answer> box_answers_;
    std::deque<QVariant> dialog_replies_;
    std::vector<Asked> asked_;
    bool run_real_ = false;
    int beeps_ = 0;
};

}  // namespace platform
