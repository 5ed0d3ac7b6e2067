// Files dropped on the main window from a file manager, and the browser's
// own drags dropped on the toolbar buttons. Every drop is accepted at once
// and worked on right after, so the program that dragged is never held by a
// question.

#include "app/drops.h"
#include "app/main_context.h"
#include "app/main_window.h"
#include "platform/prompter.h"
#include "settings/list_of_selected_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// The local files of a drop, in its order.
QStringList local_files(const QMimeData *data)
{
    QStringList names;
    if (data == nullptr || !data->hasUrls())
        return names;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            names << url.toLocalFile();
    return names;
}

// Files come from other programs; the browser's own drags go to the buttons.
bool takes_file_drop(const QDropEvent *event)
{
    return event->source() == nullptr && !local_files(event->mimeData()).isEmpty();
}

// Runs a button's command on the selection after its question.
void run_button_drop(Tcrypt_frm &w, app::DropButton which, const std::function<void()> &command)
{
    const int count = app::MainSelection(w).count();
    if (count == 0)
        return;
    const QString question = app::drop_button_question(which, count);
    if (question.isEmpty() || platform::prompter().confirm(question))
        command();
}

// Makes a toolbar button a drop target for the browser's own drags.
class BrowserDropTarget : public QObject {
public:
    BrowserDropTarget(QToolButton *button, std::function<void()> on_drop)
        : QObject(button), on_drop_(std::move(on_drop))
    {
        button->setAcceptDrops(true);
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!app::accepts_browser_drag(drop->mimeData(), drop->source() != nullptr))
                return false;  // not ours: the window behind may take it
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop)
                QTimer::singleShot(0, this, on_drop_);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void()> on_drop_;
};

}  // namespace

void Tcrypt_frm::take_browser_drops(QToolButton *button, app::DropButton which, std::function<void()> command)
{
    if (button == nullptr)
        return;
    new BrowserDropTarget(button, [this, which, command = std::move(command)] { run_button_drop(*this, which, command); });
}

void Tcrypt_frm::tbn_encrypt_selectedDragDrop()
{
    run_button_drop(*this, app::DropButton::Encrypt, [this] { tbn_encrypt_selectedClick(); });
}

void Tcrypt_frm::tbn_decrDragDrop()
{
    run_button_drop(*this, app::DropButton::Decrypt, [this] { tbn_decrClick(); });
}

void Tcrypt_frm::tbn_decr_to_memDragDrop()
{
    run_button_drop(*this, app::DropButton::DecryptToMemory, [this] { tbn_decr_to_memClick(); });
}

void Tcrypt_frm::dragEnterEvent(QDragEnterEvent *event)
{
    if (takes_file_drop(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Tcrypt_frm::dragMoveEvent(QDragMoveEvent *event)
{
    if (takes_file_drop(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Tcrypt_frm::dropEvent(QDropEvent *event)
{
    if (!takes_file_drop(event)) {
        event->ignore();
        return;
    }
    const QStringList names = local_files(event->mimeData());
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, names] { WMDropFiles(names); });
}

void Tcrypt_frm::WMDropFiles(const QStringList &names)
{
    app::CommandContext ctx = command_context();
    app::DropRun(ctx).run(names);
}
