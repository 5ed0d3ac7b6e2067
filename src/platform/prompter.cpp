/*
 * Shows message boxes and modal dialogs over the window the person is working in, or answers them
 * from queues for tests. QtPrompter carries a question to the GUI thread, picks its owner with
 * question_owner and decides whether it must stay on top. ActivationOrder supplies the recently
 * active windows for that choice; it knows only activations after its installation, so the entry
 * points call track_activation first. A message box gets its owner as parent, while a dialog from
 * ask() is built by its caller and placed by QuestionPlacer when shown.
 */
#include "platform/prompter.h"

#include "platform/window_messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace platform {

namespace {

QMessageBox::Icon icon_of(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return QMessageBox::Information;
    case BoxKind::Warning: return QMessageBox::Warning;
    case BoxKind::Error: return QMessageBox::Critical;
    case BoxKind::Confirmation: return QMessageBox::Question;
    case BoxKind::Plain: return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// A Plain box has no word of its own and takes the application's name.
QString default_caption(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return QStringLiteral("Information");
    case BoxKind::Warning: return QStringLiteral("Warning");
    case BoxKind::Error: return QStringLiteral("Error");
    case BoxKind::Confirmation: return QStringLiteral("Confirm");
    case BoxKind::Plain: break;
    }
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Morvane") : name;
}

// escape_button is also the answer message_box gives when a box ends without a usable button.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button;
    QMessageBox::StandardButton escape_button;
};

// Where there is a No to All, Escape still means plain No, so it refuses one question and not the
// rest.
ButtonSet button_set(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    case Buttons::OkCancel:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case Buttons::YesNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    case Buttons::YesNoCancel:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                QMessageBox::Cancel};
    case Buttons::YesNoNoToAll:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll, QMessageBox::Yes,
                QMessageBox::No};
    case Buttons::YesNoYesToAll:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, QMessageBox::Yes,
                QMessageBox::No};
    }
    return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

}  // namespace

