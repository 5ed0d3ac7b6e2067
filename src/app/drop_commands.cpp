// Files dropped on the main window from a file manager, and the browser's
// own drags dropped on the toolbar buttons. Every drop is accepted at once
// and worked on right after, so the program that dragged is never held by a
// question.

#include "app/command_windows.h"
#include "app/drops.h"
#include "app/selected_list.h"
#include "app/main_window.h"
#include "engine/delete_dir_unit.h"
#include "engine/enc_decr.h"
#include "engine/wipe_core.h"
#include "platform/prompter.h"
#include "settings/list_of_selected_form.h"
#include "settings/pass_form.h"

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

class MainDropHost : public app::DropHost {
public:
    explicit MainDropHost(Tcrypt_frm &w) : w_(w) {}

    bool list_locked() const override { return list_of_selected_frm && list_of_selected_frm->is_work_inProgress(); }
    void set_list_locked(bool on) override
    {
        if (list_of_selected_frm)
            list_of_selected_frm->set_Work_isin_progress(on);
    }
    void deselect_all() override
    {
        w_.browser().deselect_all();
        if (list_of_selected_frm)
            list_of_selected_frm->clear_lb1();
    }
    bool put_file(const QString &path) override
    {
        return list_of_selected_frm && list_of_selected_frm->put_into_lb1(path);
    }
    void put_folder_tree(const QString &folder) override { w_.get_all_files_of_dir_and_put_in_lb1(folder, true); }
    int selected_count() const override { return app::selected_count(); }
    QString peek_selected(int index) const override { return app::peek_selected(index); }
    QString take_selected() override { return app::take_selected(); }
    bool option_decrypt_no_extension() const override { return w_.option_decrypt_no_extension(); }
    std::optional<QString> ask_password(int mode, const QString &text, bool force_retype) override
    {
        settings::PasswordResult r = settings::ask_password(mode, force_retype || w_.retype, text);
        if (r.cancelled)
            return std::nullopt;
        return std::move(r.password);
    }
    void set_browser_enabled(bool on) override
    {
        w_.browser().shelly_onoff(on);
        if (on)
            w_.browser().sh_lv_refresh();
    }
    void decrypt_dropped(const QString &path, const QString &password) override
    {
        int code = 0;
        QString result;
        app::BusyState busy(w_, 6);
        app::DecryptingProgress progress(path);
        decrypt_file_to_file(path, QString(), password, code, result);
        if (result == QLatin1String("hash")) {
            platform::prompter().information(QStringLiteral("The password entered is not correct for file."));
        } else if (result == QLatin1String("err")) {
            // A decrypted file that fails its integrity record is a failure:
            // the container stays whatever the options say.
            if (code == -15)
                app::log_record_mismatch(path);
            platform::prompter().information(QStringLiteral("An error occured while trying to decrypt the file."));
        } else if (w_.option_delete_after_decryption()) {
            int wiped = -1;
            try {
                wiped = wipe_file(path);
            } catch (const engine::WipeError &) {
                wiped = -1;
            }
            if (wiped != 0)
                platform::prompter().warning(QStringLiteral("Could Not complete wipe of: \r") + path);
        }
    }
    int encrypt_dropped(const QString &path, const QString &password) override
    {
        return w_.encrypt_one_using_thread(path, QString(), password, false, true, w_.cipher, w_.original_hash);
    }

private:
    Tcrypt_frm &w_;
};

// Runs a button's command on the selection after its question.
void run_button_drop(app::DropButton which, const std::function<void()> &command)
{
    const int count = app::selected_count();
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
    new BrowserDropTarget(button, [which, command = std::move(command)] { run_button_drop(which, command); });
}

void Tcrypt_frm::tbn_encrypt_selectedDragDrop()
{
    run_button_drop(app::DropButton::Encrypt, [this] { tbn_encrypt_selectedClick(); });
}

void Tcrypt_frm::tbn_decrDragDrop()
{
    run_button_drop(app::DropButton::Decrypt, [this] { tbn_decrClick(); });
}

void Tcrypt_frm::tbn_decr_to_memDragDrop()
{
    run_button_drop(app::DropButton::DecryptToMemory, [this] { tbn_decr_to_memClick(); });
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
    MainDropHost host(*this);
    app::DropRun(host).run(names);
}