QString box_text(const QString &text)
{
    QString t = text;
    // The pair goes first: replacing "\r" alone first would turn "a\r\nb" into "a\n\nb", with a
    // blank line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

Answer answer_of(int standard_button)
{
    switch (standard_button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::NoToAll: return Answer::NoToAll;
    case QMessageBox::YesToAll: return Answer::YesToAll;
    default: return Answer::None;
    }
}

// With a parent the box is also destroyed when the parent is; without one the caller must delete
// it.
QMessageBox *make_message_box(BoxKind kind, Buttons buttons, const QString &text,
                              const QString &caption, QWidget *parent)
{
    const ButtonSet set = button_set(buttons);
    auto *box = new QMessageBox(icon_of(kind), caption.isEmpty() ? default_caption(kind) : caption,
                                box_text(text), set.buttons, parent);
    // Qt would otherwise guess the format, and a text such as "<b>x</b>" would lose its tags.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(set.default_button);
    // Set by hand because Qt finds no escape button by itself when No and No to All are both
    // there.
    box->setEscapeButton(set.escape_button);
    return box;
}

// ---- Where a question is shown

namespace {

bool stays_on_top(const QWidget *w)
{
    return w != nullptr && (w->windowFlags() & Qt::WindowStaysOnTopHint);
}

// A window a person works in: shown, not minimised, with a frame. Bubbles,
// popups, splash screens and the floating icon are never a box's owner.
bool can_own_questions(const QWidget *w)
{
    if (w == nullptr || !w->isWindow() || !w->isVisible() || w->isMinimized())
        return false;
    // The type alone is not enough: a frameless window can still be a Qt::Window or Qt::Tool and
    // pass the switch below.
    if (w->windowFlags() & Qt::FramelessWindowHint)
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// Remembers the order in which the program's windows were last active.
class ActivationOrder : public QObject {
public:
    // The first call installs the filter, so it needs an application object and must come from the
    // GUI thread; track_activation checks both. The application owns the object.
    static ActivationOrder &instance()
    {
        static ActivationOrder *order = [] {
            auto *o = new ActivationOrder(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(o);
            return o;
        }();
        return *order;
    }

    // Most recently active first.
    std::vector<QWidget *> windows() const
    {
        // After activations A, B, A the list holds B, A and this returns A, B. Destroyed windows
        // are skipped.
        std::vector<QWidget *> out;
        for (auto it = order_.rbegin(); it != order_.rend(); ++it)
            if (!it->isNull())
                out.push_back(it->data());
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            // Qt passes WindowActivate on to child widgets too; only the window itself is kept.
            if (w->isWindow()) {
                // Dropping the old entry before appending keeps each window in the list once, with
                // the newest last, and clears out destroyed ones.
                std::erase_if(order_, [w](const QPointer<QWidget> &p) { return p.isNull() || p == w; });
                order_.emplace_back(w);
            }
        }
        return false;
    }

private:
    using QObject::QObject;
    std::vector<QPointer<QWidget>> order_;
};

// Cheap to repeat: only the first call installs anything, and without an application or off the
// GUI thread it does nothing.
void track_activation()
{
    if (QCoreApplication::instance() != nullptr && is_gui_thread())
        ActivationOrder::instance();
}

bool any_window_on_top()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (can_own_questions(w) && stays_on_top(w))
            return true;
    return false;
}

}  // namespace

QWidget *QtPrompter::question_owner() const
{
    // An open modal dialog blocks the other windows, so it comes before any of them.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget *active = QApplication::activeWindow(); can_own_questions(active))
        return active;
    track_activation();
    const std::vector<QWidget *> recent = ActivationOrder::instance().windows();
    // Two passes, so a window that stays on top wins even over a more recent one: with an ordinary
    // editor active last and a topmost panel before it, the panel is the owner.
    for (QWidget *w : recent)
        if (can_own_questions(w) && stays_on_top(w))
            return w;
    for (QWidget *w : recent)
        if (can_own_questions(w))
            return w;
    // Taken without can_own_questions, so it may be hidden or minimised.
    if (dialog_parent_)
        return dialog_parent_.data();
    // Last resort for windows never seen by ActivationOrder: the first topmost one, else the first
    // suitable one, else nullptr and a box without parent.
    QWidget *any = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!can_own_questions(w))
            continue;
        if (stays_on_top(w))
            return w;
        if (any == nullptr)
            any = w;
    }
    return any;
}

bool question_stays_on_top(const QWidget *owner)
{
    return stays_on_top(owner) || any_window_on_top();
}

// Does nothing until question has its native window, so it must be called after that is created.
void place_question(QWidget *question, QWidget *owner)
{
    QWindow *window = question ? question->windowHandle() : nullptr;
    if (window == nullptr)
        return;
    if (owner != nullptr && owner != question && owner->windowHandle() != nullptr)
        window->setTransientParent(owner->windowHandle());
    const bool on_top = stays_on_top(question) || question_stays_on_top(owner);
    // Set on the QWindow, since changing the flag on a shown QWidget would hide it.
    window->setFlag(Qt::WindowStaysOnTopHint, on_top);
}

// ---- QtPrompter

namespace {

// While a dialog of ask() is being opened: the first modal window shown is
// put over the window the person works in.
class QuestionPlacer : public QObject {
public:
    explicit QuestionPlacer(QWidget *owner) : owner_(owner) { QCoreApplication::instance()->installEventFilter(this); }
    ~QuestionPlacer() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first modal window is placed; boxes that the dialog opens later are left alone.
        if (done_ || event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || !(w->isModal() || w->testAttribute(Qt::WA_ShowModal)))
            return false;
        done_ = true;
        place_question(w, owner_.data());
        return false;
    }

private:
    QPointer<QWidget> owner_;
    bool done_ = false;
};

// Widgets live on the GUI thread: a question asked elsewhere is put there
// and waited for.
template <typename Fn>
void on_gui_thread(Fn &&fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking call queued to its own thread would deadlock, so fn runs directly there. Since
    // the caller waits otherwise, fn may capture locals by reference.
    if (app == nullptr || is_gui_thread())
        fn();
    else
        QMetaObject::invokeMethod(app, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
}

}  // namespace

Answer QtPrompter::message_box(BoxKind kind, Buttons buttons, const QString &text,
                               const QString &caption)
{
    if (!is_gui_thread()) {
        Answer a = Answer::None;
        on_gui_thread([&] { a = message_box(kind, buttons, text, caption); });
        return a;
    }
    track_activation();
    QWidget *owner = question_owner();
    QMessageBox *box = make_message_box(kind, buttons, text, caption, owner);
    // Done before exec() shows the box, so it need not be shown again.
    if (question_stays_on_top(owner))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QPointer<QMessageBox> guard(box);
    // Runs once exec() has started its event loop, when the box is shown; with box as context it
    // is dropped if the box is destroyed first.
    QTimer::singleShot(0, box, [box] {
        box->raise();
        box->activateWindow();
    });
    box->exec();
    if (guard.isNull())  // destroyed with its parent while open
        return answer_of(button_set(buttons).escape_button);
    QAbstractButton *clicked = box->clickedButton();
    Answer a = clicked ? answer_of(box->standardButton(clicked)) : Answer::None;
    // No clicked button, or one without an Answer, counts as Escape, so callers never get None
    // here.
    if (a == Answer::None)
        a = answer_of(button_set(buttons).escape_button);
    // Deleted only after the clicked button, which belongs to the box, was read. Left to the
    // parent, used boxes would pile up until it closes.
    delete box;
    return a;
}

QVariant QtPrompter::ask(const QString &, const QVariantMap &, const std::function<QVariant()> &show)
{
    QVariant v;
    if (show)
        on_gui_thread([&] {
            track_activation();
            // The owner is chosen before show() runs, because afterwards the dialog itself would
            // be the active modal window. The placer's filter is removed when this block ends.
            QuestionPlacer placer(question_owner());
            v = show();
        });
    return v;
}

void QtPrompter::beep()
{
    on_gui_thread([] { QApplication::beep(); });
}

// The parent is held by a QPointer, so its destruction leaves no owner here instead of a dangling
// one.
void QtPrompter::set_dialog_parent(QWidget *parent)
{
    track_activation();
    dialog_parent_ = parent;
}

// ---- ScriptedPrompter

QStringList ScriptedPrompter::box_texts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    QStringList out;
    // Matches on the kind text, so a dialog asked with kind "box" is listed too.
    for (const Asked &a : asked_)
        if (a.kind == QLatin1String("box"))
            out << a.text;
    return out;
}

// run_real_ is kept: a prompter set to real dialogs stays so after clearing.
void ScriptedPrompter::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    box_answers_.clear();
    dialog_replies_.clear();
    asked_.clear();
    beeps_ = 0;
}

// The text is recorded as given, before box_text would change its line breaks, and the caption is
// not recorded. A queued answer is returned even when buttons does not offer it.
Answer ScriptedPrompter::message_box(BoxKind kind, Buttons buttons, const QString &text,
                                     const QString &)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Asked q;
    q.kind = QStringLiteral("box");
    q.box = kind;
    q.buttons = buttons;
    q.text = text;
    asked_.push_back(q);
    if (!box_answers_.empty()) {
        const Answer a = box_answers_.front();
        box_answers_.pop_front();
        return a;
    }
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel: return Answer::Cancel;
    // YesNoCancel also lands here and gets No, not Cancel.
    default: return Answer::No;
    }
}

QVariant ScriptedPrompter::ask(const QString &kind, const QVariantMap &args,
                               const std::function<QVariant()> &show)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Asked q;
    q.kind = kind;
    q.text = args.value(QStringLiteral("text")).toString();
    q.args = args;
    asked_.push_back(q);
    // Real dialogs leave the queued replies untouched, and show runs on the calling thread, unlike
    // in QtPrompter.
    if (run_real_) {
        lock.unlock();  // the dialog may ask further questions
        return show ? show() : QVariant();
    }
    if (!dialog_replies_.empty()) {
        const QVariant v = dialog_replies_.front();
        dialog_replies_.pop_front();
        return v;
    }
    return QVariant();
}

}  // namespace platform
